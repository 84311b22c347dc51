/*
 * Defines the table "user" and moves its rows between the database and Bereich values. The field
 * order in the definition is the contract of the whole code: the column list is built from it, and
 * reading and writing match values to columns by position alone. The functions of user_rows build
 * their SQL on these helpers and hand database errors back to the caller.
 */
#include "app/user_table.h"

#include "engine/Sql.h"
#include "engine/Value.h"

#include <QStringList>

namespace app {

using namespace engine;

// Built once, at the first call, and shared as a constant afterwards. A field added, removed or
// moved here needs the same change in fromRow and toValues. The length of o_archverz follows from
// o_datendir: 254 + 1 + 6 = 261, so the two grow together.
const TableDef& user_table() {
    static const TableDef def = [] {
        TableDef t;
        t.name = QStringLiteral("user");
        t.fields = {
            I("o_bid"),
            C("o_bereich", 50),
            C("o_nutzer", 2),
            C("o_venr", 4),
            C("o_vename", 50),
            C("o_datendir", 254),
            withDefault(I("o_login"), 0),
            withDefault(I("o_fibu"), 2),
            withDefault(I("o_etkabs"), 1),
            withDefault(I("o_bkopf"), 0),
            withDefault(I("o_kqdat"), 0),
            withDefault(I("o_arch"), 0),
            C("o_plz", 5),
            withDefault(I("o_kqnr"), 1),
            withDefault(I("o_used"), 0),
            withDefault(I("o_intro"), 1),
            // A data folder plus the separator and "Archiv".
            C("o_archverz", 261),
            N("o_wkjahr", 4, 0),
            withDefault(N("o_anzbak", 2, 0), 5),
            D("o_abgldat"),
            C("o_impvers", 10),
        };
        t.tags = {tag(QStringLiteral("o_bid"))};
        return t;
    }();
    return def;
}

namespace {

QString table() {
    return qualified(kMainSchema, QStringLiteral("user"));
}

QString columnList() {
    QStringList names;
    for (const FieldDef& f : user_table().fields)
        names << quoteIdent(f.name);
    return names.join(QStringLiteral(", "));
}

// The running index makes the order of these lines the mapping: r[0] is the rowid, r[1] o_bid and
// r[21] o_impvers. A line left out would shift every field after it.
Bereich fromRow(const Row& r) {
    // Columns: rowid, then the fields in table order.
    Bereich b;
    int i = 0;
    b.rowid = r[i++].toInt();
    b.o_bid = int(r[i++].toInt());
    b.o_bereich = r[i++].toText();
    b.o_nutzer = r[i++].toText();
    b.o_venr = r[i++].toText();
    b.o_vename = r[i++].toText();
    b.o_datendir = r[i++].toText();
    b.o_login = int(r[i++].toInt());
    b.o_fibu = int(r[i++].toInt());
    b.o_etkabs = int(r[i++].toInt());
    b.o_bkopf = int(r[i++].toInt());
    b.o_kqdat = int(r[i++].toInt());
    b.o_arch = int(r[i++].toInt());
    b.o_plz = r[i++].toText();
    b.o_kqnr = int(r[i++].toInt());
    b.o_used = int(r[i++].toInt());
    b.o_intro = int(r[i++].toInt());
    b.o_archverz = r[i++].toText();
    b.o_wkjahr = int(r[i++].toInt());
    b.o_anzbak = int(r[i++].toInt());
    // Stored text that does not give a date becomes the empty date, so it does not stop the row
    // from being read.
    b.o_abgldat = Date::fromStorage(r[i++].toText()).value_or(Date::empty());
    b.o_impvers = r[i++].toText();
    return b;
}

// Same order as the table's fields and without the rowid, which the database assigns on insert.
std::vector<Value> toValues(const Bereich& b) {
    return {b.o_bid,  b.o_bereich, b.o_nutzer,   b.o_venr,   b.o_vename, b.o_datendir, b.o_login,
            b.o_fibu, b.o_etkabs,  b.o_bkopf,    b.o_kqdat,  b.o_arch,   b.o_plz,      b.o_kqnr,
            b.o_used, b.o_intro,   b.o_archverz, b.o_wkjahr, b.o_anzbak, b.o_abgldat,  b.o_impvers};
}

} // namespace

namespace user_rows {

bool tableExists(const Database& db) {
    return db.hasTable(kMainSchema, QStringLiteral("user"));
}

Status create(Database& db) {
    return db.createTable(kMainSchema, user_table());
}

Result<int> count(const Database& db) {
    auto v = db.queryValue(QStringLiteral("SELECT count(*) FROM %1").arg(table()));
    if (!v)
        return v.error();
    return int(v->toInt());
}

// The comparison yields 1 for a row in use and 0 for others, so descending order puts rows in use
// first and the rowid decides among equals. With o_used 0, 1, 1 in rows 1 to 3 the answer is row
// 2; with no row in use it is row 1.
Result<std::optional<Bereich>> usedOrFirst(const Database& db) {
    auto rows = db.query(QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY (o_used = 1) DESC, rowid LIMIT 1")
                             .arg(columnList(), table()));
    if (!rows)
        return rows.error();
    // An empty table is a success without a row, so callers have to tell it apart from an error.
    if (rows->empty())
        return std::optional<Bereich>{};
    return std::optional<Bereich>{fromRow(rows->front())};
}

// The answer is the row as it was passed, with only its rowid replaced: text that was cut for
// storing is still uncut in it. A rowid set by the caller has no effect on the insert.
Result<Bereich> append(Database& db, Bereich row) {
    // Every value goes in the form its field stores (text cut and right-trimmed, dates as text).
    const std::vector<Value> given = toValues(row);
    std::vector<Value> values;
    const auto& fields = user_table().fields;
    // given[i] belongs to fields[i]; the first value its field refuses ends the call before
    // anything is written.
    for (size_t i = 0; i < fields.size(); ++i) {
        auto v = forField(fields[i], given[i]);
        if (!v)
            return v.error();
        values.push_back(*v);
    }
    QStringList marks;
    for (size_t i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    Status s =
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table(), columnList(), marks.join(',')),
                values);
    if (!s)
        return s.error();
    // SQLite keeps this number per connection, so it is asked on the same db and before any other
    // insert there.
    auto id = db.queryValue(QStringLiteral("SELECT last_insert_rowid()"));
    if (!id)
        return id.error();
    row.rowid = id->toInt();
    return row;
}

// The path takes the same conversion as in append, so both ways store it in one form. The field is
// dereferenced unchecked and relies on o_datendir being in the definition.
Status setDatendir(Database& db, qint64 rowid, const QString& datendir) {
    auto v = forField(*user_table().field(QStringLiteral("o_datendir")), Value(datendir));
    if (!v)
        return v.error();
    return db.exec(QStringLiteral("UPDATE %1 SET o_datendir = ? WHERE rowid = ?").arg(table()),
                   {*v, Value(int64_t(rowid))});
}

} // namespace user_rows

} // namespace app
