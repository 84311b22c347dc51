/*
 * Gives callers an empty cursor to fill, made by a query that names the wanted fields as NULL
 * columns.
 */
#include "lists/work_cursor.h"

#include "engine/Sql.h"

namespace lists {

engine::Result<engine::Cursor*> openWorkCursor(engine::DataSession& session, const QString& alias,
                                               const std::vector<engine::FieldDef>& fields) {
    session.close(alias);
    QStringList columns;
    for (const engine::FieldDef& f : fields)
        columns << QStringLiteral("NULL AS ") + engine::quoteIdent(f.name);
    engine::Query q;
    // The condition 0 is false, so the query yields the column names but no row.
    q.sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" WHERE 0");
    q.readWrite = true;
    q.fields = fields;
    return session.openQuery(q, alias);
}

} // namespace lists
