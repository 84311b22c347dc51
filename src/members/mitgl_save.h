// The rules a member's save follows beyond writing its rows, without any user interface: which
// fields raise an association report, the report rows of `mldg`, the first membership and the
// competition row of a new member. The member editor runs them inside its save transaction and
// tells the user afterwards what they did.
#pragma once

#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/Date.h"

#include <QString>

namespace members {

// Report kinds (`grund_kz` of `mldg`, the pending kind of the member editor).
inline constexpr int KA_KEINE = 0;
inline constexpr int KA_NEU = 41;
inline constexpr int KA_AENDERUNG = 43;
inline constexpr int KA_LOESCHUNG = 49;

// Report statuses.
inline constexpr int MLDG_OFFEN = 0;
inline constexpr int MLDG_GEMELDET = 1;
inline constexpr int MLDG_UEBERSTEUERT = 9;

// The reason text of a kind ("" for none).
QString grundText(int kind);

// The kind a user change of the member's field marks: 43 for the reportable fields (the address,
// title, names, sex, birth date, nationality, member book, competition pass and the age box
// "alter"), 49 for the leaving date `austritt`, 0 for every other field.
int meldeart(const QString& field);

// What raising a report did.
struct MeldungResult {
    bool added = false; // a new open report was written
    int overridden = 0; // open reports set to overridden
    QString grund;      // reason text of the new report
    engine::Status status;
};

// Raises the association report of a saved member (`mid`) in an area of kind `areaKind`, written
// through (inside the caller's transaction): only in a club area ("VE") and for a kind other than
// 0. A leaving (49) overrides every open report of the member (status 9, `gemeldet` = today) and
// adds one; a new member or a change (41, 43) adds one only when the member has no open report.
MeldungResult add_meldung(engine::Database& db, const QString& areaKind, int kind, int64_t mid,
                          const engine::Date& today);

// What the first membership of a new member did.
enum class Mitgliedschaft {
    Skipped, // not a new member
    NoClub,  // the area's club is not in `ve`
    Exists,  // the member is already in the club
    Added,   // written
    Failed,  // the write was refused
};
struct MitgliedschaftResult {
    Mitgliedschaft result = Mitgliedschaft::Skipped;
    engine::Status status;
};

// The member's values the first membership takes.
struct NeuesMitglied {
    QString mkqnr;
    bool mitglBuch = false;
    engine::Date eintritt;
};

// The first membership of a new member (kind 41 or none) in the area's club `venr`, which must be a
// row of `ve`: a row of `mitglve` with status "A", written through.
MitgliedschaftResult add_mitgliedschaft(engine::Database& db, int kind, const QString& venr,
                                        const NeuesMitglied& member);

// The competition row of a new member appended to `mitglwk` (left to the cursor's buffering);
// nothing when the cursor already shows a row of the member.
engine::Status add_wettkampf(engine::Cursor& mitglwk, const QString& mkqnr, bool wkPass);

} // namespace members
