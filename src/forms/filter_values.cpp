/*
 * Builds the pick list of values for one filter field by choosing a source for it and reading that
 * source as rows of text. The three public value functions differ in the order of their tests, in
 * the lookup tables they know and in how they write yes and no, but they share the private
 * helpers, which read through rowsOf. The field's sub_tbl decides first in each of them; the
 * field's own name and type matter mostly when it is blank. A failed query therefore shows as
 * missing rows in a value list, while poolFields hands its error to the caller.
 */
#include "forms/filter_values.h"

#include "engine/Sql.h"
#include "engine/Value.h"

namespace forms {

namespace {

using engine::quoteIdent;
using engine::Value;

const QString kArea = engine::kAreaSchema;

// The alias repeats the bare table name, so an expression can qualify a column with that name
// although the table is read from the area schema.
QString areaTable(const QString& table) {
    return engine::qualified(kArea, table) + QStringLiteral(" AS ") + quoteIdent(table);
}

// Dates become German date text and other kinds go through toText, so callers handle strings
// alone. A failed query gives the same empty result as a query without rows.
std::vector<QStringList> rowsOf(const engine::Database& db, const QString& sql,
                                const std::vector<Value>& params = {}) {
    std::vector<QStringList> out;
    auto rows = db.query(sql, params);
    if (!rows)
        return out;
    for (const auto& r : rows.value()) {
        QStringList cells;
        for (const Value& v : r)
            cells << (v.kind() == Value::Kind::Date ? v.toDate().toGerman() : v.toText());
        out.push_back(cells);
    }
    return out;
}

// Pseudo fields whose value list is computed from the member rows.
bool isComputed(const QString& key) {
    // The comparison is case-sensitive, so callers pass the key already upper-cased: a field
    // "mialter" arrives here as "MIALTER".
    static const QStringList names = {"MIALTER", "JAHREVE", "JAHREDSB", "JAHREZORV", "MIGEBMO", "MIGEBDAY"};
    return names.contains(key);
}

// Finds the key's SQL expression in the pool and lists its distinct results over the member table.
// An unknown pool or key gives an empty list.
std::vector<QStringList> computed(const engine::Database& db, const QString& key, int year,
                                  const TableLookup& tables) {
    const auto pool = PoolExpressions::of(QStringLiteral("Mitgliedsjahre"), tables);
    const PoolExpression* e = pool ? pool->find(key) : nullptr;
    if (!e)
        return {};
    // The round brackets choose the count-and-value constructor: a year difference yields one
    // parameter, the year, and other expressions yield an empty list. The number of bound values
    // has to follow the expression in e->sql.
    const std::vector<Value> params(e->yearDifference() ? 1 : 0, Value(int64_t(year)));
    // The alias v is used in WHERE, which SQLite resolves but standard SQL does not, so the
    // condition depends on the database accepting it.
    return rowsOf(db,
                  QStringLiteral("SELECT DISTINCT %1 AS v FROM %2 WHERE v IS NOT NULL ORDER BY v")
                      .arg(e->sql, areaTable(QStringLiteral("mitgl"))),
                  params);
}

// The order of `columns` is the order of the cells in a row, so the column whose value is taken
// must stand first.
struct Lookup {
    const char* table;
    QStringList columns;
};

// These tables serve filterValues alone; the label wizard and the export use labelLookups, whose
// set differs. The list is built on the first call and then shared.
const std::vector<Lookup>& lookups() {
    static const std::vector<Lookup> all = {
        {"plz", {"plz", "plzort"}},       {"ak", {"ak", "akbez"}},
        {"abt", {"abt_id", "abteilung"}}, {"ve", {"venr", "kurzbez1", "kurzbez2"}},
        {"sb", {"sb", "sbbez"}},          {"sk", {"sk", "skbez"}},
        {"grp", {"grp_id", "grp_bez"}},   {"fkt", {"fkt", "bez"}},
        {"org", {"orgebene", "bez"}},     {"vb", {"vb", "vbbez"}},
        {"li", {"li", "libez"}},          {"eh", {"eh", "ehbez"}},
        {"dz", {"dz", "dzbez"}},          {"v_ligadz", {"lidz", "lidzbez", "libez"}},
    };
    return all;
}

// Rows come in whatever order the database returns them, since there is no ORDER BY, and
// duplicates are kept. The cells follow the order of `columns`.
std::vector<QStringList> lookupRows(const engine::Database& db, const QString& table,
                                    const QStringList& columns) {
    QStringList cols;
    for (const QString& c : columns)
        cols << quoteIdent(c);
    return rowsOf(db, QStringLiteral("SELECT %1 FROM %2")
                          .arg(cols.join(QStringLiteral(", ")), engine::qualified(kArea, table)));
}

// The distinct values of the field over the rows of its main table (the bare column where the
// main table has it, else the column of the table the name qualifies).
std::vector<QStringList> distinctValues(const engine::Database& db, const FilterField& field,
                                        const TableLookup& tables) {
    // Takes the part after the last dot: "mitgl.Name" gives "name", and a name without a dot is
    // used whole.
    const QString column = field.feld_kurz.trimmed().section(u'.', -1).toLower();
    QString table = field.kurzbez.trimmed().toLower();
    const engine::TableDef* def = tables(table);
    // The main table wins when it has the column. Otherwise the part before the first dot is tried
    // as the table; for a name without a dot that is the field name itself.
    if (!def || !def->field(column)) {
        table = field.feld_kurz.trimmed().section(u'.', 0, 0).toLower();
        def = tables(table);
    }
    // A table and column reach the SQL text only after the table definition has confirmed both;
    // otherwise the list stays empty.
    if (!def || !def->field(column))
        return {};
    return rowsOf(db, QStringLiteral("SELECT DISTINCT %1 AS v FROM %2 WHERE v IS NOT NULL ORDER BY v")
                          .arg(quoteIdent(column), engine::qualified(kArea, def->name)));
}

// The lookup tables of the label wizard and the member export.
const std::vector<Lookup>& labelLookups() {
    // In contrast to lookups() this set has `blz` and `lvve` but not `ak`, `ve`, `vb`, `li`, `eh`,
    // `dz` or `v_ligadz`. A change here affects both the label wizard and the export.
    static const std::vector<Lookup> label = {
        {"plz", {"plz", "plzort"}},       {"blz", {"blz", "bank"}},
        {"abt", {"abt_id", "abteilung"}}, {"lvve", {"venr", "kurzbez1", "kurzbez2"}},
        {"sb", {"sb", "sbbez"}},          {"sk", {"sk", "skbez"}},
        {"grp", {"grp_id", "grp_bez"}},   {"fkt", {"fkt", "bez"}},
        {"org", {"orgebene", "bez"}},
    };
    return label;
}

// The distinct values of a field without a lookup table; yes/no values as a condition writes
// them (`yes`, `no`).
ValueList plainValues(const engine::Database& db, const FilterField& field, const TableLookup& tables,
                      const QString& yes, const QString& no) {
    ValueList out;
    out.rows = distinctValues(db, field, tables);
    // For type L the text "1" becomes `yes` and any other value becomes `no`. Nulls were already
    // left out by distinctValues, so they do not turn into `no`.
    if (field.feld_typ.trimmed().toUpper() == QLatin1String("L"))
        for (QStringList& r : out.rows)
            r[0] = r[0] == QLatin1String("1") ? yes : no;
    return out;
}

// A name outside the list leaves the defaults: one column and no rows. The match is case-sensitive
// against the lower-case table names.
ValueList lookupValues(const engine::Database& db, const QString& sub) {
    ValueList out;
    for (const Lookup& l : labelLookups())
        if (sub == QLatin1String(l.table)) {
            out.columns = int(l.columns.size());
            out.rows = lookupRows(db, QString::fromUtf8(l.table), l.columns);
        }
    return out;
}

ValueList telephoneKinds(const engine::Database& db) {
    ValueList out;
    out.columns = 2;
    // This row is not read from the table, so the list has at least this entry even when the query
    // returns nothing.
    out.rows.push_back({QStringLiteral("999"), QStringLiteral("kein Telefon")});
    for (QStringList r : rowsOf(db, QStringLiteral("SELECT id, bezeichn FROM %1")
                                        .arg(engine::qualified(kArea, QStringLiteral("telbez"))))) {
        r[1] = r[1].trimmed();
        out.rows.push_back(r);
    }
    return out;
}

} // namespace

engine::Result<std::vector<FilterField>> poolFields(const engine::Database& db, const QString& pool) {
    auto rows = db.query(QStringLiteral("SELECT feld_lang, feld_kurz, kurzbez, sub_tbl, feld_typ FROM %1"
                                        " WHERE langbez = ? AND for_list = 1 ORDER BY feld_lang")
                             .arg(engine::qualified(engine::kSysSchema, QStringLiteral("tblfields"))),
                         {Value(pool)});
    if (!rows)
        return rows.error();
    // Cells are taken by position, so the column order in the SELECT must match the member order
    // of FilterField.
    std::vector<FilterField> fields;
    for (const auto& r : rows.value())
        fields.push_back({r[0].toText(), r[1].toText(), r[2].toText(), r[3].toText(), r[4].toText()});
    return fields;
}

ValueList labelFilterValues(const engine::Database& db, const FilterField& field, const TableLookup& tables) {
    const QString sub = engine::rtrimBlanks(field.sub_tbl);
    if (sub.isEmpty())
        return plainValues(db, field, tables, QStringLiteral(".t."), QStringLiteral(".f."));
    return lookupValues(db, sub);
}

ValueList exportFilterValues(const engine::Database& db, const FilterField& field, int currentYear,
                             const TableLookup& tables) {
    // The key keeps a table prefix: "mitgl.status" becomes "MITGL.STATUS" and does not match
    // "STATUS" below.
    const QString key = engine::rtrimBlanks(field.feld_kurz.trimmed()).toUpper();
    const QString sub = engine::rtrimBlanks(field.sub_tbl);
    // This test must come before the general lookup, because `telbez` is not in labelLookups and
    // would end there with no rows.
    if (sub == QLatin1String("telbez"))
        return telephoneKinds(db);
    if (!sub.isEmpty())
        return lookupValues(db, sub);
    ValueList out;
    if (isComputed(key)) {
        out.rows = computed(db, key, currentYear, tables);
        return out;
    }
    if (key == QLatin1String("STATUS")) {
        out.columns = 2;
        out.rows =
            lookupRows(db, QStringLiteral("status"), {QStringLiteral("status"), QStringLiteral("statusbez")});
        return out;
    }
    return plainValues(db, field, tables, QStringLiteral(".T."), QStringLiteral(".F."));
}

ValueList filterValues(const engine::Database& db, const FilterField& field, int currentYear,
                       const TableLookup& tables) {
    const QString key = engine::rtrimBlanks(field.feld_kurz.trimmed()).toUpper();
    const QString sub = engine::rtrimBlanks(field.sub_tbl);
    ValueList out;
    // Without a lookup table the order matters: computed fields first, then yes/no fields, then
    // the stored values.
    if (sub.isEmpty()) {
        if (isComputed(key)) {
            out.rows = computed(db, key, currentYear, tables);
            return out;
        }
        // Both answers are offered without reading the table, even if only one of them occurs in
        // the data.
        if (field.feld_typ.trimmed().toUpper() == QLatin1String("L")) {
            out.rows = {{QStringLiteral("Ja")}, {QStringLiteral("Nein")}};
            return out;
        }
        out.rows = distinctValues(db, field, tables);
        return out;
    }
    if (sub == QLatin1String("telbez"))
        return telephoneKinds(db);
    // With `mitgl` as the lookup table only these three keys have values; other fields get an
    // empty list.
    if (sub == QLatin1String("mitgl")) {
        if (key == QLatin1String("MIALTER") || key == QLatin1String("MIGEBMO") ||
            key == QLatin1String("MIGEBDAY"))
            out.rows = computed(db, key, currentYear, tables);
        return out;
    }
    // The column is checked against the definition of `mitglak` itself, not the field's main
    // table. This query has no null test, so a null value takes a row too.
    if (sub == QLatin1String("mitglak")) {
        const QString column = field.feld_kurz.trimmed().section(u'.', -1).toLower();
        const engine::TableDef* def = tables(QStringLiteral("mitglak"));
        if (def && def->field(column))
            out.rows =
                rowsOf(db, QStringLiteral("SELECT DISTINCT %1 AS v FROM %2 ORDER BY v")
                               .arg(quoteIdent(column), engine::qualified(kArea, QStringLiteral("mitglak"))));
        return out;
    }
    // The table names are distinct, so at most one entry matches; without a match the list keeps
    // one column and no rows.
    for (const Lookup& l : lookups()) {
        if (sub != QLatin1String(l.table))
            continue;
        out.columns = int(l.columns.size());
        out.rows = lookupRows(db, QString::fromUtf8(l.table), l.columns);
    }
    return out;
}

} // namespace forms
