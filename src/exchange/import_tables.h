// The tables the first import fills from the package and the columns it takes from each, by name
// from the staging cursor; destination fields not taken keep the value of a freshly added row.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace exchange {

struct ImportTable {
    QString dtable;
    QStringList columns; // taken from the same-named columns of r_<dtable>
};

// In the order of the column table of the package (`mitglbh` is read by the synchronisation only
// and is not in this list).
const std::vector<ImportTable>& import_tables();
// The entry of a table; nullptr when the first import takes nothing from it.
const ImportTable* import_table(const QString& dtable);

} // namespace exchange
