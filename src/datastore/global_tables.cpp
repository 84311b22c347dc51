/*
 * Brings one table up to the fields of its definition: missing fields are added one at a time, and
 * existing ones are not compared. The first error ends the work, and a later call resumes with
 * what is still missing.
 */
#include "datastore/global_tables.h"

namespace datastore {

engine::Status ensure_global_table(engine::Database& db, const engine::TableDef& def, const QString& schema) {
    if (engine::Status s = db.ensureCatalogue(schema); !s)
        return s;
    if (!db.hasTable(schema, def.name))
        return db.createTable(schema, def);
    auto actual = db.tableDef(schema, def.name);
    if (!actual)
        return actual.status();
    for (const engine::FieldDef& f : def.fields)
        if (!actual->field(f.name))
            if (engine::Status s = db.addField(schema, def.name, f); !s)
                return s;
    return {};
}

} // namespace datastore
