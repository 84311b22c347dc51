// Making competition entries: the member list of a discipline and class, the check of a picked
// member's class, and the take-over of a member into the entries with its start-right, foreigner
// and weapons-law checks. Functions over the open area's database, without a window; the entry
// form shows their texts.
#pragma once

#include "engine/Database.h"
#include "engine/Date.h"
#include "engine/EngineError.h"

#include <QString>

#include <vector>

namespace forms {
class Altersklasse;
}

namespace competitions::wk {

// Which members the list holds.
enum class Anzeige { PassendeKlasse = 1, AlleKlassen = 2 };

// A row of the member list: "Name, Vorname", birth date, sex, member number.
struct MitgliedZeile {
    QString name;
    engine::Date geboren;
    QString geschlecht;
    QString mkqnr;
};
// The list's first row while no member is found: no member, nothing is checked or entered for it.
MitgliedZeile platzhalter();
bool istPlatzhalter(const QString& mkqnr);

// The statement of the member list below, with the number of times the class key is bound.
QString mitgliederSql(Anzeige anzeige, const QString& dz, const QString& dzkenn, int& keys);
// The members for the chosen discipline and class (class key `akprim`), in German order of family
// and first name. The discipline's code and marker choose between the cases of a bow discipline,
// the marker "3" and the others; "alle Klassen" lists every member.
engine::Result<std::vector<MitgliedZeile>> mitglieder(const engine::Database& db, Anzeige anzeige,
                                                      const QString& dz, const QString& dzkenn,
                                                      const QString& akprim);

// The receiving unit of the next higher level and the level of the competition, by the kind of
// the area and its own row of `ve`.
struct Empfaenger {
    QString mldg_ve;
    int ebene = 0;
};
engine::Result<Empfaenger> m_get_mldg_ve(const engine::Database& db, const QString& areaKind);

// The member's first own class key below the classes of disabled members; "" when none.
engine::Result<QString> m_get_wertungsklasse(const engine::Database& db, const QString& mkqnr);

// The check of a picked member for the chosen discipline and class.
struct Pruefung {
    QString warnung;     // start-right warning (lb_check_mitgl)
    QString klassenInfo; // class mismatch (lb_ak_info)
    QString klasse;      // "alle Klassen": the member's own class key, which the class lists take
    bool ok = false;     // may be taken over
};
struct Wahl {
    QString dz;     // discipline code, without blanks
    QString dzkenn; // its marker
    QString akprim; // chosen class key
    Anzeige anzeige = Anzeige::AlleKlassen;
    int wkjahr = 0;
};
engine::Result<Pruefung> m_check_mitglied(const engine::Database& db, forms::Altersklasse& rechner,
                                          const QString& mkqnr, const Wahl& wahl);

// A take-over into the entries.
struct Uebernahme {
    QString mkqnr;
    QString dz;
    QString akprim; // class key; its first two characters are the class code
    QString venr;   // the area's club number
    QString areaKind;
    int wkjahr = 0;
    qint64 ergebnis = 0;
    bool rundenwettkampf = false;
};
struct Uebernommen {
    bool gemacht = false;
    QString ablehnung; // the refusal shown to the user; empty when the entry was made
};
// Checks and, unless refused, adds the entry with its evaluation row in one transaction.
engine::Result<Uebernommen> m_move_to_meldungen(engine::Database& db, const Uebernahme& u);

} // namespace competitions::wk
