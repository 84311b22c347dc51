// The reference tables of the synchronisation: reloaded from the package by key or appended, the
// association's club directory and the area's own club brought in line in place, the
// association's honours replaced by number.
#include "exchange/abgleich_run.h"

#include "engine/Sql.h"

#include <QStringList>

namespace exchange {

using engine::Row;
using engine::Status;
using engine::Value;

namespace {

// How one reference table is taken from its staged copy. With an empty key, all rows that pass the
// test are inserted. The field names have to exist in both the area table and the staged one, as a
// single list serves both sides of the INSERT.
struct ReferenceRule {
    QString table;
    QString test; // rows whose field is null are passed over
    QString key;  // one row a key, the package's last one
    QStringList fields;
};

// Built on the first call and kept from then on. Entries are found by table name, so their order
// has no effect.
const std::vector<ReferenceRule>& rules() {
    static const std::vector<ReferenceRule> all{
        {"ak",
         "ak",
         "akprim",
         {"ak", "ake", "ake1", "ake2", "akbez", "akzus", "akkurz", "akgesch", "akog", "akug", "akhg", "akm",
          "akw", "akb", "akprim", "akgrp", "akbogen", "akent"}},
        {"akhg", "akhg", "akhg", {"akhg", "akhgbez", "akhgug", "akhgog"}},
        {"as", "as", "as", {"as", "asbez", "asug", "asog"}},
        {"dz", "dz", "dz", {"dz", "dzbez", "dzzus", "dzkurz", "dzkenn", "dzeh", "dzpass", "dzwk"}},
        {"li", "li", "li", {"li", "libez"}},
        {"lidz", "lidz", "lidz", {"lidz", "lidzbez", "li"}},
        {"sk", "sk", "sk", {"sk", "skbez", "sb"}},
        {"sb", "sb", "sb", {"sb", "sbbez"}},
        // Appended; the weapons-law rules are numbered by the table.
        {"erlwaffg", "regel", "", {"regel", "disz", "aug", "aog", "miterl", "kennung"}},
        // Appended too, but the countries and the contact kinds hold one row a key.
        {"la", "la", "la", {"la", "labez"}},
        {"telbez", "id", "id", {"id", "bezeichn"}},
    };
    return all;
}

// Quotes each name and joins them with commas; the prefix stays outside the quotes. Calling it
// twice with one list gives target and source columns in the same order, which is what pairs them.
QString columns(const QStringList& fields, const QString& prefix = {}) {
    QStringList out;
    for (const QString& f : fields)
        out << prefix + engine::quoteIdent(f);
    return out.join(QStringLiteral(", "));
}

// SET a = (SELECT p.a …), … of the package's last row of the same `key`.
QString setFromPackage(const QStringList& fields, const QString& table, const QString& key) {
    // A single subquery fills all the columns, so the values come from one package row and are
    // never mixed from duplicates. If the package has no row for the key, the subquery yields null
    // for each column and would wipe the fields. The callers therefore have to make sure that a
    // matching row exists.
    return QStringLiteral(
               "(%1) = (SELECT %2 FROM temp.%3 p WHERE p.%4 = %5.%4 ORDER BY +p.rowid DESC LIMIT 1)")
        .arg(columns(fields), columns(fields, QStringLiteral("p.")),
             engine::quoteIdent(QStringLiteral("r_") + table), engine::quoteIdent(key),
             engine::quoteIdent(table));
}

// Inserts the package's last row of each key that the area table lacks.
Status insertNewKeys(SyncRun& run, const QString& table, const QString& key, const QStringList& fields,
                     const QString& where = QStringLiteral("1"), const std::vector<Value>& params = {}) {
    // `where` may refer to the package row as p, and `params` fill its placeholders in order. Rows
    // with a null key are left out. An existing area row is not touched, so updating it is a
    // separate step.
    const QString staged = engine::quoteIdent(QStringLiteral("r_") + table);
    const QString k = engine::quoteIdent(key);
    return run.db.exec(
        QStringLiteral("INSERT INTO area.%1 (%2) SELECT %3 FROM temp.%4 p WHERE p.%5 IS NOT NULL AND "
                       "%6 AND p.rowid = (SELECT max(q.rowid) FROM temp.%4 q WHERE q.%5 = p.%5) AND "
                       "NOT EXISTS (SELECT 1 FROM area.%1 a WHERE a.%5 = p.%5) ORDER BY p.rowid")
            .arg(engine::quoteIdent(table), columns(fields), columns(fields, QStringLiteral("p.")), staged, k,
                 where),
        params);
}

} // namespace

// Finds the rule for the table and copies the qualifying package rows in their original order. It
// only inserts: rows already in the area table are neither removed nor looked at, so any clearing
// has to come before the call.
Status CompareReference(SyncRun& run, const QString& table) {
    if (run.headerOnly.contains(table))
        return {};
    for (const ReferenceRule& r : rules()) {
        if (r.table != table)
            continue;
        const QString staged = engine::quoteIdent(QStringLiteral("r_") + table);
        const QString test = engine::quoteIdent(r.test);
        QString where = QStringLiteral("p.%1 IS NOT NULL").arg(test);
        // The last row is sought only among those that pass the test. If rows 3 and 7 share a key
        // but row 7 has a null test field, row 3 is taken. IS instead of = lets null keys match
        // each other, so they too shrink to one row.
        if (!r.key.isEmpty())
            where += QStringLiteral(
                         " AND p.rowid = (SELECT max(q.rowid) FROM temp.%1 q WHERE q.%2 IS NOT NULL AND "
                         "q.%3 IS p.%3)")
                         .arg(staged, test, engine::quoteIdent(r.key));
        return run.db.exec(
            QStringLiteral("INSERT INTO area.%1 (%2) SELECT %3 FROM temp.%4 p WHERE %5 ORDER BY p.rowid")
                .arg(engine::quoteIdent(table), columns(r.fields), columns(r.fields, QStringLiteral("p.")),
                     staged, where));
    }
    // A table without a rule is an error, so that a mistyped name does not pass for a finished
    // step.
    return engine::EngineError{engine::ErrGeneric, QStringLiteral("Unbekannte Tabelle %1.").arg(table),
                               table};
}

// Deletes, updates and then inserts, in that order: the update relies on the delete, and inserting
// last spares the new rows a needless update.
Status CompareTable_LVVE(SyncRun& run) {
    // This has to come before the DELETE, which with no club numbers in the package would empty
    // the whole directory.
    if (run.headerOnly.contains(QStringLiteral("lvve")))
        return {};
    // The contact person the user keeps (anrede, titel, fname, vname, zusatz2, land, internet) stays.
    const QStringList fields{"kurzbez1", "kurzbez2", "langbez", "zusatz1", "straße",     "plz", "ort",
                             "fax",      "email",    "bsbnr",   "telefon", "vereinsort", "sk",  "sb"};
    // The inner null filter is essential: a single null in the list would keep NOT IN from ever
    // being true, and no vanished club would be deleted.
    if (Status s = run.db.exec(QStringLiteral(
            "DELETE FROM area.lvve WHERE venr IS NULL OR venr NOT IN (SELECT venr FROM temp.r_lvve "
            "WHERE venr IS NOT NULL)"));
        !s)
        return s;
    // No WHERE is needed, because each row left by the DELETE has its number in the package. A
    // null venrdsb there keeps the area's value.
    if (Status s = run.db.exec(
            QStringLiteral("UPDATE area.lvve SET %1, venrdsb = coalesce((SELECT p.venrdsb FROM "
                           "temp.r_lvve p WHERE p.venr = lvve.venr ORDER BY +p.rowid DESC LIMIT 1), "
                           "venrdsb)")
                .arg(setFromPackage(fields, QStringLiteral("lvve"), QStringLiteral("venr"))));
        !s)
        return s;
    return insertNewKeys(run, QStringLiteral("lvve"), QStringLiteral("venr"),
                         QStringList{"venr"} + fields + QStringList{"venrdsb"});
}

// Same three steps as for the directory, but narrowed to the one club whose number is in the
// settings.
Status CompareTable_VE(SyncRun& run) {
    if (run.headerOnly.contains(QStringLiteral("ve")))
        return {};
    // Trimmed because the SQL below compares the number exactly.
    const Value own(run.s.venr.trimmed());
    if (Status s = run.db.exec(QStringLiteral("DELETE FROM area.ve WHERE venr IS NULL OR venr <> ?"), {own});
        !s)
        return s;
    // The area keeps anrede, titel, vname, fname, zusatz2, land, sonstig and absender.
    const QStringList fields{"kurzbez1",  "kurzbez2", "langbez",   "zusatz1",    "straße",   "plz",
                             "ort",       "fax",      "email",     "gruend1",    "gruend2",  "bsbnr",
                             "kontoname", "kontonr",  "blz",       "bank",       "bankeinz", "landkreis",
                             "eintrag",   "gericht",  "gemeinntz", "freistdat",  "sk",       "sb",
                             "bogenabt",  "eigenst",  "telefon",   "vereinsort", "aendat",   "internet"};
    // The own club may be absent from the package, and the DELETE does not rule that out. Without
    // the EXISTS condition its fields would then be overwritten with null.
    if (Status s = run.db.exec(
            QStringLiteral("UPDATE area.ve SET %1, veap = 0, venrdsb = coalesce((SELECT p.venrdsb "
                           "FROM temp.r_ve p WHERE p.venr = ve.venr ORDER BY +p.rowid DESC LIMIT 1), "
                           "venrdsb) WHERE EXISTS (SELECT 1 FROM temp.r_ve p WHERE p.venr = ve.venr)")
                .arg(setFromPackage(fields, QStringLiteral("ve"), QStringLiteral("venr"))));
        !s)
        return s;
    // Without the condition on the own number, each club of the package would be added here.
    if (Status s = insertNewKeys(run, QStringLiteral("ve"), QStringLiteral("venr"),
                                 QStringList{"venr"} + fields + QStringList{"venrdsb"},
                                 QStringLiteral("p.venr = ?"), {own});
        !s)
        return s;
    return {};
}

// Updates or adds honours by number and deletes none. Rows run in package order, so for a repeated
// number the last one wins.
Status CompareTable_EH(SyncRun& run) {
    auto package =
        run.select(QStringLiteral("SELECT eh, ehbez, vb, ehjahr FROM temp.r_eh WHERE eh IS NOT NULL AND "
                                  "vb IN ('DSB', 'ZORV', 'BSB') ORDER BY rowid"));
    if (!package)
        return package.error();
    for (const Row& p : *package) {
        // The lookup goes by eh alone; whatever vb the area row has is replaced along with the
        // rest. Of several rows with the number, the first by rowid is updated.
        auto area = run.select(
            QStringLiteral("SELECT rowid FROM area.eh WHERE eh = ? ORDER BY +rowid LIMIT 1"), {p[0]});
        if (!area)
            return area.error();
        // The package row has exactly the four columns of the INSERT in order and can be bound as
        // it is; the UPDATE also needs the rowid found above.
        Status s =
            area->empty()
                ? run.exec(QStringLiteral("INSERT INTO area.eh (eh, ehbez, vb, ehjahr) VALUES (?, ?, ?, ?)"),
                           p)
                : run.exec(QStringLiteral(
                               "UPDATE area.eh SET eh = ?, ehbez = ?, vb = ?, ehjahr = ? WHERE rowid = ?"),
                           {p[0], p[1], p[2], p[3], area->front()[0]});
        if (!s)
            return s;
    }
    return {};
}

} // namespace exchange
