// The seven entry and result lists of the competition entries: what each selects, in which order,
// under which title and through which layout, and the list cursor tmpRpt they are printed from.
//
// One table of definitions, one builder: a list is a shape (its columns) with a row condition and
// an order. The team result lists (5, 7) number their teams while the rows are copied.
#pragma once

#include "engine/EngineError.h"

#include <QString>

#include <vector>

namespace engine {
class Database;
class DataSession;
} // namespace engine

namespace forms {
class Printtools;
}

namespace competitions {

// The columns of a list cursor.
enum class ListShape {
    Entries,     // man_nr, dz_mldg, dzbez, fname, vname, ak_mldg, erge_mldg, wkbid, akbez, man_mldg
    TeamEntries, // the entries' columns with ergm_mldg before erge_mldg
    Individual,  // dz (with a point after its first character), ak, wkjahr, ergebnis_e, platz_e, dzbez,
                 // akbez, fname, vname
    Teams,       // Platz, then the team entries' columns and dzak_st_m
};

struct CompetitionList {
    QString code;        // "1" … "7"
    QString caption;     // in the print form's list
    QString titlePrefix; // _ListTitel is this followed by the competition year
    ListShape shape;
    bool bow;       // the bow disciplines and classes (result lists only)
    QString where;  // the list's own row condition (entries m, evaluation rows w)
    QString order;  // ORDER BY
    QString layout; // bare name of the layout in the reports folder
};

// The seven lists in the order the print form offers them.
const std::vector<CompetitionList>& competitionLists();
// The list of a code; nullptr for any other text.
const CompetitionList* competitionList(const QString& code);

// The alias of the list cursor.
inline const QString kTmpRpt = QStringLiteral("tmpRpt");

// _ve: the club number, " - " and the long name of the area's club (its first row in club-number
// order); empty without a club row.
QString veText(engine::Database& db);

// Builds the list into the cursor tmpRpt of `session` (one left open is closed first) and selects
// it; answers its number of rows.
engine::Result<int> buildTmpRpt(engine::DataSession& session, const CompetitionList& list);

// Prints the list of code `lnVariante` for the competition year `wkjahr`: sets _ve and _ListTitel
// among the run's report values, builds tmpRpt and, when it holds rows, runs the print dialog of
// `prn` over it; an empty list shows its message instead. tmpRpt is closed afterwards. Any other
// code does nothing.
void m_create_tmprpt(engine::DataSession& session, forms::Printtools& prn, const QString& lnVariante,
                     const QString& wkjahr);

} // namespace competitions
