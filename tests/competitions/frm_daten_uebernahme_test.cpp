// Taking members over into the entries through frm_Daten: the refusals, the checks recorded on
// the entry (start right, foreigners, weapons-law ages, "Rundenwettkampf"), the class, level and
// receiving unit, the evaluation row, and how the entry then shows in the tree and its details.
#include "competitions/frm_daten.h"
#include "competitions/frm_wk_ergmldg.h"
#include "competitions/texts.h"
#include "competitions/wk_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace ctest {
namespace {

namespace text = competitions::text;

// Runs a table of members through the take-over in frm_daten and checks what each one leaves
// behind. A first loop builds a member per case and stores it; only then is the form opened, and a
// second loop picks each member, types a result and takes it over. The two loops are tied together
// by position: the index finds the member number, sets the result and gives the first name. One
// form serves all cases, so the discipline and the round-competition box are set anew each time. A
// refused case ends early, after checking that neither table received a row.
class FrmDatenUebernahmeTest : public WkTest {};

// The cases are filled in by position, so a new field belongs at the end with a default, as
// warning has; anywhere else it would shift the values of every case.
struct Case {
    const char* name;
    const char* born; // ISO date, empty: none
    const char* sex;
    // Runs last on a member already filled with defaults, so it states only what differs and may
    // replace any of them.
    std::function<void(Schuetze&)> tweak;
    const char* dz;
    bool rw;
    const char* refusal; // empty: the entry is made
    // chk1|chk2|chk3|chk4|valid|ak_mldg|dzak_wa_e|ebene
    const char* entry;
    // Number kept in the tree node beside its icon: 1 for an entry that may be passed on, 2 for
    // one held back, 3 for one that is valid in spite of a failed check. Refused cases carry 0,
    // which is not compared.
    int picture;
    const char* info;
    const char* warning = ""; // lb_check_mitgl on the pick
};

// Start right for the area's own club 1234. The code matters for foreigners and disabled members
// in the cases below; 0 is the plain right.
Startrecht hier(const char* dz, int werttyp = 0) {
    return {QString::fromLatin1(dz), QStringLiteral("1234"), werttyp};
}

const QString kMoeglich = text::kMeldungMoeglich;
const QString kNicht = text::kMeldungNichtMoeglich;

TEST_F(FrmDatenUebernahmeTest, TakeOverRecordsEachCheckOnTheEntry) {
    // In the expected entries a failed age check (chk4) also clears the start right (chk3), even
    // where the member holds the right for that discipline. The message then names the weapons law
    // alone.
    const std::vector<Case> cases{
        {"German with everything", "1985-03-01", "M", [](Schuetze& s) { s.dz = {hier("1.10")}; }, "1.10",
         false, "", "0|0|1|1|1|30|3000M|4", 1, "Meldung möglich."},
        {"not the home club, no permission", "1985-03-01", "M",
         [](Schuetze& s) {
             s.dz.clear();
             s.stve = false;
             s.stammAnderswo = true;
         },
         "1.10", false, "", "0|0|0|1|0|30|3000M|4", 2,
         "Meldung nicht möglich!\n- keine Startberechtigung für Disziplin."},
        {"permission of another club", "1985-03-01", "M",
         [](Schuetze& s) {
             // The right exists for the discipline but belongs to club 1235, so it does not count
             // for 1234.
             s.dz = {{"1.10", "1235", 0}};
         },
         "1.10", false, "", "0|0|0|1|0|30|3000M|4", 2,
         "Meldung nicht möglich!\n- keine Startberechtigung für Disziplin."},
        {"no general start right, home club here", "1985-03-01", "M", [](Schuetze& s) { s.startber = false; },
         "1.10", false, "", "0|0|1|1|1|30|3000M|4", 1, "Meldung möglich."},
        {"no general start right, disabled", "1985-03-01", "M",
         [](Schuetze& s) {
             // Differs from the case before only in the disability, and that is enough to lose the
             // start right.
             s.startber = false;
             s.behindert = true;
         },
         "1.10", false, "", "0|0|0|1|0|30|3000M|4", 2,
         "Meldung nicht möglich!\n- keine Startberechtigung für Disziplin."},
        {"13 in a discipline no rule lists", "2011-04-01", "M", [](Schuetze& s) { s.dz = {hier("4.1")}; },
         "4.1", false, "", "0|0|0|0|0|10|1000M|4", 2,
         "Meldung nicht möglich!\n- Erlaubnis nach Waffengesetz fehlt bzw. Disziplin nicht erlaubt!"},
        {"14 in any discipline", "2010-04-01", "M", [](Schuetze& s) { s.dz = {hier("4.1")}; }, "4.1", false,
         "", "0|0|1|1|1|10|1000M|4", 1, "Meldung möglich."},
        {"15 unaffected", "2009-04-01", "M", [](Schuetze& s) { s.dz = {hier("4.1")}; }, "4.1", false, "",
         "0|0|1|1|1|21|2100M|4", 1, "Meldung möglich."},
        {"11, rule of kind 12 without permit", "2013-04-01", "M", [](Schuetze& s) { s.dz = {hier("1.10")}; },
         "1.10", false, "", "0|0|1|1|1|10|1000M|4", 1, "Meldung möglich."},
        {"11, rule of kind 12 needing the permit", "2013-04-01", "M",
         [](Schuetze& s) { s.dz = {hier("1.11")}; }, "1.11", false, "", "0|0|0|0|0|10|1000M|4", 2,
         "Meldung nicht möglich!\n- Erlaubnis nach Waffengesetz fehlt bzw. Disziplin nicht erlaubt!"},
        {"11 holding the permit", "2013-04-01", "M",
         [](Schuetze& s) {
             // Same age and discipline as the case before; the permit alone turns the refusal into
             // a valid entry.
             s.dz = {hier("1.11")};
             s.soerl = true;
         },
         "1.11", false, "", "0|0|1|1|1|10|1000M|4", 1, "Meldung möglich."},
        {"12, rule of kind 12 needing the permit", "2012-04-01", "M",
         [](Schuetze& s) { s.dz = {hier("1.11")}; }, "1.11", false, "", "0|0|1|1|1|10|1000M|4", 1,
         "Meldung möglich."},
        {"13, rule of kind 14 needing the permit", "2011-04-01", "M",
         [](Schuetze& s) { s.dz = {hier("3.1")}; }, "3.1", false, "", "0|0|0|0|0|10|1000M|4", 2,
         "Meldung nicht möglich!\n- Erlaubnis nach Waffengesetz fehlt bzw. Disziplin nicht erlaubt!"},
        {"13 holding the small-bore permit", "2011-04-01", "M",
         [](Schuetze& s) {
             s.dz = {hier("3.1")};
             s.soerlkk = true;
         },
         "3.1", false, "", "0|0|1|1|1|10|1000M|4", 1, "Meldung möglich."},
        {"11 with only a rule of kind 14", "2013-04-01", "M",
         [](Schuetze& s) {
             // The small-bore permit helps at 13 but not at 11: no rule for the younger age exists
             // in 3.1, so there is nothing for the permit to satisfy.
             s.dz = {hier("3.1")};
             s.soerlkk = true;
         },
         "3.1", false, "", "0|0|0|0|0|10|1000M|4", 2,
         "Meldung nicht möglich!\n- Erlaubnis nach Waffengesetz fehlt bzw. Disziplin nicht erlaubt!"},
        {"no birth date", "", "M",
         [](Schuetze& s) {
             s.dz = {hier("1.10")};
             s.behindert = true;
         },
         "1.10", false, "", "0|0|0|0|0|30|3000M|4", 2,
         "Meldung nicht möglich!\n- Erlaubnis nach Waffengesetz fehlt bzw. Disziplin nicht erlaubt!"},
        {"foreigner without start flags", "1988-01-20", "M",
         [](Schuetze& s) {
             // Start right and age both pass here; the missing foreigner flags alone hold the
             // entry back, and the pick already warns of it.
             s.nation = "CZ";
             s.dz = {hier("1.10")};
         },
         "1.10", false, "", "0|0|1|1|0|30|3000M|4", 2,
         "Meldung nicht möglich!\n- Ausländer ohne Startberechtigung.", "Nicht Startberechtigter Ausländer!"},
        {"young foreigner with special code 1, refused by age", "2013-04-01", "M",
         [](Schuetze& s) {
             // Code 1 sets chk2, and that keeps the entry valid although start right and age have
             // both failed. This is the one case with picture 3.
             s.nation = "CZ";
             s.dz = {hier("1.11", 1)};
         },
         "1.11", false, "", "0|1|0|0|1|10|1000M|4", 3,
         "Meldung möglich.\n- Erlaubnis nach Waffengesetz fehlt bzw. Disziplin nicht erlaubt!"},
        {"foreigner out of competition", "1980-11-11", "M",
         [](Schuetze& s) {
             s.nation = "F";
             s.a_start_ak = true;
             s.dz = {hier("1.10")};
         },
         "1.10", false, "", "1|0|1|1|1|30|3000M|4", 1,
         "Meldung möglich.\n- Ausländer mit AK Startberechtigung."},
        {"foreigner with full start right", "1980-11-11", "W",
         [](Schuetze& s) {
             // The class has to be given as well, because the default set below is a men's class.
             s.nation = "A";
             s.a_start_be = true;
             s.dz = {hier("1.10")};
             s.ak = {{"3100W"}};
         },
         "1.10", false, "", "0|1|1|1|1|31|3100W|4", 1, "Meldung möglich."},
        {"round competition: foreigner with special code 2", "1988-01-20", "M",
         [](Schuetze& s) {
             // Code 2 makes the entry valid in the round competition while both foreigner checks
             // stay 0. The details still show the refusal text, since it follows those checks and
             // not mldg_valid.
             s.nation = "CZ";
             s.dz = {hier("1.10", 2)};
         },
         "1.10", true, "", "0|0|1|1|1|30|3000M|9", 1,
         "Meldung nicht möglich!\n- Ausländer ohne Startberechtigung."},
        {"round competition grants the start right", "1985-03-01", "M",
         [](Schuetze& s) {
             s.stve = false;
             s.stammAnderswo = true;
         },
         "1.10", true, "", "0|0|1|1|1|30|3000M|9", 1, "Meldung möglich."},
        {"round competition keeps the age step", "2011-04-01", "M", [](Schuetze& s) { s.startber = false; },
         "4.1", true, "", "0|0|0|0|0|10|1000M|9", 2,
         "Meldung nicht möglich!\n- Erlaubnis nach Waffengesetz fehlt bzw. Disziplin nicht erlaubt!"},
        {"disabled, ranked in the normal class", "1970-05-05", "M",
         [](Schuetze& s) {
             // Code 22 moves the entry from the listed 9000M to 4000B. The next case has the same
             // member with code 12 and stays in 9000M, so the code alone decides.
             s.behindert = true;
             s.dz = {hier("1.10", 22)};
             s.ak = {{"9000M", true, true}, {"4000B", false, false}};
         },
         "1.10", false, "", "0|0|1|1|1|40|4000B|4", 1, "Meldung möglich."},
        {"disabled with a code below 20 keeps the class", "1970-05-05", "M",
         [](Schuetze& s) {
             s.behindert = true;
             s.dz = {hier("1.10", 12)};
             s.ak = {{"9000M", true, true}, {"4000B", false, false}};
         },
         "1.10", false, "", "0|0|1|1|1|90|9000M|4", 1, "Meldung möglich."},
        {"no home club", "1985-03-01", "M", [](Schuetze& s) { s.stve = false; }, "1.10", false,
         "Stammverein konnte nicht gefunden werden.", "", 0, ""},
        {"no membership in the area's club", "1985-03-01", "M",
         [](Schuetze& s) {
             // A home club elsewhere is supplied so that the refusal for a missing home club does
             // not come first and hide this one.
             s.mitglied = false;
             s.stammAnderswo = true;
         },
         "1.10", false, "Mitgliedschaft konnte nicht gefunden werden.", "", 0, ""},
    };
    int n = 0;
    std::vector<QString> numbers;
    for (const Case& c : cases) {
        Schuetze s;
        // Five digits with leading zeros keep each number at twelve characters, the first being
        // KQ9000000001.
        s.mkqnr = QStringLiteral("KQ90000%1").arg(++n, 5, 10, QLatin1Char('0'));
        s.fname = QStringLiteral("Fall");
        s.vname = QString::number(n);
        s.geboren = QString::fromLatin1(c.born);
        s.geschlecht = QString::fromLatin1(c.sex);
        // Age is the difference of the years, whatever the birthday: born in April 2009 counts as
        // 15 in 2024 and gives 2100M. A missing date is treated as 40 so that the member still
        // gets a class.
        const int age = s.geboren.isEmpty() ? 40 : 2024 - s.geboren.left(4).toInt();
        s.ak = {{age <= 14 ? "1000M" : age <= 20 ? "2100M" : "3000M"}};
        s.dz = {hier("1.10")};
        // Comes after the defaults and before storing; earlier, the class and start right set
        // above would overwrite it.
        c.tweak(s);
        addSchuetze(s);
        numbers.push_back(s.mkqnr);
    }
    ASSERT_NE(openFromMenu(), nullptr);
    competitions::frm_daten* form = daten();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString dz = QString::fromLatin1(c.dz);
        chooseDz(dz);
        // The box keeps its state from the previous case and a click toggles it, so it is clicked
        // only when the state differs.
        if (form->optRW->isChecked() != c.rw)
            form->optRW->click();
        pick(numbers[i]);
        EXPECT_EQ(form->lb_check_mitgl->text(), QString::fromUtf8(c.warning));
        ASSERT_TRUE(form->cmdMove->isEnabled()) << form->lb_ak_info->text().toStdString();
        // A different result per case, 270 plus the index, shows that the row read back belongs to
        // this take-over.
        typeResult(int(270 + i));
        if (*c.refusal)
            dialogs.expectMessage(QString::fromUtf8(c.refusal), "Hinweis").withIcon(ui::Icon::Information);
        takeOver();
        dialogs.verifyAllConsumed();
        const QString id = numbers[i] + dz;
        if (*c.refusal) {
            EXPECT_EQ(count("SELECT count(*) FROM area.wkmeldg WHERE mkqnr = ?", {numbers[i]}), 0);
            EXPECT_EQ(count("SELECT count(*) FROM area.wkausw WHERE mkqnr = ?", {numbers[i]}), 0);
            continue;
        }
        EXPECT_EQ(
            rows("SELECT mldg_chk1, mldg_chk2, mldg_chk3, mldg_chk4, mldg_valid, ak_mldg, dzak_wa_e, ebene "
                 "FROM area.wkmeldg WHERE mldgid = ?",
                 {id}),
            QStringList{QString::fromLatin1(c.entry)});
        const QString ak = QString::fromLatin1(c.entry).section(u'|', 5, 5);
        // The entry's wkstand is expected to repeat the member's nation, so it is read from the
        // member row instead of being listed per case.
        const QString nation = value("SELECT nation FROM area.mitgl WHERE mkqnr = ?", {numbers[i]}).toText();
        // Discipline and class are joined without a separator, 1.10 and 30 giving 1.1030. The
        // result appears twice, as entry and as total, and the team columns start at 0.
        EXPECT_EQ(
            rows("SELECT mldg_ve, mldg_ab_ve, st_venr, mldg_wkj, mldg_dat, dz_mldg, dzak_mldg, erge_mldg, "
                 "ergs_mldg, ergm_mldg, man_nr, man_mldg, man_chk, wkstand, fname, vname FROM area.wkmeldg "
                 "WHERE mldgid = ?",
                 {id}),
            QStringList{QStringLiteral("0111|1234|1234|2024|2024-06-14|%1|%2|%3|%3|0|0|0|0|%4|Fall|%5")
                            .arg(dz, dz + ak, QString::number(270 + i), nation, QString::number(i + 1))});
        // The key adds the class to the entry id, and the result is stored times 10000, so 270
        // becomes 2700000. The team class stays empty until a team is formed.
        EXPECT_EQ(
            rows(
                "SELECT auswid, mkqnr, venr, wkjahr, dz, ak, dzak_e, dzak_m, man_nr, ergebnis_e, ergebnis_m, "
                "platz_e, platz_m FROM area.wkausw WHERE mkqnr = ?",
                {numbers[i]}),
            QStringList{QStringLiteral("%1|%2|1234|2024|%3|%4|%5||0|%6|0|0|0")
                            .arg(id + ak, numbers[i], dz, ak, dz + ak, QString::number((270 + i) * 10000))});
        // The tree shows the entry with its picture; a click shows why.
        QTreeWidgetItem* item = node(id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->data(0, Qt::UserRole + 1).toInt(), c.picture);
        EXPECT_FALSE(item->icon(0).pixmap(16).isNull());
        clickNode(id);
        EXPECT_EQ(form->txt_info_mitgl->toPlainText(), QString::fromUtf8(c.info));
        const bool foreignerWithout = QString::fromUtf8(c.info).contains(text::kAuslaenderOhne);
        // The whole group is locked by the foreigner text, even for the round-competition case
        // whose entry is valid.
        EXPECT_EQ(form->co_mitgl->isEnabled(), !foreignerWithout);
        // Asks for the box's own state inside the group; isEnabled() would be false for those
        // foreigners merely because the group is locked. It depends on chk3 and chk4 both being 1,
        // not on mldg_valid.
        EXPECT_EQ(form->opt_melden->isEnabledTo(form->co_mitgl),
                  QString::fromLatin1(c.entry).section(u'|', 2, 3) == "1|1");
        // Follows mldg_valid alone, so the young foreigner's box is ticked although it cannot be
        // changed.
        EXPECT_EQ(form->opt_melden->isChecked(), QString::fromLatin1(c.entry).section(u'|', 4, 4) == "1");
        EXPECT_EQ(form->txt_platz->text(), "0");
    }
}

} // namespace
} // namespace ctest
