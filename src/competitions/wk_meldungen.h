// The working set of competition entries in the area: the entry rows of `wkmeldg` (one per member
// and discipline) and their evaluation rows in `wkausw` (one per entry and class), and every
// change the entry forms make to them. Each change is one transaction: it is stored whole or not
// at all. Values reach SQL bound; ids are formed from the member number without trailing blanks.
#pragma once

#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Value.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace competitions::wk {

inline const QString kWkmeldg = QStringLiteral("wkmeldg");
inline const QString kWkausw = QStringLiteral("wkausw");

// The entry id: member number without trailing blanks, then the discipline code.
QString mldgId(const QString& mkqnr, const QString& dz);
// The evaluation id: the entry id without trailing blanks, then the two-character class code.
QString auswId(const QString& mldgid, const QString& ak);

// What the entry forms read of an entry row.
struct Meldung {
    QString mldgid; // as stored (trailing blanks trimmed)
    QString mkqnr;
    QString fname;
    QString vname;
    QString dz;    // dz_mldg
    QString ak;    // ak_mldg
    QString dzak;  // dzak_mldg
    QString wkbid; // team id; empty outside a team
    QString wkstand;
    qint64 erge = 0; // individual result
    qint64 ergm = 0; // team result
    int man_nr = 0;
    bool valid = false; // mldg_valid
    bool chk1 = false;
    bool chk2 = false;
    bool chk3 = false;
    bool chk4 = false;
    bool man_mldg = false;
    bool man_chk = false;

    bool inTeam() const { return !wkbid.isEmpty(); }
    // May count for a reported team: German, or a foreigner with a full start right.
    bool qualifies() const { return wkstand == u"D" || chk2; }
};

// Which entries a list shows: every entry, or those of one field value.
struct Auswahl {
    enum class Art { Alle, Disziplin, DisziplinKlasse, Klasse, Keine };
    Art art = Art::Alle;
    QString wert; // the discipline code, discipline + class code, or class code
};

// The entries in the order they were made.
engine::Result<std::vector<Meldung>> meldungen(const engine::Database& db, const Auswahl& auswahl = {});
// One entry by its id (trailing blanks ignored); nullopt when there is none.
engine::Result<std::optional<Meldung>> meldung(const engine::Database& db, const QString& mldgid);
// The rows of the team `wkbid`, in the order they were made.
engine::Result<std::vector<Meldung>> mannschaft(const engine::Database& db, const QString& wkbid);
// The individual place of the entry's evaluation row; nullopt without an evaluation row.
engine::Result<std::optional<int>> platz(const engine::Database& db, const Meldung& m);

// Adds a row to `table` of the area: the named values brought into the field's stored form,
// every other field as a new row holds it. For use inside a transaction of the caller.
engine::Status insertRow(engine::Database& db, const QString& table,
                         const std::vector<std::pair<QString, engine::Value>>& values);

// Dissolves the team `wkbid` inside the caller's transaction: its rows leave it, their evaluation
// rows lose the team data and the team place.
engine::Status dissolveTeam(engine::Database& db, const QString& wkbid);

// Each of these is one transaction.
// Removes the entry with its evaluation row, dissolving its team first.
engine::Status removeMeldung(engine::Database& db, const QString& mldgid);
// Removes every entry of the list (dissolving their teams) and their evaluation rows.
engine::Status removeMeldungen(engine::Database& db, const QStringList& mldgids);
// "Melden" of an entry: switched off, the entry's team may no longer be passed on; switched on,
// it may when exactly three of its rows qualify.
engine::Status setMelden(engine::Database& db, const QString& mldgid, bool melden);
// A new individual result; the team result of the entry's team moves by the difference. The
// evaluation row keeps its result until the next evaluation.
engine::Status setErgebnis(engine::Database& db, const QString& mldgid, qint64 ergebnis);
// The individual place of the entry's evaluation row; false (nothing written) without one.
engine::Result<bool> setPlatz(engine::Database& db, const QString& mldgid, int platz);
// Empties both tables (rows and rows marked deleted) and rebuilds their indexes.
engine::Status resetAll(engine::Database& db);

} // namespace competitions::wk
