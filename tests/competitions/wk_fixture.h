// Fixture of the competition-entry tests: the open club area of tests/common with the program's
// wiring, main menu and main toolbar, and the competition data built in code on top of it: age
// classes (standard, bow, disabled members' classes sharing a code), disciplines with three- and
// four-character codes and a bow code, weapons-law rules of kinds 12 and 14, and a cast of members
// with memberships, competition data, start permissions and class rows (one with a local short
// member number). Helpers open the entries set through the menus and drive frm_Daten.
#pragma once

#include "common/AreaTest.h"

#include <QString>
#include <QStringList>

#include <vector>

class QAction;
class QTreeWidgetItem;

namespace competitions {
class frm_daten;
class frm_wk_ergmldg;
} // namespace competitions

namespace ctest {

// The cast of the competition data (competition year 2024).
inline const QString kSchmid = QStringLiteral("KQ0000000101");  // M 1985, class 30, 1.10 and 2.10
inline const QString kWeber = QStringLiteral("KQ0000000102");   // M 1982, class 30, 1.10
inline const QString kFischer = QStringLiteral("KQ0000000103"); // M 1979, class 30, 1.10
inline const QString kNovak = QStringLiteral("KQ0000000104");   // M 1988, CZ, no start flags, 1.10
inline const QString kDupont = QStringLiteral("KQ0000000105");  // M 1980, F, a_start_ak, 1.10
inline const QString kMaier = QStringLiteral("KQ0000000106");   // W 1990, class 31, 1.10
inline const QString kKlein = QStringLiteral("KQ0000000107");   // M 2011 (13), class 10, 1.10 3.1 1.11
inline const QString kRoth = QStringLiteral("KQ0000000108");  // M 1970, disabled, 9000M and 4000B, werttyp 22
inline const QString kPfeil = QStringLiteral("KQ0000000109"); // W 1980, bow 6.10, 3100W and 5001B
inline const QString kLokal = QStringLiteral("4711");         // W 1995, local number, class 31, 1.10
inline const QString kGast = QStringLiteral("KQ0000000110");  // M 1975, home club 1235, no permission

struct Startrecht {
    QString dz;
    QString venr = QStringLiteral("1234");
    int werttyp = 0;
};
struct Klassenzeile {
    QString akprim;
    bool hauptak = true;
    bool wahlak = true;
};
// A member as the competition entries read it.
struct Schuetze {
    QString mkqnr;
    QString fname;
    QString vname;
    QString geboren; // ISO date; empty: none
    QString geschlecht = QStringLiteral("M");
    QString nation = QStringLiteral("D");
    // The membership in the area's club, and whether it is the home club; a home club elsewhere
    // adds a membership of 1235 marked as home club.
    bool mitglied = true;
    bool stve = true;
    bool stammAnderswo = false;
    bool mitglwk = true; // a competition-data row
    bool startber = true;
    bool behindert = false;
    bool klassenent = false;
    bool a_start_ak = false;
    bool a_start_be = false;
    bool soerl = false;
    bool soerlkk = false;
    std::vector<Startrecht> dz;
    std::vector<Klassenzeile> ak;
};

class WkTest : public vtest::AreaTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void addSchuetze(const Schuetze& s);
    // The cast above.
    static std::vector<Schuetze> cast();

    // The set opened through "Datenbank" > "Export" > "Meldungen zum Wettkampf"; nullptr when
    // it did not open.
    competitions::frm_wk_ergmldg* openFromMenu();
    competitions::frm_wk_ergmldg* set() const;
    competitions::frm_daten* daten() const;
    // An entry of the current menu bar (popup name, 1-based number with separators) / of the
    // current toolbar (button object name), triggered with its deferred action run.
    void menuEntry(const QString& popup, int number);
    void toolbarButton(const QString& name);
    QString currentToolbar();
    QStringList menuPads();

    // frm_Daten's choices.
    void chooseDz(const QString& code);
    void chooseKlasse(const QString& akprim);
    void chooseAnzeige(int id); // 1 "nur passende Klasse", 2 "alle Klassen"
    void pick(const QString& mkqnr);
    QStringList memberList() const; // "name|geboren|sex|mkqnr"
    void typeResult(int result);
    void takeOver();
    // pick, result, take over.
    void enter(const QString& mkqnr, int result = 280);

    // The entries tree.
    QStringList treeKeys() const;
    QStringList treeTexts() const;
    std::vector<int> treePictures() const;
    QTreeWidgetItem* node(const QString& mldgid) const;
    void clickNode(const QString& mldgid);
    // Entry rows as "field|field|..." for the named fields, in the order made.
    QStringList entries(const QString& fields);
};

} // namespace ctest
