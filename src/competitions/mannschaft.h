// Teams of the competition entries: saving a team (its members' entries and evaluation rows in
// step), switching whether it is reported, and a new team id. Runs over the open area's tables;
// the team form shows the messages.
#pragma once

#include "engine/EngineError.h"

#include <QString>
#include <QStringList>

namespace engine {
class Database;
}

namespace competitions {

// The team being saved: its id, its number and its members' entry ids, the first member first.
struct TeamSave {
    QString wkbid;
    int man_nr = 0;
    QStringList members;   // mldgid, in list order
    QStringList available; // mldgid of the rows of the available list
};

// Saves a team in one transaction: the available rows and every other row that still carries the
// team's id leave any team; the members get the number, the id, the ranking code (discipline and
// class of the first member), the team result (the sum of their results) and the reportable mark
// (every member German or a foreigner with a full start right, every entry reported); their
// evaluation rows take number, ranking code and team result with team place 0. An empty member
// list dissolves the team. On failure nothing is changed.
engine::Status m_update_mann_mldg(engine::Database& db, const TeamSave& team);

// How many rows of a team qualify for a reported team (German, or a foreigner with a full start
// right).
engine::Result<int> qualifyingMembers(engine::Database& db, const QString& wkbid);

// "Melden" of a team: when exactly three of its rows qualify, every row's reported mark becomes
// `report`; answers whether it was stored.
engine::Result<bool> reportTeam(engine::Database& db, const QString& wkbid, bool report);

// A new team id: "_" and nine letters or digits, different from every team id stored.
QString newTeamId(engine::Database& db);

} // namespace competitions
