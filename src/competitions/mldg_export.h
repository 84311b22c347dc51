// The entries file for the competition-evaluation program: the valid entries of `wkmeldg`, every
// field in table order, comma-separated with a first line of the column names.
//
// The file's form is fixed here and never depends on the program's or the system's formats:
// column names lower case and unquoted; texts right-trimmed in double quotes, an inner quote
// doubled, CR or LF written as a blank; numbers plain with "." as decimal point (currency with its
// four decimals); logical values T and F; dates MM/DD/YYYY; an empty date and NULL as an empty
// field; lines ended by CR LF; Windows-1252, a character it cannot hold written as "?".
#pragma once

#include "engine/EngineError.h"
#include "engine/Sql.h"
#include "engine/TableDef.h"
#include "engine/Value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace engine {
class Database;
}

namespace competitions {

// One value in the file's form for a field of that layout.
QString mldgFeldText(const engine::FieldDef& field, const engine::Value& value);

// The changes the exported copy of an entry gets (the stored row keeps its values): a team member
// whose team may not be passed on goes out as an individual entry; the checks and the validity
// are cleared, and the team id, the stand and the withdrawal reason emptied. `row` holds the
// values in the layout's field order.
void mldgExportKopie(const engine::TableDef& layout, std::vector<engine::Value>& row);

// The whole file: the header line and one line per row (rows in the layout's field order, the
// copy-only changes already made).
QByteArray mldgDatei(const engine::TableDef& layout, const std::vector<engine::Row>& rows);

// The valid entries in stored order, each as its exported copy.
engine::Result<std::vector<engine::Row>> mldgExportZeilen(engine::Database& db);

// The layout of `wkmeldg`.
const engine::TableDef& wkmeldgLayout();

} // namespace competitions
