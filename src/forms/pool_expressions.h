// The expressions a filter condition of each data pool may name. Every pool has a fixed table
// from the text a condition uses (a column of one of the pool's query tables, a pseudo field such
// as "MIALTER", or the expression the filter builder writes for it) to the SQL expression that
// stands for it in the pool's query and the kind of value it compares with. Names not in the
// table are refused, so no text of a condition reaches SQL.
#pragma once

#include "engine/TableDef.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace forms {

// The layout of an area table by name (nullptr for a table the area does not have). The callers
// pass the area's own schema, which lives above this folder.
using TableLookup = std::function<const engine::TableDef*(const QString&)>;

enum class ValueKind { Text, Date, Money, Logical, Number };

struct PoolExpression {
    QString name; // as a condition writes it (compared ignoring case)
    QString sql;  // fixed SQL over the pool's tables; "?" stands for the current year
    ValueKind kind = ValueKind::Text;
    QString column; // "table.column" the expression reads
    bool yearDifference() const { return sql.contains(u'?'); }
};

class PoolExpressions {
public:
    // The table of `pool` (compared exactly, surrounding blanks aside); nullopt for an unknown pool.
    static std::optional<PoolExpressions> of(const QString& pool, const TableLookup& tables);
    // The expressions over the columns of these area tables (with the pseudo fields when `mitgl`
    // is among them), as the label queries read their conditions.
    static PoolExpressions forTables(const QStringList& tables, const TableLookup& layouts);
    // The pools that have a table.
    static QStringList pools();

    // The entry for a name, ignoring case and trailing blanks; nullptr when the pool has none.
    const PoolExpression* find(const QString& name) const;
    const std::vector<PoolExpression>& entries() const { return entries_; }
    const QStringList& tables() const { return tables_; }

private:
    QStringList tables_;
    std::vector<PoolExpression> entries_;
};

// The expression the filter builder writes for a pseudo field ("MIALTER" → "YEAR(DATE())-YEAR(geboren)");
// an empty text for any other name. Names compare ignoring case and trailing blanks.
QString pseudoFieldExpression(const QString& feldKurz);

} // namespace forms
