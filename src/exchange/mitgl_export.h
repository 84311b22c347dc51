// The member export run: one query over the member table from the chosen fields and the filter
// pieces, the contact pivot that spreads each member's contact rows over fixed columns, and the
// result (`curTmpExport`) held in memory for the writers. Nothing here writes to the database.
#pragma once

#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/TableDef.h"
#include "engine/Value.h"
#include "forms/filter_text.h"
#include "report/DataSource.h"

#include <QString>
#include <vector>

namespace exchange {

// The wizard's choices a run starts from.
struct MitglExportChoice {
    std::vector<forms::FilterPiece> filter; // no pieces: "Alle"
    std::vector<forms::FilterField> fields; // the chosen fields in their order
    int currentYear = 0;                    // the year ages and years since entry count from
};

// The result of a run: its columns (name, type, width) and one row of values per line of the
// file. Also the rows a report or the HTML writer reads.
class ExportResult : public report::DataSource {
public:
    std::vector<engine::FieldDef> columns;
    std::vector<std::vector<engine::Value>> rows;
    std::vector<int64_t> members; // the member (`mid`) of each row
    // The contact value and contact kind columns of the query; -1 when not chosen.
    int telEmail = -1;
    int telKind = -1;

    int rowCount() const override { return int(rows.size()); }
    QStringList columnNames() const override;
    QVariant value(int row, int column) const override;
};

// The statement of a run, every value bound.
struct ExportQuery {
    QString sql;
    std::vector<engine::Value> params;
    std::vector<engine::FieldDef> columns; // of the result, after the member's `mid`
    int telEmail = -1;
    int telKind = -1;
};

// Builds the statement: `mkqnr` first, then a column per chosen field (the age, month and day of
// birth and the years since entry computed, the department's and the status's names, the contact
// value and kind for the contact field, no column of its own for the member number), the joins
// the fields and the filter need, the filter, and the order of the chosen fields. Refused: no
// chosen field, a field or filter the pool does not know, a value not of its field's type.
engine::Result<ExportQuery> exportQuery(const MitglExportChoice& choice);

// Runs the statement into a result: one row per member, or per member and contact row.
engine::Result<ExportResult> runExportQuery(const engine::Database& db, const ExportQuery& query);

// The contact columns: each contact kind name and the column it fills.
const std::vector<std::pair<QString, QString>>& contactColumns();

// The contact pivot over `cur`: 1 the pivoted rows (one per member, flags as "ja"/"nein", with the
// contact columns when `tMitKontaktDaten`) replace it; 0 there is no contact kind at all and `cur`
// stays as the query made it; 9 the contact kinds could not be read.
int m_create_grid(const engine::Database& db, ExportResult& cur, bool tMitKontaktDaten);

// The whole run up to the rows to write: the query and, when it succeeds, the pivot. `grid` gets
// the pivot's answer.
engine::Result<ExportResult> buildExport(const engine::Database& db, const MitglExportChoice& choice,
                                         int* grid);

} // namespace exchange
