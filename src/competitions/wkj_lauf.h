// The change of competition year over the database, apart from its form: every active member's
// age-class rows of the new year, the season's marks of the competition data reset, league entries
// and start permissions emptied on request, the protocol of the members active in competitions and
// the area's competition year, all in one transaction. A failed run leaves every table as before;
// the protocol is emptied before the transaction and stays empty then.
#pragma once

#include "engine/EngineError.h"

#include <QString>

#include <functional>

namespace engine {
class Database;
}

namespace forms {
class Altersklasse;
}

namespace competitions {

// The choices of the form.
struct WkjOptionen {
    bool klassenentBehalten = true; // "Markierung 'Klassenentscheid' beibehalten"
    bool ligaLoeschen = false;      // "Ligeneinträge löschen"
    bool ligaBehalten = true;       // "Markierung 'Ligawettkampf' beibehalten"
    bool startberLoeschen = false;  // "Startberechtigungen löschen"
    bool startberBehalten = true;   // "Markierung 'Startberechtigung' beibehalten"
};

struct WkjLauf {
    int bereich = 0;   // o_bid of the area's row in `user`
    int altesJahr = 0; // the year being closed
    int neuesJahr = 0;
    WkjOptionen optionen;
};

// The hint of the rows the change writes.
inline const QString kWkjHinweis = QStringLiteral("Altersklassen nach SpO");
// Protocol lines, in the order one member's lines are written.
inline const QString kWkjAkGeaendert = QStringLiteral("Altersklasse geändert.");
inline const QString kWkjKlassenentscheid = QStringLiteral("Klassenentscheid zurückgesetzt.");
inline const QString kWkjLiga = QStringLiteral("Liga-Einträge gelöscht.");
inline const QString kWkjStartber = QStringLiteral("Startberechtigungen gelöscht.");

// Reports the number of member rows once (`gesamt`) and every member visited (`bearbeitet`).
struct WkjFortschritt {
    std::function<void(int gesamt)> gesamt;
    std::function<void(int bearbeitet)> bearbeitet;
};

// Runs the change; `rechner` gives each member's class code of the new year. The protocol
// (sys.tbl_prot) is emptied first; everything else is written in one transaction, rolled back on
// any error.
engine::Status wkj_close_run(engine::Database& db, forms::Altersklasse& rechner, const WkjLauf& lauf,
                             const WkjFortschritt& fortschritt = {});

} // namespace competitions
