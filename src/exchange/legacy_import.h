// The legacy import: an empty area filled from an Access database of the time before the
// association's data package, of two kinds:
//   - "M": the data database of the predecessor membership program, with the dues rates from its
//     program database when `optBeitrag` is 1;
//   - "V" (any other kind): the association's export in Access form for a club, circle or district.
//
// The source is bound through the user data sources ZORV_Access and ZORV_PRG_A20 (registered for
// the chosen files and kept), every source table of the driver table `imptbl` is read through one
// remote view of the area ("r" + target), and the rows are transferred table by table with a
// fixed mapping per target, then completed with derived and fixed rows.
//
// The run has the area to itself. Everything it writes (the area's tables, the users of `ben` and
// the competition year in `user`) goes into one transaction: a failure rolls it back and leaves
// the area as it was. The transfer views are dropped at the end of every run.
#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

namespace exchange {

// The two data sources and the views of the run.
inline const QString kDsnAccess = QStringLiteral("ZORV_Access");
inline const QString kDsnProgramm = QStringLiteral("ZORV_PRG_A20");
inline const QString kVersionView = QStringLiteral("rtblversion");
// The name of the predecessor's program database, as the import names it when its path is missing.
// Chosen here: the original file name is not known.
inline const QString kProgrammdatei = QStringLiteral("PRG_A20.MDB");

// What the calling form hands over.
struct LegacyImportParams {
    QString txt_file;      // the source Access database
    QString txt_prg_file;  // the predecessor's program database (dues rates)
    int optBeitrag = 0;    // 1: import the dues rates
    int optImpBereich = 1; // kind "V": 1 club ("VE"), 2 circle ("KR"), 3 district ("BE")
    QString _importtyp;    // "M" (any case) or anything else for "V"
    std::function<void(const QString&)> txt_aktion; // the progress texts
    // The ODBC driver the data sources are registered with; empty: the installed Access driver.
    QString driver;

    // From the named values of a procedure call: txt_file, txt_prg_file, optBeitrag,
    // optImpBereich, _importtyp, driver.
    static LegacyImportParams fromMap(const QVariantMap& values);
};

// Runs the import for the open area (oApp). False when it is refused because the area holds
// members; true in every other case (the outcome is shown to the user).
bool ImportFromAccess20(const LegacyImportParams& params);

// Registers ImportFromAccess20 (one argument: the map of LegacyImportParams::fromMap; its progress
// texts go to the status bar) and ImportFromKELVOR (the database path) as procedures by name.
void registerLegacyProcedures();

} // namespace exchange
