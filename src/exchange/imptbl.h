// The driver table `imptbl` of the system tables: one row per table of the association's data
// package and per step of the first import, in stored order.
#pragma once

#include "engine/Database.h"

#include <QString>
#include <vector>

namespace exchange {

struct ImptblRow {
    QString stable;  // name at the source (shown in capitals in the import's status text)
    QString dtable;  // destination table, file stem and staging cursor name behind "r_"
    QString cur_def; // definition of the staging cursor
    bool imp_inet = false;
    bool abgleich = false;
    bool imp_vb = false;
    bool impflag = false;
};

// The rows in stored order (only those with imp_inet when `onlyInet`), `stable` and `dtable`
// without surrounding blanks.
engine::Result<std::vector<ImptblRow>> read_imptbl(const engine::Database& db, bool onlyInet);

} // namespace exchange
