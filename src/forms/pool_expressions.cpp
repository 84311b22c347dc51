/*
 * Translates the names a filter may use for a pool into an SQL expression, a value kind and the
 * column behind it. `of` looks up the pool's tables, and forTables builds the entries from their
 * layouts: qualified columns, unambiguous bare columns, then computed fields. find takes the first
 * entry that matches regardless of case, so the order of insertion decides between equal names.
 * pseudoFieldExpression reads the same table of computed fields and returns the spelling that
 * forTables registers too, which keeps both sides in step.
 */
#include "forms/pool_expressions.h"

#include "engine/Sql.h"
#include "engine/Value.h"

#include <QHash>
#include <utility>

namespace forms {

namespace {

using engine::FieldType;

// The pool name holds UTF-8 with umlauts and must be read with fromUtf8. The order of the tables
// sets the order of the entries in forTables.
struct PoolTables {
    const char* pool;
    QStringList tables;
};

// The tables of each pool's query, as the list and label queries join them.
const std::vector<PoolTables>& poolTables() {
    static const std::vector<PoolTables> all = {
        {"Mitglieder", {"mitgl", "status"}},
        {"Funktionsträger", {"mitgl", "mitglfkt", "lvve", "fkt"}},
        {"Ligaschützen", {"mitgl", "mitglli", "lvve", "lidz", "li"}},
        {"Mitgliederehrungen", {"mitgl", "mitgleh", "eh"}},
        {"Mitgliedschaften", {"mitglve", "mitgl", "lvve"}},
        {"Wettkampfdaten", {"mitgl", "mitglwk", "mitglak", "mitglve", "lvve", "ak"}},
        {"Startberechtigungen", {"mitgl", "mitglwk", "mitglak", "mitgldz", "lvve", "dz"}},
        {"Mitgliedsjahre", {"mitgl"}},
        {"Adressen", {"adr"}},
        {"Verbände", {"vb"}},
    };
    return all;
}

// A computed member field. It can be found under `name` and under `written`, and both lead to the
// same `sql`.
struct Pseudo {
    const char* name;
    const char* written; // what the filter builder writes for it
    // With 2024 bound, a birth date in 1980 gives 2024 - 1980 = 44, even before the birthday,
    // since only calendar years are subtracted; an empty date gives 2024. The month and day
    // expressions have no "?" and need no bound value.
    const char* sql;
    const char* column;
};

// Year differences bind the current year for "?"; an empty date counts as year 0.
const Pseudo kPseudo[] = {
    {"MIALTER", "YEAR(DATE())-YEAR(geboren)", "(? - zyear(\"mitgl\".\"geboren\"))", "mitgl.geboren"},
    {"JAHREVE", "YEAR(DATE())-YEAR(eintritt)", "(? - zyear(\"mitgl\".\"eintritt\"))", "mitgl.eintritt"},
    {"JAHREDSB", "YEAR(DATE())-YEAR(eintrdsb)", "(? - zyear(\"mitgl\".\"eintrdsb\"))", "mitgl.eintrdsb"},
    {"JAHREZORV", "YEAR(DATE())-YEAR(eintrzorv)", "(? - zyear(\"mitgl\".\"eintrzorv\"))", "mitgl.eintrzorv"},
    {"MIGEBMO", "MONTH(geboren)", "zmonth(\"mitgl\".\"geboren\")", "mitgl.geboren"},
    {"MIGEBDAY", "DAY(geboren)", "zday(\"mitgl\".\"geboren\")", "mitgl.geboren"},
};

ValueKind kindOf(FieldType t) {
    switch (t) {
    case FieldType::Char:
    case FieldType::Memo:
        return ValueKind::Text;
    case FieldType::Date:
    case FieldType::DateTime:
        return ValueKind::Date;
    case FieldType::Currency:
        return ValueKind::Money;
    case FieldType::Logical:
        return ValueKind::Logical;
    case FieldType::Integer:
    case FieldType::Numeric:
        return ValueKind::Number;
    }
    // Reached only by a value outside the cases above, which is then treated as text.
    return ValueKind::Text;
}

QString key(const QString& name) {
    return engine::rtrimBlanks(name).toUpper();
}

} // namespace

// "mialter" gives "YEAR(DATE())-YEAR(geboren)" and "status" gives "status.status"; a name that is
// no computed field gives an empty string.
QString pseudoFieldExpression(const QString& feldKurz) {
    const QString k = key(feldKurz.trimmed());
    for (const Pseudo& p : kPseudo)
        if (k == QLatin1String(p.name))
            return QString::fromUtf8(p.written);
    if (k == QLatin1String("STATUS"))
        return QStringLiteral("status.status");
    return {};
}

QStringList PoolExpressions::pools() {
    QStringList out;
    for (const PoolTables& p : poolTables())
        out << QString::fromUtf8(p.pool);
    return out;
}

// Pool names must match exactly apart from surrounding blanks: "mitglieder" in lower case gives
// nullopt.
std::optional<PoolExpressions> PoolExpressions::of(const QString& pool, const TableLookup& tables) {
    const QString name = pool.trimmed();
    const PoolTables* found = nullptr;
    for (const PoolTables& p : poolTables())
        if (name == QString::fromUtf8(p.pool))
            found = &p;
    if (!found)
        return std::nullopt;

    PoolExpressions px = forTables(found->tables, tables);
    // The telephone kind of a member's contact entries (the phone lists join them).
    if (name == QLatin1String("Mitglieder") || name == QStringLiteral("Funktionsträger"))
        px.entries_.push_back({QStringLiteral("mitgltel.telbez_id"),
                               QStringLiteral("\"mitgltel\".\"telbez_id\""), ValueKind::Number,
                               QStringLiteral("mitgltel.telbez_id")});
    return px;
}

PoolExpressions PoolExpressions::forTables(const QStringList& tables, const TableLookup& layouts) {
    PoolExpressions px;
    px.tables_ = tables;
    QHash<QString, int> unqualifiedCount;
    std::vector<PoolExpression> unqualified;
    for (const QString& table : tables) {
        const engine::TableDef* def = layouts ? layouts(table) : nullptr;
        // A table without a layout adds no columns. The computed fields further down depend only
        // on the table's name and are added all the same.
        if (!def)
            continue;
        for (const engine::FieldDef& f : def->fields) {
            const QString column = table + u'.' + f.name;
            const QString sql = engine::quoteIdent(table) + u'.' + engine::quoteIdent(f.name);
            px.entries_.push_back({column, sql, kindOf(f.type), column});
            // Bare names wait until all tables are counted, because a later table may have the
            // same column. If mitgl and eh both had a column "id", only "mitgl.id" and "eh.id"
            // would be found.
            unqualifiedCount[f.name] += 1;
            unqualified.push_back({f.name, sql, kindOf(f.type), column});
        }
    }
    // A bare column name is taken only where exactly one of the pool's tables has it.
    for (PoolExpression& e : unqualified)
        if (unqualifiedCount.value(e.name) == 1)
            px.entries_.push_back(std::move(e));
    if (tables.contains(QStringLiteral("mitgl"))) {
        for (const Pseudo& p : kPseudo) {
            const QString sql = QString::fromUtf8(p.sql);
            const QString column = QString::fromUtf8(p.column);
            px.entries_.push_back({QString::fromUtf8(p.name), sql, ValueKind::Number, column});
            px.entries_.push_back({QString::fromUtf8(p.written), sql, ValueKind::Number, column});
        }
    }
    // If "status" is also a unique bare column, that entry stands earlier in entries_ and find
    // returns it instead of this one.
    if (tables.contains(QStringLiteral("status")))
        px.entries_.push_back({QStringLiteral("STATUS"), QStringLiteral("\"status\".\"status\""),
                               ValueKind::Number, QStringLiteral("status.status")});
    return px;
}

// The pointer leads into entries_, so it is valid only while this object exists and its entries
// stay unchanged; nullptr means the name is unknown in the pool.
const PoolExpression* PoolExpressions::find(const QString& name) const {
    const QString k = key(name);
    for (const PoolExpression& e : entries_)
        if (e.name.toUpper() == k)
            return &e;
    return nullptr;
}

} // namespace forms
