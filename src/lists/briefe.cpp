/*
 * Reads and writes letters in the table `briefe`, addressed by row id. ensure_briefe has to
 * succeed before the other database functions can rely on the table. A list gives the ids,
 * load_brief fetches one letter, and save_brief writes it back by the id it carries. Database
 * failures travel back as errors, while a missing row is a successful but empty result of the
 * reading functions.
 */
#include "lists/briefe.h"

#include "datastore/global_tables.h"
#include "engine/Sql.h"
#include "engine/Value.h"

#include <cmath>

namespace lists {

using engine::Status;
using engine::Value;

namespace {

QString table() {
    return engine::qualified(engine::kMainSchema, QStringLiteral("briefe"));
}

// Matches the four decimals of the margin fields: 2.54321 becomes 25432.1, rounds to 25432 and is
// stored as 2.5432.
double fourDecimals(double cm) {
    return std::round(cm * 10000.0) / 10000.0;
}

} // namespace

const engine::TableDef& briefe_table() {
    using namespace engine;
    // The text widths 50, 30 and 150 are repeated by hand in save_brief, so a changed width must
    // be changed there too.
    static const TableDef def = {"briefe",
                                 {IAuto("id"),       C("bezeichn", 50), C("brief", 30),   C("vordruck", 30),
                                  M("text"),         M("rtftext"),      M("betreff"),     N("links", 6, 4),
                                  N("rechts", 6, 4), N("oben", 6, 4),   N("unten", 6, 4), I("b_fstyle"),
                                  I("b_fsize"),      C("b_fname", 30),  I("t_fstyle"),    I("t_fsize"),
                                  C("t_fname", 30),  L("printabs"),     L("printadr"),    C("absender", 150)},
                                 {tag("id", Collation::Machine, TagKind::Candidate)}};
    return def;
}

Status ensure_briefe(engine::Database& db) {
    return datastore::ensure_global_table(db, briefe_table());
}

engine::Result<std::vector<BriefEntry>> list_briefe(const engine::Database& db) {
    auto rows = db.query(QStringLiteral("SELECT id, bezeichn, vordruck FROM %1 ORDER BY id").arg(table()));
    if (!rows)
        return rows.error();
    std::vector<BriefEntry> out;
    // The braces fill BriefEntry by position, so its member order matters here. The two flags tell
    // a null field from an empty text.
    for (const auto& r : rows.value())
        out.push_back({r[0].toInt(), r[1].toText(), r[2].toText(), r[1].isNull(), r[2].isNull()});
    return out;
}

engine::Result<std::optional<Brief>> load_brief(const engine::Database& db, int64_t id) {
    auto rows = db.query(
        QStringLiteral(
            "SELECT id, bezeichn, vordruck, text, rtftext, links, rechts, absender FROM %1 WHERE id = ?")
            .arg(table()),
        {Value(id)});
    if (!rows)
        return rows.error();
    if (rows.value().empty())
        return std::optional<Brief>();
    // The indexes follow the column order of the SELECT above; a column inserted there shifts
    // those after it.
    const auto& r = rows.value().front();
    Brief b;
    b.id = r[0].toInt();
    b.bezeichn = r[1].toText();
    b.vordruck = r[2].toText();
    b.text = r[3].toText();
    b.rtftext = r[4].toText();
    b.links = r[5].toDouble();
    b.rechts = r[6].toDouble();
    b.absender = r[7].toText();
    return std::optional<Brief>(b);
}

engine::Result<std::optional<QString>> stored_bezeichn(const engine::Database& db, int64_t id) {
    auto rows = db.query(QStringLiteral("SELECT bezeichn FROM %1 WHERE id = ?").arg(table()), {Value(id)});
    if (!rows)
        return rows.error();
    if (rows.value().empty())
        return std::optional<QString>();
    // load_brief does not trim the name this way, so a comparison of the two must allow for
    // trailing blanks.
    return std::optional<QString>(engine::rtrimBlanks(rows.value().front()[0].toText()));
}

Status save_brief(engine::Database& db, Brief& b) {
    // Texts are cut and margins rounded in these copies alone; the caller's Brief keeps its longer
    // name or finer margin until it is loaded again.
    const std::vector<Value> values = {
        Value(b.bezeichn.left(50)), Value(b.vordruck.left(30)),   Value(b.text),
        Value(b.rtftext),           Value(fourDecimals(b.links)), Value(fourDecimals(b.rechts)),
        Value(b.absender.left(150))};
    if (b.id == 0) {
        if (Status s =
                db.exec(QStringLiteral("INSERT INTO %1 (bezeichn, vordruck, text, rtftext, links, rechts,"
                                       " absender) VALUES (?, ?, ?, ?, ?, ?, ?)")
                            .arg(table()),
                        values);
            !s)
            return s;
        // SQLite keeps this value per connection, so it must be read before another insert on the
        // same one. The id is set once both statements have succeeded.
        auto id = db.queryValue(QStringLiteral("SELECT last_insert_rowid()"));
        if (!id)
            return id.error();
        b.id = id.value().toInt();
        return {};
    }
    std::vector<Value> params = values;
    // The id fills the eighth placeholder, the one in WHERE. Table fields outside the SET list
    // keep their values, and an id without a row does not lead to an insert.
    params.push_back(Value(b.id));
    return db.exec(
        QStringLiteral("UPDATE %1 SET bezeichn = ?, vordruck = ?, text = ?, rtftext = ?, links = ?,"
                       " rechts = ?, absender = ? WHERE id = ?")
            .arg(table()),
        params);
}

Status delete_brief(engine::Database& db, int64_t id) {
    return db.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table()), {Value(id)});
}

} // namespace lists
