// Structure listing of the area tables for documentation: one file per table with its fields.
// A developer tool; no menu or form starts it.
#pragma once

#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/TableDef.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace datastore {

// The tables listed, in the order of the listing (50 of the 53 area tables).
const QStringList& tab_struk_tables();

// The records of one table's listing: the header and one record per field, each ending in CR LF,
// as Windows-1252 bytes. The field name is upper case with ß kept ("STRAßE").
QByteArray tab_struk_records(const engine::TableDef& table);

// Appends the listing of every table (its layout as the container's catalogue keeps it) to
// `tabledef/<table>.csv` below `baseFolder`, then shows "Erledigt". The folder `tabledef` must
// exist (it is not created) and every listed table must be in `schema`; both are checked before
// anything is written, and each file is replaced whole or not at all.
engine::Status get_tab_struk(const engine::Database& db, const QString& baseFolder,
                             const QString& schema = engine::kAreaSchema);

} // namespace datastore
