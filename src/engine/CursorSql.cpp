/*
 * Builds SQL text with positional placeholders and carries the values in a separate vector, so
 * values must be pushed in the order of their question marks. keyCondition appends to the caller's
 * vector, and matchesValues can run such a condition against a row that exists only in memory.
 * compareValues orders two values without asking SQLite.
 */
#include "engine/CursorSql.h"

#include "engine/Database.h"
#include "engine/Sql.h"
#include "engine/TagSql.h"

#include <QStringList>

namespace engine {

QString columnList(const TableDef& def) {
    QStringList cols;
    for (const FieldDef& f : def.fields)
        cols << quoteIdent(f.name);
    return cols.join(QStringLiteral(", "));
}

QString storageType(const FieldDef& f) {
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::Currency:
    case FieldType::Logical:
        return QStringLiteral("INTEGER");
    case FieldType::Numeric:
        // A Numeric field with 0 decimals is stored as INTEGER, one with 2 as REAL.
        return f.decimals == 0 ? QStringLiteral("INTEGER") : QStringLiteral("REAL");
    default:
        return QStringLiteral("TEXT");
    }
}

Result<QString> keyCondition(const TableDef& def, const TagDef& tag, const Value& key, bool prefix,
                             std::vector<Value>& params) {
    auto keySql = tagKeySql(def, tag);
    if (!keySql)
        return keySql.error();
    // A prefix only makes sense for text, so any other key falls back to equality even when prefix
    // is set.
    if (!prefix || !key.isText()) {
        params.push_back(key);
        return keySql.value() + QStringLiteral(" = ?");
    }
    const QString k = key.toText();
    // Every key begins with the empty prefix, so the condition is constantly true and takes no
    // values.
    if (k.isEmpty())
        return QStringLiteral("1");
    auto expr = tagKeyExpr(def, tag);
    if (!expr)
        return expr.error();
    // The range lets SQLite search the index; the substr test keeps exactly the keys that begin
    // with the prefix (the collation's range may hold keys that only sort alike).
    params.push_back(Value(k));
    // For "Me" the range runs from "Me" up to "Me" followed by U+FFFF.
    params.push_back(Value(k + QChar(0xFFFF)));
    params.push_back(Value(k));
    params.push_back(Value(k));
    return QStringLiteral("%1 >= ? AND %1 < ? AND substr(%2, 1, length(?)) = ?")
        .arg(keySql.value(), expr.value());
}

Result<bool> matchesValues(const Database& db, const TableDef& def, const QString& condition,
                           const std::vector<Value>& params, const std::vector<Value>& values) {
    QStringList cols;
    for (const FieldDef& f : def.fields)
        cols << QStringLiteral("? AS ") + quoteIdent(f.name);
    auto st = db.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM (SELECT ") +
                         cols.join(QStringLiteral(", ")) + QStringLiteral(") WHERE ") + condition + u')');
    if (!st)
        return st.error();
    // The row's values come first because their placeholders stand in the inner SELECT, ahead of
    // those in the condition.
    std::vector<Value> all = values;
    all.insert(all.end(), params.begin(), params.end());
    if (Status s = st->bindAll(all); !s)
        return s.error();
    auto r = st->step();
    if (!r)
        return r.error();
    return *r && st->columnInt(0) != 0;
}

// Two NULLs are equal. Money is compared as money only when both sides are; mixed numbers go
// through double, and mixed kinds through their text.
int compareValues(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (a.isNumeric() && b.isNumeric()) {
        if (a.kind() == Value::Kind::Money && b.kind() == Value::Kind::Money)
            return a.toMoney() < b.toMoney() ? -1 : (b.toMoney() < a.toMoney() ? 1 : 0);
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.kind() == Value::Kind::Date && b.kind() == Value::Kind::Date)
        return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    return QString::compare(a.toText(), b.toText());
}

} // namespace engine
