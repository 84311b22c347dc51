// The certificates: the opening with its six values and the main window's caption, the kind's
// class and discipline lists, curUrk for kinds × disciplines (three- and four-character codes,
// "Alle") × classes × "Bis Platz" with tied places, team members with their team's class, the
// messages of "Drucken", the geometry of both working copies for two signature groups against
// values worked out by hand, missing pictures, and one certificate printed to PDF and read back.
#include "app/app.h"
#include "app/mainwindow.h"
#include "common/ProgramWiring.h"
#include "competitions/ergebnis_fixture.h"
#include "competitions/frm_urk.h"
#include "competitions/pdf_text.h"
#include "competitions/texts.h"
#include "competitions/texts_export.h"
#include "competitions/urk_layout.h"
#include "engine/Cursor.h"
#include "engine/DataSession.h"
#include "engine/Money.h"
#include "forms/pdf_output.h"
#include "forms/report_direct.h"
#include "report/CursorSource.h"
#include "ui/FormRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace ctest {
namespace {

namespace text = competitions::text;
using competitions::frm_urk;
using engine::Value;

// Six placed members and one without a place, in four disciplines. Places are written directly
// into the evaluation rows, so these tests do not depend on the ranking. Adam and Brandl share
// place 1, and Conrad follows on 3.
class UrkTest : public ErgebnisTest {
protected:
    void SetUp() override {
        ErgebnisTest::SetUp();
        // 1.1 is a three-character code that is also the beginning of 1.10 and 1.11; the choice by
        // discipline is tested on this overlap.
        sql("INSERT INTO area.dz (dz, dzbez, dzeh) VALUES ('1.1', 'Luftgewehr Dreistellung', 'Ringe'), "
            "('1.11', 'Luftgewehr Auflage', 'Ringe')");
        sql("UPDATE area.dz SET dzeh = 'Ringe'");
        dataFolder = QFileInfo(app().aktdb).absolutePath();
        a = member(10, "Adam", "Anna");
        b = member(11, "Brandl", "Berta");
        c = member(12, "Conrad", "Carl");
        d = member(13, "Dorn", "Doris");
        e = member(14, "Ebert", "Emil");
        f = member(15, "Fuchs", "Frieda");
        g = member(16, "Graf", "Gustl");
        add({a, "1.10", "3000M", 290});
        add({b, "1.10", "3000M", 290});
        add({c, "1.10", "3000M", 280});
        add({d, "1.11", "3100W", 270});
        add({e, "1.1", "3000M", 260});
        add({f, "6.10", "5001B", 250});
        // Graf has a result but gets no place below, so no single certificate may appear for him,
        // whatever the limit.
        add({g, "1.10", "3000M", 100});
        place(a, "1.10", 1, 290);
        place(b, "1.10", 1, 290);
        place(c, "1.10", 3, 280);
        place(d, "1.11", 1, 270);
        place(e, "1.1", 1, 260);
        place(f, "6.10", 1, 250);
    }
    void TearDown() override {
        // The hook may refer to a local variable of the finished test, so it is removed before
        // anything else is taken down.
        forms::setDirectPreviewHook({});
        ErgebnisTest::TearDown();
    }
    void place(const QString& mkqnr, const QString& dz, int platz, int ergebnis) {
        // Units are ten-thousandths: 290 becomes 2904000, that is 290.4. The rows must show "
        // 290", which proves that the decimals are left out. The cast comes before the
        // multiplication to keep it in 64 bits.
        sql("UPDATE area.wkausw SET platz_e = ?, ergebnis_e = ? WHERE mkqnr = ? AND dz = ?",
            {platz, engine::Money::fromUnits(qint64(ergebnis) * 10000 + 4000), mkqnr, dz});
    }
    QVariantList args() {
        return {app().cprogdir, dataFolder, "SG Nord", "2024", "Vereinsmeisterschaft", "MV"};
    }
    // Goes through the registry as the program does. The result is null if the form refuses its
    // arguments, so callers check it first.
    frm_urk* open() { return qobject_cast<frm_urk*>(ui::FormRegistry::instance().doform("frm_urk", args())); }
    static QStringList entries(const QTreeWidget* list) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1);
        return out;
    }
    // Selects every listed code and makes the last match in list order the current entry, whatever
    // the order of codes. For 999 and 31 that is 31, because "Alle" stands at the top.
    static void select(QTreeWidget* list, const QStringList& codes) {
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (codes.contains(list->topLevelItem(i)->text(0))) {
                list->topLevelItem(i)->setSelected(true);
                // NoUpdate moves the current entry alone; the default would also alter the
                // selection just made.
                list->setCurrentItem(list->topLevelItem(i), 0, QItemSelectionModel::NoUpdate);
            }
    }
    // Reads the certificate rows from the program's own session, one string per row. A missing
    // cursor and an empty one both give an empty list. The column names are split at the commas,
    // so they must not contain blanks.
    QStringList curUrk(const QString& columns) {
        engine::Cursor* cur = app().datasession().cursor("curUrk");
        QStringList out;
        if (!cur || cur->rowCount() == 0)
            return out;
        const QStringList names = columns.split(',');
        for (bool ok = cur->goTop().ok(); ok && !cur->eof(); ok = cur->skip().ok()) {
            QStringList cells;
            for (const QString& n : names)
                cells << cur->value(n).toText();
            out << cells.join('|');
        }
        return out;
    }
    QString dataFolder;
    QString a, b, c, d, e, f, g;
};

// Opening twice shows that the addition to the caption does not pile up, and the two rounds leave
// by different ways, the button and the window's close.
TEST_F(UrkTest, OpensOnlyWithSixValuesAndGivesTheCaptionBackEachTime) {
    QWidget* screen = app().window();
    const QString before = screen->windowTitle();
    // One value short: no form is made, and the main window's caption must not have been touched
    // on the way.
    EXPECT_EQ(ui::FormRegistry::instance().doform("frm_urk", args().mid(0, 5)), nullptr);
    EXPECT_EQ(screen->windowTitle(), before);
    for (int round = 0; round < 2; ++round) {
        frm_urk* form = open();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isModal());
        EXPECT_EQ(form->windowTitle(), "Urkunden drucken");
        EXPECT_EQ(screen->windowTitle(), before.trimmed() + " - Urkunden drucken");
        EXPECT_EQ(form->txt_bis_platz->value(), 3);
        EXPECT_EQ(form->lst_sort->currentText(), "Standard (DZ-AK- Platz)");
        EXPECT_EQ(form->lst_sort->currentData().toString(), "1");
        EXPECT_EQ(form->art(), competitions::EINZEL);
        // Without urk.ini the group list holds "<Bearbeiten>" alone, none chosen.
        ASSERT_EQ(form->lst_us->count(), 1);
        EXPECT_EQ(form->lst_us->itemText(0), "<Bearbeiten>");
        EXPECT_EQ(form->lst_us->currentIndex(), -1);
        if (round == 0)
            form->cmd_exit->click();
        else
            form->close();
        // Lets work queued by the closing run before the caption is read.
        QApplication::processEvents();
        EXPECT_EQ(screen->windowTitle(), before);
    }
}

TEST_F(UrkTest, ListsOfEachKind) {
    frm_urk* form = open();
    ASSERT_NE(form, nullptr);
    // Only classes that occur among placed rows of this kind are listed. Code 30 stands there
    // twice because it has two names; 50 is missing because it belongs to the bow kind.
    EXPECT_EQ(entries(form->lstAK),
              (QStringList{"999|Alle", "30|Damenklasse", "30|Klasse 30", "31|Klasse 31"}));
    EXPECT_EQ(entries(form->lstDZ), (QStringList{"999|Alle", "1.1|Luftgewehr Dreistellung", "1.10|Luftgewehr",
                                                 "1.11|Luftgewehr Auflage"}));
    form->opgUrkunde->button(competitions::EINZELBOGEN)->click();
    EXPECT_EQ(entries(form->lstAK), (QStringList{"999|Alle", "50|Klasse 50"}));
    EXPECT_EQ(entries(form->lstDZ), (QStringList{"999|Alle", "6.10|Recurvebogen"}));
    // No team is placed: both team kinds list "Alle" alone, and printing finds nothing.
    form->opgUrkunde->button(competitions::MANNSCHAFT)->click();
    EXPECT_EQ(entries(form->lstAK), QStringList{"999|Alle"});
    EXPECT_EQ(entries(form->lstDZ), QStringList{"999|Alle"});
    select(form->lstDZ, {"999"});
    select(form->lstAK, {"999"});
    dialogs.expectMessage(text::kKeineDaten, "HInweis").withIcon(ui::Icon::Information);
    EXPECT_FALSE(form->print());
    dialogs.verifyAllConsumed();
    form->close();
}

TEST_F(UrkTest, CertificateRowsForKindDisciplineClassesAndPlace) {
    frm_urk* form = open();
    ASSERT_NE(form, nullptr);
    struct Case {
        int art;
        QString dz;
        QStringList klassen; // the last one is the current entry
        int bis;
        QStringList rows; // fname|platz|dzak_e|altersklasse|ergebnis
    };
    // "Alle" up to place 2 leaves out Conrad, who is third. Code 1.1 takes in 1.10 and 1.11 as
    // well: up to place 1 it gives Adam, Brandl, Dorn and Ebert. Class 30 in 1.11 finds nothing
    // because Dorn is in class 31, and a limit of 0 finds nothing at all.
    const Case cases[] = {
        {1,
         "999",
         {"999"},
         2,
         {"Adam|1|1.1030|Klasse 30| 290", "Brandl|1|1.1030|Klasse 30| 290", "Dorn|1|1.1131|Klasse 31| 270",
          "Ebert|1|1.130|Klasse 30| 260"}},
        {1,
         "1.10",
         {"999"},
         3,
         {"Adam|1|1.1030|Klasse 30| 290", "Brandl|1|1.1030|Klasse 30| 290",
          "Conrad|3|1.1030|Klasse 30| 280"}},
        {1,
         "1.1",
         {"999"},
         1,
         {"Adam|1|1.1030|Klasse 30| 290", "Brandl|1|1.1030|Klasse 30| 290", "Dorn|1|1.1131|Klasse 31| 270",
          "Ebert|1|1.130|Klasse 30| 260"}},
        {1, "999", {"31"}, 3, {"Dorn|1|1.1131|Klasse 31| 270"}},
        {1, "999", {"999", "31"}, 3, {"Dorn|1|1.1131|Klasse 31| 270"}},
        {1, "1.11", {"30"}, 3, {}},
        {1, "999", {"999"}, 0, {}},
        {3, "999", {"999"}, 3, {"Fuchs|1|6.1050|Klasse 50| 250"}},
        {3, "6.10", {"50"}, 3, {"Fuchs|1|6.1050|Klasse 50| 250"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QString("%1 %2 %3 %4").arg(c.art).arg(c.dz, c.klassen.join(',')).arg(c.bis).toStdString());
        // The kind comes first, since it fills both lists anew and a selection made before it
        // would be lost.
        form->opgUrkunde->button(c.art)->click();
        select(form->lstDZ, {c.dz});
        select(form->lstAK, c.klassen);
        form->txt_bis_platz->setValue(c.bis);
        // The return value says whether there is anything to print, so it must agree with the rows
        // themselves.
        EXPECT_EQ(form->m_create_urk_data_mv(c.art), !c.rows.isEmpty());
        EXPECT_EQ(curUrk("fname,platz,dzak_e,altersklasse,ergebnis"), c.rows);
    }
    // The columns of the single kinds, in order.
    form->opgUrkunde->button(1)->click();
    select(form->lstDZ, {"1.10"});
    select(form->lstAK, {"999"});
    ASSERT_TRUE(form->m_create_urk_data_mv(1));
    engine::Cursor* cur = app().datasession().cursor("curUrk");
    QStringList names;
    for (const engine::FieldDef& fd : cur->layout().fields)
        names << fd.name.toLower();
    // Fixes names and order of the columns, which the report relies on; they are compared in lower
    // case.
    EXPECT_EQ(names, (QStringList{"fname", "vname", "kurzbez1", "kurzbez2", "disziplin", "dzeh",
                                  "altersklasse", "platz", "dzak_e", "ergebnis"}));
    // The two empty club names come out as a single blank each, not as empty text.
    EXPECT_EQ(curUrk("vname,kurzbez1,kurzbez2,disziplin,dzeh").first(), "Anna| | |Luftgewehr|Ringe");
    form->close();
}

TEST_F(UrkTest, TeamMembersCarryTheirTeamsPlaceAndClass) {
    // Adam, Brandl and Conrad form team 1 of class 30 in 1.10, placed second; Conrad's own entry
    // is of class 31. Graf's row has no member row any more, Ebert's club is unknown.
    sql("UPDATE area.wkausw SET dzak_e = '1.1031', ak = '31' WHERE mkqnr = ?", {c});
    // 860 is 290 + 290 + 280. All three rows carry the same team values, while each keeps its own
    // single result and place.
    for (const QString& m : {a, b, c})
        sql("UPDATE area.wkausw SET man_nr = 1, dzak_m = '1.1030', ergebnis_m = ?, platz_m = 2 WHERE mkqnr = "
            "?",
            {engine::Money::fromWhole(860), m});
    // Graf's team of one is placed first, so only his missing member row can keep him out of the
    // result below.
    sql("UPDATE area.wkausw SET man_nr = 2, dzak_m = '1.1030', ergebnis_m = ?, platz_m = 1 WHERE mkqnr = ?",
        {engine::Money::fromWhole(300), g});
    sql("DELETE FROM area.mitgl WHERE mkqnr = ?", {g});
    sql("UPDATE area.wkausw SET venr = '9999' WHERE mkqnr = ?", {e});
    frm_urk* form = open();
    ASSERT_NE(form, nullptr);
    form->opgUrkunde->button(competitions::MANNSCHAFT)->click();
    // The list goes by the team's class: 31, the class of Conrad's own entry, is not offered.
    EXPECT_EQ(entries(form->lstAK), (QStringList{"999|Alle", "30|Damenklasse", "30|Klasse 30"}));
    select(form->lstDZ, {"999"});
    select(form->lstAK, {"999"});
    ASSERT_TRUE(form->m_create_urk_data_mv(competitions::MANNSCHAFT));
    QStringList rows = curUrk("fname,platz,gesamt,man_nr,st_venr,altersklasse,dzak_wa_m,ergebnis");
    // Sorted here because the order of the members is not what this test checks.
    rows.sort();
    // Conrad shows the difference best: place 2 and class 30 from the team, but his own 280 as
    // result, although his entry says place 3 and class 31.
    EXPECT_EQ(rows, (QStringList{"Adam|2| 860|1|1234|Klasse 30|1.1030| 290",
                                 "Brandl|2| 860|1|1234|Klasse 30|1.1030| 290",
                                 "Conrad|2| 860|1|1234|Klasse 30|1.1030| 280"}));
    // The single kind: no certificate for the missing member or the unknown club.
    form->opgUrkunde->button(competitions::EINZEL)->click();
    select(form->lstDZ, {"999"});
    select(form->lstAK, {"999"});
    // A limit above every place given, so that a missing name cannot be put down to its place.
    form->txt_bis_platz->setValue(5);
    ASSERT_TRUE(form->m_create_urk_data_mv(competitions::EINZEL));
    EXPECT_EQ(curUrk("fname"), (QStringList{"Adam", "Brandl", "Conrad", "Dorn"}));
    form->close();
}

// The discipline is asked for before the class, and the rows are looked for only when both are
// chosen. Each step supplies one thing and expects the next message.
TEST_F(UrkTest, DruckenSaysWhatIsMissing) {
    frm_urk* form = open();
    ASSERT_NE(form, nullptr);
    dialogs.expectMessage(text::kKeineDisziplin, "Hinweis").withIcon(ui::Icon::Information);
    form->cmdPrint->click();
    select(form->lstDZ, {"999"});
    dialogs.expectMessage(text::kKeineKlasse, "Hinweis");
    form->cmdPrint->click();
    select(form->lstAK, {"999"});
    // Both choices are made now, and a limit of 0 is what leaves no rows.
    form->txt_bis_platz->setValue(0);
    dialogs.expectMessage(text::kKeineDaten, "HInweis");
    form->cmdPrint->click();
    dialogs.verifyAllConsumed();
    // The report values are set before the rows are looked for, and stay.
    EXPECT_EQ(app().reportvars.value("_Meisterschaft").toString(), "Vereinsmeisterschaft 2024");
    EXPECT_EQ(app().reportvars.value("_Veranstalter").toString(), "SG Nord");

    // With rows: one page per certificate in the preview, made with a fresh working copy.
    int pages = 0;
    // Catches the finished document instead of showing the preview, along with the layout file it
    // was made from.
    forms::setDirectPreviewHook([&](const QString& file, const report::Document& doc) {
        EXPECT_EQ(file, competitions::workingCopyPath(dataFolder, false));
        pages = int(doc.pages.size());
    });
    form->txt_bis_platz->setValue(3);
    EXPECT_TRUE(form->print());
    // Adam, Brandl, Conrad, Dorn and Ebert. Fuchs belongs to the bow kind and Graf has no place.
    EXPECT_EQ(pages, 5);
    EXPECT_TRUE(competitions::workingCopyUsable(dataFolder, false));
    // A working copy that does not load is made afresh.
    QFile broken(competitions::workingCopyPath(dataFolder, false));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("{kaputt");
    // Closed before printing, so that the broken text is really in the file when the form reads
    // it.
    broken.close();
    EXPECT_TRUE(form->print());
    EXPECT_TRUE(competitions::workingCopyUsable(dataFolder, false));
    form->close();
}

// The values a group gives, worked out by hand from its margins (cm → 3937 units per cm).
struct Expected {
    // Kept as text because a decimal comma and a decimal point must both be understood; the sets
    // below mix them.
    QString oben, unten, links, rechts; // as urk.ini holds them
    double header, footer, width, left, rightPicture, rightSigner, shift;
};

// Writes a urk.ini with one signature group, chooses it in the form and compares the patched
// working copies with the master layouts.
class UrkGeometry : public UrkTest {
protected:
    void writeIni(const Expected& x, const QString& osm, const QString& spl) {
        QFile ini(dataFolder + "/urk.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // All values go into one arg() call, so a percent sign in a path is not taken for a
        // further placeholder. The file is closed when ini goes out of scope, before a form reads
        // it.
        ini.write(QStringLiteral(
                      "[Urkunde1]\r\nBEZ=Vorstand\r\nOSM=%1\r\nSPL=%2\r\nOSMUZ=Max Muster\r\nSPLUZ=leer\r\n"
                      "OBEN=%3\r\nUNTEN=%4\r\nLINKS=%5\r\nRECHTS=%6\r\n")
                      .arg(osm, spl, x.oben, x.unten, x.links, x.rechts)
                      .toLatin1());
    }
    QString picture(const char* name) {
        const QString p = dataFolder + "/" + name;
        // QFile::copy does not overwrite; if the file is there already, it stays and its path is
        // still returned.
        QFile::copy(app().cprogdir + "RES/osm.bmp", p);
        return p;
    }
    // Uses EXPECT because ASSERT is not possible in a function with a return value. After a
    // failure the caller gets the layout as it is.
    static report::Layout load(const QString& file) {
        report::Layout l;
        EXPECT_TRUE(l.load(file)) << file.toStdString();
        return l;
    }
};

TEST_F(UrkGeometry, AGroupPatchesBothCopiesAsTheMarginsSay) {
    // For the first set: 12.5 × 3937 = 49212.5; (1 − 1 + 4.02) × 3937 = 15826.74; 16 × 3937 =
    // 62992. Left and right margins add up to 5 cm in both sets, so the width and the right-hand
    // column agree, while the left edge, the band heights and the shift differ.
    const Expected sets[] = {
        {"12,5", "1,0", "2,5", "2,5", 49212.5, 15826.74, 62992, 9842.5, 45392, 49329, 0},
        // 10 × 3937; (1.5 − 1 + 4.02) × 3937 = 17795.24; (21 − 3 − 2) × 3937; 3 × 3937;
        // 82677 − 11811 − 17600 − 2 × 3937 = 45392; + 3937; (12.5 − 10) × 3937.
        {"10.0", "1.5", "3,0", "2.0", 39370, 17795.24, 62992, 11811, 45392, 49329, 9842.5},
    };
    const QString osm = picture("sm.bmp"), spl = picture("spl.bmp");
    for (const Expected& x : sets) {
        SCOPED_TRACE(x.oben.toStdString());
        writeIni(x, osm, spl);
        frm_urk* form = open();
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->lst_us->count(), 1);
        EXPECT_EQ(form->lst_us->itemText(0), "Vorstand");
        form->lst_us->setCurrentIndex(0);
        // setCurrentIndex does not send activated(), which a combo box keeps for a choice by the
        // user, so the signal is sent by hand.
        emit form->lst_us->activated(0);
        // One choice of a group must patch both copies, the single and the team certificate.
        for (bool team : {false, true}) {
            SCOPED_TRACE(team);
            const report::Layout master = load(competitions::masterPath(team));
            report::Layout copy = load(competitions::workingCopyPath(dataFolder, team));
            namespace ObjType = report::ObjType;
            EXPECT_EQ(copy.header()->hpos, x.left);
            EXPECT_DOUBLE_EQ(copy.findFirst(ObjType::Band, 1)->height, x.header);
            EXPECT_DOUBLE_EQ(copy.findFirst(ObjType::Band, 7)->height, x.footer);
            EXPECT_EQ(copy.findFirst(ObjType::Band, 4)->width, x.width);
            const report::Record* lp = copy.findFirst(ObjType::Picture, 0, "OSM");
            const report::Record* rp = copy.findFirst(ObjType::Picture, 0, "SPL");
            const report::Record* ln = copy.findFirst(ObjType::Text, 0, "OSM");
            const report::Record* rn = copy.findFirst(ObjType::Text, 0, "SPL");
            ASSERT_TRUE(lp && rp && ln && rn);
            EXPECT_EQ(lp->picture, osm);
            EXPECT_EQ(rp->picture, spl);
            EXPECT_EQ(rp->hpos, x.rightPicture);
            EXPECT_EQ(rn->hpos, x.rightSigner);
            EXPECT_EQ(ln->expr, "Max Muster");
            // The word "leer" in urk.ini stands for no signer and becomes a blank in the layout.
            EXPECT_EQ(rn->expr, " ");
            // Positions are measured against the master: a top margin of 10 instead of 12.5 moves
            // everything up by 2.5 × 3937 = 9842.5, and 12.5 itself moves nothing.
            EXPECT_DOUBLE_EQ(lp->vpos, master.findFirst(ObjType::Picture, 0, "OSM")->vpos - x.shift);
            EXPECT_DOUBLE_EQ(rn->vpos, master.findFirst(ObjType::Text, 0, "SPL")->vpos - x.shift);
            const auto masterFields = const_cast<report::Layout&>(master).findAll(ObjType::Field, 0);
            const auto fields = copy.findAll(ObjType::Field, 0);
            // The loop below uses one index for both lists, so their sizes have to agree first.
            ASSERT_EQ(fields.size(), masterFields.size());
            for (qsizetype i = 0; i < fields.size(); ++i) {
                EXPECT_EQ(fields[i]->width, x.width);
                EXPECT_DOUBLE_EQ(fields[i]->vpos, masterFields[i]->vpos - x.shift);
            }
        }
        form->close();
    }
}

TEST_F(UrkGeometry, MissingPicturesTouchNothingOrLeaveThePlainCopy) {
    // Only the four margins are used here; the numbers are not compared in this test.
    const Expected x{"10,0", "1,0", "2,5", "2,5", 0, 0, 0, 0, 0, 0, 0};
    const QString osm = picture("sm.bmp");
    writeIni(x, osm, dataFolder + "/fehlt.bmp");
    frm_urk* form = open();
    ASSERT_NE(form, nullptr);
    dialogs.expectMessage("Datei " + dataFolder + "/fehlt.bmp nicht gefunden.", "Hinweis");
    form->lst_us->setCurrentIndex(0);
    emit form->lst_us->activated(0);
    dialogs.verifyAllConsumed();
    // The pictures are checked before any file is written, so neither copy exists after the
    // message.
    EXPECT_FALSE(QFileInfo::exists(competitions::workingCopyPath(dataFolder, false)));
    EXPECT_FALSE(QFileInfo::exists(competitions::workingCopyPath(dataFolder, true)));

    // A missing default picture: its message once per layout, and the plain master copies stay.
    writeIni(x, osm, osm);
    const QString spol = QDir::toNativeSeparators(app().cprogdir + "RES/spol.bmp");
    ASSERT_TRUE(QFile::remove(app().cprogdir + "RES/spol.bmp"));
    dialogs.expectMessage("Datei\n\n" + spol + "\n\nnicht gefunden.", "Hinweis");
    dialogs.expectMessage("Datei\n\n" + spol + "\n\nnicht gefunden.", "Hinweis");
    // The group is still the current one from before; sending the signal again makes the form read
    // the changed urk.ini.
    emit form->lst_us->activated(0);
    dialogs.verifyAllConsumed();
    for (bool team : {false, true}) {
        report::Layout master = load(competitions::masterPath(team));
        report::Layout copy = load(competitions::workingCopyPath(dataFolder, team));
        // Record for record the same as the master. A top margin of 10 would have moved the
        // fields, so equality shows that no part of the group was applied.
        EXPECT_EQ(copy.records(), master.records());
    }
    form->close();
}

TEST_F(UrkTest, OneCertificateToPdfShowsNamePlaceAndSigners) {
    frm_urk* form = open();
    ASSERT_NE(form, nullptr);
    // Dorn is the only one placed in 1.11, which leaves exactly one certificate.
    select(form->lstDZ, {"1.11"});
    select(form->lstAK, {"999"});
    // print() is not used here, so the test takes its steps itself: the working copy, the report
    // values, then the rows.
    ASSERT_TRUE(form->m_create_temp_urkunde());
    app().reportvars.setValue("_Meisterschaft", "Vereinsmeisterschaft 2024");
    app().reportvars.setValue("_Veranstalter", "SG Nord");
    ASSERT_TRUE(form->m_create_urk_data_mv(competitions::EINZEL));
    const QString pdf = dataFolder + "/urkunde.pdf";
    forms::PdfSettings settings = forms::defaultPdfSettings();
    // The report is given to printpdf by name only, and this is the folder with the working
    // copies.
    settings.reportsFolder = dataFolder + "/Temp";
    // Made after the rows, since it reads from the cursor that the call above has filled.
    const report::CursorSource rows(*app().datasession().cursor("curUrk"));
    dialogs.expectMessage("Die Datei " + pdf + " wurde erstellt.", "Create PDF-Dokument");
    ASSERT_TRUE(forms::printpdf(QStringLiteral("_urkunde"), pdf, true, rows, app().reportvars, settings));
    const QString t = pdfText(pdf);
    // No group was chosen, so the two signers are those of the plain layout. The name is expected
    // with the first name in front, although the rows hold it in two columns.
    for (const char* part : {"SG Nord", "URKUNDE", "Vereinsmeisterschaft 2024", "Doris Dorn",
                             "Luftgewehr Auflage", "1. Platz", "Schützenmeister", "Sportleiter"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(part))) << part << "\n" << t.toStdString();
    form->close();
}

} // namespace
} // namespace ctest
