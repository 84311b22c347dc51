// The MakeTable_<TABLE> family: one creation procedure per area table, each creating its table
// from the layout in the schema catalogue, and the registry that finds them by table name.
#include "datastore/area_schema.h"
#include "datastore/gen_mv_dbc.h"

namespace datastore {

namespace {

engine::Status make_table(engine::Database& db, const QString& schema, const QString& table) {
    const engine::TableDef* def = area_table(table);
    if (!def)
        return engine::EngineError{engine::ErrNotFound, QString("Unbekannte Tabelle %1.").arg(table), table};
    return db.createTable(schema, *def);
}

} // namespace

#define VARENO_DEFINE_MAKE_TABLE(UPPER, lower)                                                               \
    engine::Status MakeTable_##UPPER(engine::Database& db, const QString& schema) {                          \
        return make_table(db, schema, QStringLiteral(#lower));                                               \
    }
VARENO_AREA_TABLE_LIST(VARENO_DEFINE_MAKE_TABLE)
#undef VARENO_DEFINE_MAKE_TABLE

const std::vector<MakeTableEntry>& make_table_registry() {
#define VARENO_REGISTER_MAKE_TABLE(UPPER, lower) MakeTableEntry{#UPPER, &MakeTable_##UPPER},
    static const std::vector<MakeTableEntry> registry = {VARENO_AREA_TABLE_LIST(VARENO_REGISTER_MAKE_TABLE)};
#undef VARENO_REGISTER_MAKE_TABLE
    return registry;
}

MakeTableFn make_table_function(const QString& table) {
    for (const auto& entry : make_table_registry())
        if (table.compare(QLatin1String(entry.table), Qt::CaseInsensitive) == 0)
            return entry.make;
    return nullptr;
}

} // namespace datastore
