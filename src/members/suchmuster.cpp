#include "members/suchmuster.h"

#include "engine/Database.h"

#include <QStringList>

namespace members {

using engine::Value;

QString suchmuster(const QString& typed) {
    const QString t = typed.trimmed();
    return t.contains(u'*') ? t : t + u'*';
}

std::optional<std::unordered_set<int64_t>>
musterTreffer(const engine::Cursor& c, const std::vector<std::pair<QString, QString>>& patterns) {
    QStringList where;
    std::vector<Value> params;
    for (const auto& [field, pattern] : patterns) {
        if (c.fieldIndex(field) < 0)
            return std::nullopt;
        // SQL's GLOB has the same two wildcards and case rule; its only other special character,
        // "[", is written as a set that holds just itself.
        QString glob = pattern;
        glob.replace(QStringLiteral("["), QStringLiteral("[[]"));
        where << QStringLiteral("coalesce(\"%1\", '') GLOB ?").arg(field);
        params.push_back(Value(glob));
    }
    if (!c.filter().isEmpty()) {
        where << QStringLiteral("(") + c.filter().sql() + QStringLiteral(")");
        params.insert(params.end(), c.filter().params().begin(), c.filter().params().end());
    }
    const QString sql =
        QStringLiteral("SELECT rowid FROM \"%1\".\"%2\"").arg(c.schema(), c.tableName()) +
        (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    auto rows = c.database().query(sql, params);
    if (!rows)
        return std::nullopt;
    std::unordered_set<int64_t> out;
    out.reserve(rows->size());
    for (const engine::Row& r : *rows)
        out.insert(r[0].toInt());
    return out;
}

int ersterTreffer(const engine::Cursor& c, const std::unordered_set<int64_t>& hits, int from) {
    if (hits.empty())
        return -1;
    for (int p = from; p < c.size(); ++p)
        if (!c.isDeletedAt(p) && hits.count(c.recNoAt(p)))
            return p;
    return -1;
}

int suche(const engine::Cursor& c, const std::vector<std::pair<QString, QString>>& patterns, int from) {
    const auto hits = musterTreffer(c, patterns);
    return hits ? ersterTreffer(c, *hits, from) : -1;
}

} // namespace members
