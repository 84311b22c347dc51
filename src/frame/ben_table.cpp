/*
 * Keeps the users of each area in the table `ben` and checks their logins. ensure() creates the
 * table on demand, and both ensureDefaultUser() and login() call it first, so they also work on a
 * new database. Passwords are stored hashed; one still held as plain text is replaced by its hash
 * at the next successful login.
 */
#include "frame/ben_table.h"

#include "engine/Sql.h"
#include "engine/Value.h"
#include "frame/password_hash.h"
#include "platform/IniFile.h"
#include "platform/PathLookup.h"

namespace frame {

using namespace engine;

const TableDef& ben_table() {
    static const TableDef def = [] {
        TableDef t;
        t.name = QStringLiteral("ben");
        t.fields = {I("o_bid"), C("b_name", 30), C("b_kwort", 128)};
        t.tags = {tag(QStringLiteral("o_bid"))};
        return t;
    }();
    return def;
}

// A missing entry and one of blanks alone both lead to the built-in default, so the result does
// not depend on the settings file being there.
QString initialPassword(const QString& workingFolder) {
    const platform::IniFile ini(platform::paths::locate(workingFolder, kSettingsFile));
    const auto value = ini.value(kSettingsSection, kInitialPasswordKey);
    if (!value || value->trimmed().isEmpty())
        return kInitialPasswordDefault;
    return value->trimmed();
}

namespace ben_rows {

namespace {

QString table() {
    return qualified(kMainSchema, QStringLiteral("ben"));
}

} // namespace

Status ensure(Database& db) {
    if (db.hasTable(kMainSchema, QStringLiteral("ben")))
        return {};
    return db.createTable(kMainSchema, ben_table());
}

Result<bool> hasUser(const Database& db, int bid) {
    auto v = db.queryValue(QStringLiteral("SELECT count(*) FROM %1 WHERE o_bid = ?").arg(table()), {bid});
    if (!v)
        return v.error();
    return v->toInt() > 0;
}

// True means a user was added, false that the area already had one; existing users are left alone.
Result<bool> ensureDefaultUser(Database& db, int bid, const QString& initialPassword) {
    if (Status s = ensure(db); !s)
        return s.error();
    auto has = hasUser(db, bid);
    if (!has)
        return has.error();
    if (*has)
        return false;
    // A value that is already a hash is stored as it is, since hashing it again would make the
    // original password useless.
    const QString stored = password::isHashed(initialPassword) ? initialPassword.trimmed()
                                                               : password::hash(initialPassword.trimmed());
    Status s =
        db.exec(QStringLiteral("INSERT INTO %1 (o_bid, b_name, b_kwort) VALUES (?, ?, ?)").arg(table()),
                {bid, kDefaultUserName, stored});
    if (!s)
        return s.error();
    return true;
}

Result<LoginResult> login(Database& db, int bid, const QString& name, const QString& pw) {
    LoginResult result;
    const QString typedName = name.trimmed();
    // An empty name or password is answered with ok = false, an ordinary refusal and not an error,
    // before the database is touched.
    if (typedName.isEmpty() || pw.trimmed().isEmpty())
        return result;
    if (Status s = ensure(db); !s)
        return s.error();
    // Stored names carry no trailing blanks; '=' on text compares exactly and case-sensitively.
    auto rows =
        db.query(QStringLiteral("SELECT rowid, b_kwort FROM %1 WHERE o_bid = ? AND b_name = ? ORDER BY rowid")
                     .arg(table()),
                 {bid, typedName});
    if (!rows)
        return rows.error();
    // A name may occur more than once in an area, so each row is tried in rowid order and the
    // first matching password decides.
    for (const Row& r : *rows) {
        const QString stored = r[1].toText();
        if (!password::matches(pw, stored))
            continue;
        result.ok = true;
        // The update goes by rowid, so a second row with the same name keeps its password. If it
        // fails, the login still counts and the status is handed back in `rehash`.
        if (!password::isHashed(stored)) {
            Status s = db.exec(QStringLiteral("UPDATE %1 SET b_kwort = ? WHERE rowid = ?").arg(table()),
                               {password::hash(pw.trimmed()), r[0]});
            result.rehashed = s.ok();
            result.rehash = s;
        }
        return result;
    }
    return result;
}

Status deleteArea(Database& db, int bid) {
    // A missing table means there are no users to delete, which counts as success.
    if (!db.hasTable(kMainSchema, QStringLiteral("ben")))
        return {};
    return db.exec(QStringLiteral("DELETE FROM %1 WHERE o_bid = ?").arg(table()), {bid});
}

} // namespace ben_rows

} // namespace frame
