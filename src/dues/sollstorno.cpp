/*
 * Lists the groups of postings in mitglbu and cancels chosen ones. The groups that postingGroups()
 * reads serve as keys for collectedPostings() and cancelGroups(): both find postings through
 * kGroupCondition, by due date and kind alone, whatever the booking year. cancelGroups() moves the
 * postings to the shadow table and then empties the matching member dates, so that the date no
 * longer keeps those members out of a normal charging run.
 */
#include "dues/sollstorno.h"

#include "dues/sollstellung.h"
#include "engine/Sql.h"
#include "engine/Transaction.h"

#include <QStringList>

namespace dues {

using engine::Value;

namespace {

// Postings of one group: its due date and kind (a NULL due date or kind matches NULL).
const QString kGroupCondition = QStringLiteral("solldat IS ? AND betragsart IS ?");

// A null QString stands for a NULL kind and an empty one for empty text. IS tells the two apart in
// SQL, so the test is isNull() and not isEmpty().
Value kindValue(const QString& betragsart) {
    return betragsart.isNull() ? Value() : Value(betragsart);
}

} // namespace

engine::Result<std::vector<int>> bookingYears(engine::Database& db) {
    auto rows = db.query(QStringLiteral(
        "SELECT DISTINCT buchjahr FROM area.mitglbu WHERE buchjahr IS NOT NULL ORDER BY buchjahr"));
    if (!rows)
        return rows.status();
    std::vector<int> years;
    for (const auto& r : *rows)
        years.push_back(int(r[0].toInt()));
    return years;
}

// With the source, one due date and kind can come back as several groups, one per aus_feld.
engine::Result<std::vector<PostingGroup>> postingGroups(engine::Database& db, int buchjahr, bool withSource) {
    const QString sql =
        withSource
            ? QStringLiteral("SELECT DISTINCT solldat, betragsart, aus_feld FROM area.mitglbu "
                             "WHERE buchjahr = ? ORDER BY solldat, betragsart COLLATE UNIQWT, aus_feld")
            : QStringLiteral("SELECT DISTINCT solldat, betragsart FROM area.mitglbu "
                             "WHERE buchjahr = ? ORDER BY solldat, betragsart COLLATE UNIQWT");
    auto rows = db.query(sql, {Value(buchjahr)});
    if (!rows)
        return rows.status();
    std::vector<PostingGroup> groups;
    for (const auto& r : *rows) {
        PostingGroup g;
        g.solldat = r[0];
        g.betragsart = r[1].isNull() ? QString() : r[1].toText();
        if (withSource)
            g.aus_feld = r[2];
        groups.push_back(std::move(g));
    }
    return groups;
}

engine::Result<int64_t> collectedPostings(engine::Database& db, const std::vector<PostingGroup>& groups) {
    // Without groups the SQL would end in "AND ()", which does not parse.
    if (groups.empty())
        return int64_t(0);
    QStringList any;
    std::vector<Value> params;
    for (const PostingGroup& g : groups) {
        any << QStringLiteral("(") + kGroupCondition + QStringLiteral(")");
        params.push_back(g.solldat);
        params.push_back(kindValue(g.betragsart));
    }
    auto n = db.queryValue(QStringLiteral("SELECT count(*) FROM area.mitglbu WHERE einzug = 1 AND (%1)")
                               .arg(any.join(QStringLiteral(" OR "))),
                           params);
    if (!n)
        return n.status();
    return n->toInt();
}

engine::Status cancelGroups(engine::Database& db, const std::vector<PostingGroup>& groups) {
    auto def = db.tableDef(engine::kAreaSchema, QStringLiteral("mitglbu"));
    if (!def)
        return def.status();
    QStringList cols;
    // The columns are named on both sides of the copy, so their order in the shadow table does not
    // matter.
    for (const auto& f : def->fields)
        cols << engine::quoteIdent(f.name);
    const QString columns = cols.join(QStringLiteral(", "));
    const QString table = engine::qualified(engine::kAreaSchema, QStringLiteral("mitglbu"));
    const QString shadow =
        engine::qualified(engine::kAreaSchema, engine::shadowTableName(QStringLiteral("mitglbu")));

    engine::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    // The copy comes before the delete because it reads the live table. If a second group differs
    // only in aus_feld, its postings are already gone and only its member date is left to clear.
    for (const PostingGroup& g : groups) {
        const std::vector<Value> key{g.solldat, kindValue(g.betragsart)};
        // A deleted posting is kept among the deleted rows until the pack, like every deletion.
        engine::Status s = db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE %4")
                                       .arg(shadow, columns, table, kGroupCondition),
                                   key);
        if (s)
            s = db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, kGroupCondition), key);
        // aus_feld 2 leads to dateField(3), which is einzdat2. NULL becomes -1 and, like a value
        // above 5, clears no date.
        const int64_t source = g.aus_feld.isNull() ? -1 : g.aus_feld.toInt();
        if (s && source >= 0 && source < kAmounts && !g.solldat.isNull())
            s = db.exec(
                QStringLiteral("UPDATE area.mitgl SET %1 = '' WHERE %1 = ?").arg(dateField(int(source) + 1)),
                {g.solldat});
        if (!s)
            return s;
    }
    return tx.commit();
}

} // namespace dues
