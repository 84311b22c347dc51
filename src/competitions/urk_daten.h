// The data of the certificates: the class and discipline lists of a certificate kind, and the
// certificate rows `curUrk` (one per placed single result, or per member of each placed team).
#pragma once

#include "engine/EngineError.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace engine {
class Database;
class DataSession;
} // namespace engine

namespace competitions {

// The certificate kinds; the values are those of the option group.
enum UrkArt { EINZEL = 1, MANNSCHAFT = 2, EINZELBOGEN = 3, MANNSCHAFTBOGEN = 4 };

inline bool isTeam(int art) {
    return art == MANNSCHAFT || art == MANNSCHAFTBOGEN;
}
inline bool isBow(int art) {
    return art == EINZELBOGEN || art == MANNSCHAFTBOGEN;
}

inline const QString kAlle = QStringLiteral("999");
inline const QString kCurUrk = QStringLiteral("curUrk");

using CodeName = std::pair<QString, QString>;

// Code and name of every class that has a placed row of the kind (sorted by code, then name).
engine::Result<std::vector<CodeName>> urkKlassen(engine::Database& db, int art);
// Code and name of every discipline whose code begins with the first three characters of the code
// of a placed row of the kind (sorted by code, then name).
engine::Result<std::vector<CodeName>> urkDisziplinen(engine::Database& db, int art);

struct UrkAuswahl {
    int art = EINZEL;
    int bisPlatz = 3;
    QString dz = kAlle;      // a discipline code or "999"
    QStringList klassen;     // the chosen class codes; ignored when alleKlassen
    bool alleKlassen = true; // the class list's current entry is "999"
};

// Builds curUrk in the session (an open one is closed first) and selects it when it has rows;
// answers the number of rows.
engine::Result<int> m_create_urk_data_mv(engine::DataSession& session, const UrkAuswahl& auswahl);

} // namespace competitions
