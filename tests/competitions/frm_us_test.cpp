// The signature settings: opened by name with exactly two parameters, `urk.ini` read with its
// "0,0" and "leer" rules and whole values, the margins a typed name sets, the margin checks per
// group at their bounds, the saved file, a failing write and the picture dialog.
#include "common/AppTest.h"
#include "common/ProgramWiring.h"
#include "common/TypeText.h"
#include "competitions/frm_us.h"
#include "competitions/texts.h"
#include "forms/field_guard.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace ctest {
namespace {

using competitions::frm_us;
namespace text = competitions::text;

// Drives the signature settings form through its real widgets and compares what it shows and
// writes with `urk.ini` in a per-test data folder. A test usually puts the file in place first,
// then calls open(), since the form gets its folder on creation. Fields are reached by group
// number, 1 to 3, and ini key, and expected messages are queued in `dialogs` before the action
// that raises them. The fixture owns the form, so pointers from f() die with form.reset().
class FrmUsTest : public vtest::AppTest {
protected:
    void SetUp() override {
        vtest::AppTest::SetUp();
        data = homeFile("Daten4711");
        // writeIni() opens a file inside this folder, and QFile does not create missing
        // directories.
        ASSERT_TRUE(QDir().mkpath(data));
    }
    void TearDown() override {
        // The form goes first, while what the base fixture set up still exists.
        form.reset();
        vtest::AppTest::TearDown();
    }
    void writeIni(const QByteArray& content) {
        QFile f(QDir(data).filePath("urk.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Opened without text mode, so the CRLF endings are part of what is checked. The terminator of
    // the last line would yield one empty entry, which is dropped; blank lines between sections
    // stay as "". A missing file gives "no file", so a comparison fails readably.
    QStringList iniLines() {
        QFile f(QDir(data).filePath("urk.ini"));
        if (!f.open(QIODevice::ReadOnly))
            return {"no file"};
        QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n");
        if (lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // May return null, so callers assert on it before touching a field. The window has to be
    // active because the margin tests depend on real focus changes.
    frm_us* open() {
        form.reset(frm_us::create({home(), data}));
        if (form) {
            form->show();
            QApplication::setActiveWindow(form.get());
            EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        }
        return form.get();
    }
    QLineEdit* f(int group, const char* key) { return form->field(group, key); }
    // The texts of a group's fields in key order.
    QStringList group(int g) {
        // Key order is BEZ, OSM, SPL, OSMUZ, SPLUZ, OBEN, UNTEN, LINKS, RECHTS, so mid(5) of the
        // result is the four margins.
        QStringList out;
        for (const char* key : frm_us::keys())
            out << f(g, key)->text();
        return out;
    }
    // Leaves the field as a user would, with Tab. The short wait runs the event loop, so anything
    // queued by the focus change is done before the caller looks at the focus.
    void leave(QLineEdit* box) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Tab);
        QTest::qWait(20);
    }
    void save() { form->findChild<QPushButton*>("cmdSave")->click(); }

    QString data;
    std::unique_ptr<frm_us> form;
};

TEST_F(FrmUsTest, OpensByNameOnlyWithTwoParameters) {
    vtest::wireProgram();
    auto& forms = ui::FormRegistry::instance();
    // None, one and three parameters: each count other than two is refused.
    for (const QVariantList& args : {QVariantList{}, QVariantList{home()}, QVariantList{home(), data, "x"}})
        EXPECT_FALSE(forms.doformreturnvalue("frm_us", args).has_value()) << args.size();
    QString seen;
    // Queued beforehand because the call below blocks while the form is modal; the timer fires
    // inside that loop, notes title and path, and closes the form.
    QTimer::singleShot(0, [&] {
        if (auto* us = qobject_cast<frm_us*>(QApplication::activeModalWidget())) {
            seen = us->windowTitle() + "|" + us->_datapath;
            us->findChild<QPushButton*>("cmdExit")->click();
        }
    });
    // The blanks around both parameters are trimmed: `_datapath` is expected without them.
    EXPECT_TRUE(forms.doformreturnvalue("frm_us", {" " + home() + " ", " " + data + " "}).has_value());
    EXPECT_EQ(seen, "Unterschriften verwalten|" + data);
}

TEST_F(FrmUsTest, ReadsTheFileWithItsDefaultsWholeValuesAndEmptySigners) {
    ASSERT_NE(open(), nullptr);
    for (int g = 1; g <= 3; ++g)
        EXPECT_EQ(group(g), (QStringList{"", "", "", "", "", "0,0", "0,0", "0,0", "0,0"})) << "no file";
    form.reset();

    // 132 characters in total, which must come back uncut.
    const QByteArray longPath = "/bilder/" + QByteArray(120, 'a') + ".bmp";
    // A stored "0,0" is read as the default margin: 12,5 top, 1,0 bottom, 2,5 at the sides. A
    // missing key stays at 0,0, as LINKS in group 1 does. "Leer" in either case gives an empty
    // signer, and a decimal point is shown as a comma.
    writeIni(
        "[Urkunde1]\r\nBEZ=Vereinsmeister\r\nOSM=" + longPath +
        "\r\nSPL=/bilder/spl.bmp\r\nOSMUZ=Leer\r\nSPLUZ=Hans Huber\r\nOBEN=0,0\r\nUNTEN=2.5\r\nRECHTS=3,0\r\n"
        "[Urkunde2]\r\nOSMUZ=leer\r\nOBEN=10,5\r\nUNTEN= 0,0 \r\nLINKS=0\r\nRECHTS=0,0\r\n");
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(group(1), (QStringList{"Vereinsmeister", QString::fromLatin1(longPath), "/bilder/spl.bmp", "",
                                     "Hans Huber", "12,5", "2,5", "0,0", "3,0"}));
    // " 0,0 " with blanks still counts as "0,0" and becomes 1,0, while a plain "0" does not and is
    // only formatted to 0,0.
    EXPECT_EQ(group(2), (QStringList{"", "", "", "", "", "10,5", "1,0", "0,0", "2,5"}));
    EXPECT_EQ(group(3), (QStringList{"", "", "", "", "", "0,0", "0,0", "0,0", "0,0"}));
}

TEST_F(FrmUsTest, ATypedNameSetsTheDefaultMarginsWhileTheTopOneIsZero) {
    // Group 2 starts with a top margin of 3,0, so typing a name leaves all its margins alone, even
    // the sides that are still 0,0. Group 1 starts at zero and gets all four defaults.
    writeIni("[Urkunde2]\r\nOBEN=3,0\r\nUNTEN=3,0\r\n");
    ASSERT_NE(open(), nullptr);
    vtest::typeText(f(1, "BEZ"), "V");
    vtest::typeText(f(2, "BEZ"), "V");
    EXPECT_EQ(group(1).mid(5), (QStringList{"12,5", "1,0", "2,5", "2,5"}));
    EXPECT_EQ(group(2).mid(5), (QStringList{"3,0", "3,0", "0,0", "0,0"}));
    EXPECT_EQ(group(3).mid(5), (QStringList{"0,0", "0,0", "0,0", "0,0"}));
}

// Each check at its bound: the print height at least 16.2 cm (12.5 cm when group 1's bottom
// field is left), the width at least 12.0 cm. A refusal keeps the focus in the field.
TEST_F(FrmUsTest, MarginChecksPerGroupAtTheirBounds) {
    struct Case {
        int group;
        const char* left; // the field that is left
        const char* top;
        const char* bottom;
        const char* l;
        const char* r;
        const QString* refusal; // nullptr: passes
    };
    // The bounds follow from a 29.7 by 21.0 cm page. Margins 12,5 and 4,7 leave 12.5 cm, enough
    // when group 1's bottom field is left but refused on leaving its top field, which needs 16.2.
    // Margins 12,5 and 1,0 leave exactly 16.2. Sides of 4,5 each leave 12.0; 4,6 and 4,5 leave
    // 11.9 and are refused.
    const Case cases[] = {
        {1, "UNTEN", "12,5", "4,7", "2,5", "2,5", nullptr},
        {1, "UNTEN", "12,5", "4,8", "2,5", "2,5", &text::kHoehe125},
        {1, "OBEN", "12,5", "4,7", "2,5", "2,5", &text::kHoehe162},
        {1, "OBEN", "12,5", "1,0", "2,5", "2,5", nullptr},
        {1, "OBEN", "12,6", "1.0", "2,5", "2,5", &text::kHoehe162},
        {2, "UNTEN", "12,5", "1,1", "2,5", "2,5", &text::kHoehe162},
        {2, "UNTEN", "12,5", "1,0", "2,5", "2,5", nullptr},
        {3, "OBEN", "12.6", "1,0", "2,5", "2,5", &text::kHoehe162},
        {3, "UNTEN", "12,5", "1,0", "2,5", "2,5", nullptr},
        {1, "LINKS", "12,5", "1,0", "4,5", "4,5", nullptr},
        {2, "LINKS", "12,5", "1,0", "4,6", "4,5", &text::kBreite120},
        {3, "RECHTS", "12,5", "1,0", "4,5", "4,6", &text::kBreite120},
        {3, "RECHTS", "12,5", "1,0", "4,5", "4,5", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + " " + c.left + " " + c.top + "/" + c.bottom + " " + c.l + "/" +
                     c.r);
        ASSERT_NE(open(), nullptr);
        // All four margins are in place before the field is left, so the check sees the complete
        // set of the case.
        f(c.group, "OBEN")->setText(QString::fromLatin1(c.top));
        f(c.group, "UNTEN")->setText(QString::fromLatin1(c.bottom));
        f(c.group, "LINKS")->setText(QString::fromLatin1(c.l));
        f(c.group, "RECHTS")->setText(QString::fromLatin1(c.r));
        if (c.refusal)
            dialogs.expectMessage(*c.refusal, text::kHinweis).withIcon(ui::Icon::Information);
        QLineEdit* box = f(c.group, c.left);
        leave(box);
        dialogs.verifyAllConsumed();
        // Compared both ways: a refusal must hold the focus, and a passing value must let it go.
        EXPECT_EQ(QApplication::focusWidget() == box, c.refusal != nullptr);
        form.reset();
    }
}

TEST_F(FrmUsTest, SavesTheKeysInOrderAndClearsWhatTheUserCleared) {
    // Group 2 alone exists beforehand, which shows how saving treats a section already there: it
    // keeps its place at the top, and the new sections follow in group order.
    writeIni("[Urkunde2]\r\nBEZ=Alt\r\nOSM=/alt/sm.bmp\r\n");
    ASSERT_NE(open(), nullptr);
    f(1, "BEZ")->setText(" Vereinsmeister ");
    f(1, "OSM")->setText("/bilder/sm.bmp");
    f(1, "SPL")->setText("/bilder/spl.bmp");
    f(1, "OSMUZ")->setText("Hans Huber");
    f(1, "OBEN")->setText("12,5");
    f(1, "UNTEN")->setText("1");
    f(1, "LINKS")->setText("2.5");
    f(1, "RECHTS")->setText("2,5");
    // BEZ was in the file, so clearing it must write "BEZ=" rather than leave "Alt" standing.
    // Empty names and pictures that had no line get none, as in group 3, whereas empty signers are
    // written as "leer".
    f(2, "BEZ")->clear();
    dialogs.expectMessage(text::kGespeichert, text::kHinweis).withIcon(ui::Icon::Information);
    save();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(iniLines(), (QStringList{"[Urkunde2]",
                                       "BEZ=",
                                       "OSM=/alt/sm.bmp",
                                       "OSMUZ=leer",
                                       "SPLUZ=leer",
                                       "OBEN=0,0",
                                       "UNTEN=0,0",
                                       "LINKS=0,0",
                                       "RECHTS=0,0",
                                       "",
                                       "[Urkunde1]",
                                       "BEZ=Vereinsmeister",
                                       "OSM=/bilder/sm.bmp",
                                       "SPL=/bilder/spl.bmp",
                                       "OSMUZ=Hans Huber",
                                       "SPLUZ=leer",
                                       "OBEN=12,5",
                                       "UNTEN=1,0",
                                       "LINKS=2,5",
                                       "RECHTS=2,5",
                                       "",
                                       "[Urkunde3]",
                                       "OSMUZ=leer",
                                       "SPLUZ=leer",
                                       "OBEN=0,0",
                                       "UNTEN=0,0",
                                       "LINKS=0,0",
                                       "RECHTS=0,0"}));
    form.reset();
    ASSERT_NE(open(), nullptr);
    // Zero margins do not survive a round trip: group 2 was saved with "0,0" and comes back with
    // the defaults.
    EXPECT_EQ(group(2), (QStringList{"", "/alt/sm.bmp", "", "", "", "12,5", "1,0", "2,5", "2,5"}));
}

TEST_F(FrmUsTest, AFailedWriteSaysSoAndKeepsTheInput) {
    // A plain file where a parent folder is needed, so nothing can be created below it. `data` has
    // to change before open(), which hands the path to the form.
    QFile blocker(homeFile("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    data = homeFile("blocker/Daten");
    // Opening still succeeds, since an absent `urk.ini` just gives empty fields; only saving
    // fails.
    ASSERT_NE(open(), nullptr);
    f(1, "BEZ")->setText("Vereinsmeister");
    dialogs.expectMessage(text::kNichtGespeichert, text::kHinweis).withIcon(ui::Icon::Information);
    save();
    dialogs.verifyAllConsumed();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(f(1, "BEZ")->text(), "Vereinsmeister");
}

TEST_F(FrmUsTest, PictureDialogSetsThePathAndCancelKeepsIt) {
    ASSERT_NE(open(), nullptr);
    // The digit at the end of the button name is the group, so this one fills OSM of group 2.
    auto* pick = form->findChild<QPushButton*>("cmd_osm2");
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->toolTip(), "Unterschrift Schützenmeister");
    // The chosen path arrives with blanks around it and must be stored trimmed.
    dialogs.expectOpenFile(text::kOeffnen, QString(" /bilder/sm.bmp "));
    pick->click();
    EXPECT_EQ(f(2, "OSM")->text(), "/bilder/sm.bmp");
    // std::nullopt plays the cancelled dialog, which must be offered the path now in the field and
    // leave it unchanged.
    dialogs.expectOpenFile(text::kOeffnen, std::nullopt).withText("/bilder/sm.bmp");
    pick->click();
    EXPECT_EQ(f(2, "OSM")->text(), "/bilder/sm.bmp");
    EXPECT_EQ(form->findChild<QPushButton*>("cmd_spl3")->toolTip(), "Unterschrift Sportleiter");
}

} // namespace
} // namespace ctest
