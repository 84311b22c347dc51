// Deleting a member with every row that hangs on it, without any user interface: the guards that
// refuse it and the fourteen steps, which run in one transaction so that an error leaves the
// member whole.
#pragma once

#include "engine/Database.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace members {

enum class Loeschschutz {
    Erlaubt,       // the member may be deleted
    OhneNummer,    // the member has no member number
    NichtGemeldet, // club area: the leaving has not been delivered
};

// The guards: a member without number is never deleted; in a club area ("VE") the newest leaving
// report that is not overridden must be delivered (status 1).
Loeschschutz loeschschutz(engine::Database& db, const QString& areaKind, int64_t mid, const QString& mkqnr);

// The wait text of each step, in the order of the steps.
const QStringList& loeschSchritte();

// Deletes the member row (by `mid`) and its rows in the member tables (by the exact trimmed number
// or by `mid`), firearm cards of the number included unless the number is a club's (`ve`, `lvve`).
// `step` is called with the wait text before each step. One transaction: on an error nothing
// is deleted and the error is returned.
engine::Status delete_member(engine::Database& db, int64_t mid, const QString& mkqnr,
                             const std::function<void(const QString&)>& step = {});

} // namespace members
