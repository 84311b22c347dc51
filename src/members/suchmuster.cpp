#include "members/suchmuster.h"

#include <QStringList>

namespace members {

using engine::Filter;
using engine::Value;

namespace {

// A character that folds to the highest place of the German order: texts beginning with a prefix
// all sort below the prefix followed by it.
const QString kHighest = QString::fromUcs4(U"\U0010FFFF", 1);

// The characters of the pattern before its first wildcard ("*", "?" or a "[" set).
QString literalPrefix(const QString& pattern) {
    int n = 0;
    while (n < pattern.size() && pattern[n] != u'*' && pattern[n] != u'?' && pattern[n] != u'[')
        ++n;
    return pattern.left(n);
}

} // namespace

QString suchmuster(const QString& typed) {
    const QString t = typed.trimmed();
    return t.contains(u'*') ? t : t + u'*';
}

Filter musterBedingung(const QString& field, const QString& pattern) {
    // SQL's GLOB has the same two wildcards and case rule; its only other special character,
    // "[", is written as a set that holds just itself.
    QString glob = pattern;
    glob.replace(QStringLiteral("["), QStringLiteral("[[]"));
    const QString column = QStringLiteral("\"%1\"").arg(field);
    QString sql = QStringLiteral("coalesce(%1, '') GLOB ?").arg(column);
    std::vector<Value> params{Value(glob)};
    // A pattern that begins with letters also gets a range of the field's German order that holds
    // every text beginning with them, so that the field's index (in that order) yields the few
    // candidates instead of every row being matched. The order compares folded letters first, a
    // shorter text as if padded with blanks: every text beginning with "Weber" sorts above "Webe"
    // (its "r" against a blank) and below "Weber" followed by the highest character.
    QString prefix = literalPrefix(pattern);
    while (!prefix.isEmpty() && prefix.back() == u' ')
        prefix.chop(1);
    if (!prefix.isEmpty() && prefix.back() > u' ') {
        sql = QStringLiteral("%1 COLLATE UNIQWT >= ? AND %1 COLLATE UNIQWT < ? AND ").arg(column) + sql;
        params.insert(params.begin(), {Value(prefix.left(prefix.size() - 1)), Value(prefix + kHighest)});
    }
    return Filter::fromExpression(sql, std::move(params), {field}, field + QStringLiteral(" = ") + pattern);
}

int suche(engine::Cursor& c, const std::vector<std::pair<QString, QString>>& patterns, int from) {
    Filter condition;
    for (const auto& [field, pattern] : patterns)
        condition = condition && musterBedingung(field, pattern);
    const auto p = c.find(condition, from); // an unknown field fails here
    return p ? *p : -1;
}

} // namespace members
