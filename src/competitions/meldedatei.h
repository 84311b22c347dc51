// The association report file `VM_<club number>.txt`: a header line of the 32 column names, then
// one line per open report, every value followed by ";", lines ended by CR LF, Windows-1252, no
// quoting. meldedateiZeilen() turns the reports, their members and the club row into those lines
// and nothing else (no file, no table), so the bytes can be checked on their own; the snapshot a
// reported row keeps is made from the same values.
#pragma once

#include "engine/Value.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace competitions {

// One open report with what its line reads: the report row, its member (every field null when
// the member is missing) and the `wkpass` flag of the member's own `mitglwk` row.
struct Meldung {
    int64_t mldg = 0; // the row to mark
    engine::Value mid, status, grund, grund_kz, vermerk;
    engine::Value mnr, mkqnr, titel, fname, vname, strasse, land, plz, ort, zusatz1, geboren, gebort,
        geschlecht, nation, eintritt, austritt, mitgl_buch, wk_pass;
    std::optional<engine::Value> mitglwkPass; // nullopt: the member has no mitglwk row
};

// The club row (the first of `ve` in club-number order); every field null without one.
struct Verein {
    engine::Value venr, kurzbez1, kurzbez2, strasse, plz, ort, fax, telefon;
};

inline constexpr int kMeldedateiSpalten = 32;

// The column names of the header, in file order.
QStringList meldedateiSpalten();

// The 32 values of a report's line (dates dd.MM.yyyy whatever the regional settings).
QStringList meldungWerte(const Meldung& m, const Verein& ve, const QDate& lauf);

// The file's lines and the values that would break it, made in one pass over the reports.
struct MeldedateiInhalt {
    // The header line, then one line per report, each with its CR LF, in Windows-1252.
    std::vector<QByteArray> zeilen;
    // One entry "<Vorname> <Name>: <column>" per report and column whose value holds ";", CR, LF
    // or a character Windows-1252 cannot hold.
    QStringList unzulaessig;
};
MeldedateiInhalt meldedateiInhalt(const std::vector<Meldung>& meldungen, const Verein& ve, const QDate& lauf);

// The lines alone.
std::vector<QByteArray> meldedateiZeilen(const std::vector<Meldung>& meldungen, const Verein& ve,
                                         const QDate& lauf);
QByteArray meldedatei(const std::vector<Meldung>& meldungen, const Verein& ve, const QDate& lauf);

// The values that would break the file alone.
QStringList unzulaessigeWerte(const std::vector<Meldung>& meldungen, const Verein& ve, const QDate& lauf);

// What a reported row keeps of its member: status 1, gemeldet the run's date, and these fields.
struct Snapshot {
    engine::Value mnr, titel, fname, vname, strasse, land, plz, ort, geboren, geschlecht, nation, mkqnr,
        aktiv, mitglbuch, wkpass;
};
Snapshot snapshotOf(const Meldung& m);

} // namespace competitions
