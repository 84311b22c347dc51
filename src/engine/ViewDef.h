// Compiled-in definitions of the local views of a container. Each one is also created as a real
// SQLite VIEW (its select without the parameter conditions) so that other SQL can join it; opening
// it in a cursor adds the bound parameter conditions.
#pragma once

#include <QString>
#include <vector>

namespace engine {

struct ViewParam {
    QString name;      // parameter name as the system names it (`wahlVE`), bound as :name
    QString condition; // condition over the view's output columns using :name, e.g. "venr = :wahlVE"
};

struct ViewDef {
    QString name;   // lower case (`vmitglve`)
    QString select; // SELECT … FROM … [WHERE …] without parameter conditions and ORDER BY
    std::vector<ViewParam> params;        // ANDed to the select when the view is opened
    QString orderBy;                      // ORDER BY list over output columns, may be empty
    bool updatable = false;               // rows written back to `updateTable`
    QString updateTable;                  // base table of the write-back
    std::vector<QString> keyFields;       // key fields of the write-back (output names equal base names)
    std::vector<QString> updatableFields; // output fields written back; empty: all fields of updateTable
};

} // namespace engine
