// The result spreadsheet: chosen columns of every entry (valid or not) that has its member, its
// discipline and its scoring class, from a catalogue of 16 fields, sorted by the chosen fields
// that carry a sort mark, in the catalogue's current order.
#pragma once

#include "engine/EngineError.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace engine {
class Database;
}

namespace competitions {

struct ErgFeld {
    QString caption; // shown in the list
    QString expr;    // SQL over wkmeldg, mitgl, dz and ak
    bool sort = false;
    QString column;   // the column's name in the spreadsheet
    bool text = true; // sorted in German order
};

// The catalogue in its initial order.
const std::vector<ErgFeld>& ergFelder();

struct ErgTabelle {
    QStringList header;
    std::vector<QVariantList> rows;
};

// The rows for the chosen fields (catalogue indexes, in list order); the sort keys are the chosen
// fields with a sort mark, in the same order, all ascending.
engine::Result<ErgTabelle> ergTabelle(engine::Database& db, const std::vector<int>& chosen);

} // namespace competitions
