// The letter store `briefe` in the global folder: one table for every area of the installation.
// A letter keeps its plain text, its RTF (what is loaded, printed and merged), its pre-printed
// paper, its sender line and its left and right margin in centimetres with four decimals. The
// table also carries the fields of the letter view `vbrief`, which the editor does not use.
#pragma once

#include "engine/Database.h"
#include "engine/TableDef.h"

#include <QString>

#include <optional>
#include <vector>

namespace lists {

struct Brief {
    int64_t id = 0; // 0: no row yet
    QString bezeichn;
    QString vordruck;
    QString text;
    QString rtftext;
    double links = 0;  // cm
    double rechts = 0; // cm
    QString absender;
};

struct BriefEntry {
    int64_t id = 0;
    QString bezeichn; // null: a row without a name
    QString vordruck;
    bool bezeichnNull = false;
    bool vordruckNull = false;
};

const engine::TableDef& briefe_table();

// Creates the empty table when it is missing and adds missing fields to an older one.
engine::Status ensure_briefe(engine::Database& db);

// Every stored letter in table order.
engine::Result<std::vector<BriefEntry>> list_briefe(const engine::Database& db);
// The letter of the row; nullopt when there is none.
engine::Result<std::optional<Brief>> load_brief(const engine::Database& db, int64_t id);
// The stored name of the row (trailing blanks removed); nullopt when the row is gone.
engine::Result<std::optional<QString>> stored_bezeichn(const engine::Database& db, int64_t id);
// Writes the letter: a new row when its id is 0 (the id is set), else its own row, overwriting
// whatever another user stored meanwhile. Margins are kept to four decimals.
engine::Status save_brief(engine::Database& db, Brief& brief);
engine::Status delete_brief(engine::Database& db, int64_t id);

} // namespace lists
