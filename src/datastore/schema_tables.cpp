/*
 * Takes a lower-cased snapshot of one schema's table names in the constructor; has() lower-cases
 * its argument too and then only looks in that set.
 */
#include "datastore/schema_tables.h"

#include "engine/Sql.h"

namespace datastore {

SchemaTables::SchemaTables(const engine::Database& db, const QString& schema) {
    if (!db.hasSchema(schema))
        return;
    // Views are filtered out here, so has() is false for them.
    auto rows = db.query(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table'")
                             .arg(engine::quoteIdent(schema)));
    if (!rows)
        return;
    for (const engine::Row& r : *rows)
        names_.insert(r[0].toText().toLower());
}

bool SchemaTables::has(const QString& table) const {
    return names_.contains(table.toLower());
}

} // namespace datastore
