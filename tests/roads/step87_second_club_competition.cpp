// The second club's club championship, in its area filled from the association's package (whose
// memberships carry the home-club mark): "Datenbank" > "Export" > "Meldungen zum Wettkampf", the
// men of the air rifle class entered with their results, three of them formed into a team,
// "Drucken" > "Auswerten" giving the places, "Exp. Mldg." writing the entries file, "Exp. Erg." the
// result spreadsheet, and "Drucken" > "Urkunde" the certificates of the first three places on the
// road's PDF printer. Each is read back; then the club's own area is opened again.
#include "roads/member_editor.h"
#include "roads/readers.h"
#include "roads/road.h"

#include "app/app.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

const QString kHinweis = QStringLiteral("Hinweis");

// An entry as the secretary makes it: the member (package number i: "Schütz<i>, Jörg<i>") and
// his result.
struct Start {
    int nr;
    int result;
    QString mkqnr() const { return QStringLiteral("KQ1%1").arg(nr, 9, 10, QLatin1Char('0')); }
    QString fname() const { return QStringLiteral("Schütz%1").arg(nr); }
    QString vname() const { return QStringLiteral("Jörg%1").arg(nr); }
};

// The competition: six men, the first three of them the team.
const std::vector<Start> kStarts = {{1, 281}, {3, 295}, {5, 288}, {7, 270}, {9, 292}, {11, 276}};
const int kTeamResult = 281 + 295 + 288;

// The starts best first: the places the evaluation must give.
std::vector<Start> ranked() {
    std::vector<Start> out = kStarts;
    std::sort(out.begin(), out.end(), [](const Start& a, const Start& b) { return a.result > b.result; });
    return out;
}

bool inTeam(const Start& s) {
    return s.nr <= 5;
}

// The entries: the members of the class listed, six taken over with their results.
void enter(road::Road& road) {
    QWidget* form = road.form(QStringLiteral("frm_Daten"));
    ASSERT_NE(form, nullptr);
    road::choose(road, road.child<QComboBox>(form, QStringLiteral("lst_dz")),
                 QStringLiteral("1.10  Luftgewehr"));
    auto* klasse = road.child<QComboBox>(form, QStringLiteral("lst_AK"));
    ASSERT_NE(klasse, nullptr);
    ASSERT_GE(klasse->findData(QStringLiteral("1000M")), 0);
    road::choose(road, klasse, klasse->itemText(klasse->findData(QStringLiteral("1000M"))));
    road.click(form, QStringLiteral("opt_Mitgl1"));
    road.settle();
    auto* list = road.child<QTreeWidget>(form, QStringLiteral("lst_mitgl"));
    ASSERT_NE(list, nullptr);
    QSet<QString> listed;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        listed << list->topLevelItem(i)->text(0);
    const QStringList men = road.area(QStringLiteral(
        "SELECT trim(fname) || ', ' || trim(vname) FROM mitgl WHERE mkqnr IN (SELECT mkqnr FROM mitglak "
        "WHERE akprim = '1000M' AND wahlak)"));
    EXPECT_EQ(men.size(), 20);
    EXPECT_EQ(listed, QSet<QString>(men.begin(), men.end()));
    EXPECT_EQ(list->topLevelItemCount(), men.size());

    for (const Start& s : kStarts)
        road::takeOver(road, form, s.fname() + QStringLiteral(", ") + s.vname(), s.result);
    QStringList expected;
    for (const Start& s : kStarts)
        expected << QStringList{s.mkqnr(), s.fname(), "1.10", "10", "1000M", QString::number(s.result),
                                "1",       "4711",    "4711"}
                        .join(u'|');
    EXPECT_EQ(road.area(QStringLiteral("SELECT mkqnr, fname, dz_mldg, ak_mldg, dzak_wa_e, erge_mldg, "
                                       "mldg_valid, st_venr, mldg_ab_ve FROM wkmeldg ORDER BY rowid")),
              expected);
    EXPECT_EQ(road.areaValue(QStringLiteral("SELECT count(*) FROM wkausw w JOIN wkmeldg m ON w.auswid = "
                                            "rtrim(m.mldgid) || m.ak_mldg AND w.ergebnis_e = m.erge_mldg * "
                                            "10000 AND w.venr = '4711'")),
              QString::number(kStarts.size()));
    // A member entered twice for the discipline: refused with its reason, nothing added.
    road.dialogs.expectMessage(QStringLiteral("Schützen für Disziplin bereits erfasst."), kHinweis);
    road::takeOver(road, form, kStarts.front().fname() + QStringLiteral(", ") + kStarts.front().vname(), 299);
    road.dialogs.verifyAllConsumed();
    EXPECT_EQ(road.areaValue(QStringLiteral("SELECT count(*) FROM wkmeldg")),
              QString::number(kStarts.size()));
    auto* tree = road.child<QTreeWidget>(form, QStringLiteral("lst_mldg"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->topLevelItemCount(), int(kStarts.size()));
}

// "Mannschaft": the first three entries moved into team 1 and saved; "Meldungen" goes back.
void formTeam(road::Road& road) {
    ASSERT_TRUE(road.toolbar(QStringLiteral("Mannschaft")));
    QWidget* form = road.form(QStringLiteral("frm_mann"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    road::choose(road, road.child<QComboBox>(form, QStringLiteral("lst_dz")),
                 QStringLiteral("1.10  Luftgewehr"));
    auto* available = road.child<QTreeWidget>(form, QStringLiteral("lst_mldg"));
    ASSERT_NE(available, nullptr);
    EXPECT_EQ(available->topLevelItemCount(), int(kStarts.size()));
    for (const Start& s : kStarts)
        if (inTeam(s)) {
            ASSERT_TRUE(road::pick(road, available, s.fname()));
            road.click(form, QStringLiteral("cmdMoveTo"));
        }
    road.type(form, QStringLiteral("txt_mannnr"), QStringLiteral("1"));
    road.click(form, QStringLiteral("cmdSave"));
    QStringList expected;
    for (const Start& s : kStarts)
        expected << (inTeam(s) ? QStringLiteral("1|%1|1|1.1010").arg(kTeamResult)
                               : QStringLiteral("0|0|0|NULL"));
    EXPECT_EQ(road.area(QStringLiteral("SELECT man_nr, ergm_mldg, man_chk, coalesce(dzak_st_m, 'NULL') FROM "
                                       "wkmeldg ORDER BY rowid")),
              expected);
    auto* teams = road.child<QTreeWidget>(form, QStringLiteral("lst_mann_kpl"));
    ASSERT_NE(teams, nullptr);
    ASSERT_EQ(teams->topLevelItemCount(), 1);
    EXPECT_EQ(teams->topLevelItem(0)->text(0), QStringLiteral("1 - Luftgewehr (Erg: %1)").arg(kTeamResult));
    ASSERT_TRUE(road.toolbar(QStringLiteral("Meldungen")));
    EXPECT_FALSE(form->isVisible());
}

// "Drucken" > "Auswerten": the places of the entries and of the team.
void evaluate(road::Road& road) {
    ASSERT_TRUE(road.toolbar(QStringLiteral("Drucken")));
    QWidget* print = road.form(QStringLiteral("frm_print"));
    ASSERT_NE(print, nullptr);
    road.dialogs.expectMessage(QStringLiteral("Platzberechnung ausgeführt"), kHinweis);
    road.click(print, QStringLiteral("Command1"));
    road.dialogs.verifyAllConsumed();
    QStringList expected;
    const std::vector<Start> order = ranked();
    for (size_t place = 0; place < order.size(); ++place)
        expected
            << QStringLiteral("%1|%2|%3").arg(order[place].mkqnr()).arg(place + 1).arg(inTeam(order[place]));
    EXPECT_EQ(road.area(QStringLiteral("SELECT mkqnr, platz_e, platz_m FROM wkausw ORDER BY platz_e")),
              expected);
}

// An export form of the entries toolbar: shown by its button with the default file in the area's
// folder as its target, its choices made by `choose`, then its "Ausführen" writing the file with
// its message, and the form closed.
struct Export {
    const char* button;
    const char* form;
    QString file;
    const char* run;
    const char* message;
    const char* close;
};
void runExport(road::Road& road, const Export& e, const std::function<void(QWidget*)>& choose = {}) {
    ASSERT_TRUE(road.toolbar(QString::fromUtf8(e.button)));
    QWidget* form = road.form(QString::fromUtf8(e.form));
    ASSERT_NE(form, nullptr);
    auto* target = road.child<QLineEdit>(form, QStringLiteral("txt_save_as"));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->text(), e.file);
    if (choose) {
        ASSERT_NO_FATAL_FAILURE(choose(form));
    }
    road.dialogs.expectMessage(QString::fromUtf8(e.message), kHinweis);
    road.click(form, QString::fromUtf8(e.run));
    road.dialogs.verifyAllConsumed();
    road.click(form, QString::fromUtf8(e.close));
    EXPECT_FALSE(form->isVisible());
}

// "Exp. Mldg.": the entries file in the area's folder WK, read back.
void exportEntries(road::Road& road) {
    const QString file = road.dataFolder() + QStringLiteral("/WK/MELDG4711.TXT");
    ASSERT_NO_FATAL_FAILURE(runExport(
        road, {"Exp. Mldg.", "frm_copy_mdax", file, "cmdDo", "Meldungen exportiert.", "cmd_exit1"}));

    const QStringList lines = road::readers::csvRows(file, u',');
    ASSERT_FALSE(lines.isEmpty());
    const QStringList header = lines.first().split(u'|');
    EXPECT_EQ(header,
              road.area(QStringLiteral("SELECT lower(name) FROM pragma_table_info('wkmeldg') ORDER BY cid")));
    ASSERT_EQ(header.size(), 52);
    // One row per valid entry, in the order made.
    const QStringList valid =
        road.area(QStringLiteral("SELECT mkqnr FROM wkmeldg WHERE mldg_valid = 1 ORDER BY rowid"));
    ASSERT_EQ(lines.size() - 1, valid.size());
    ASSERT_EQ(valid.size(), qsizetype(kStarts.size()));
    for (qsizetype row = 1; row < lines.size(); ++row) {
        const QStringList cells = lines[row].split(u'|');
        ASSERT_EQ(cells.size(), header.size()) << lines[row].toStdString();
        auto cell = [&](const char* column) { return cells.value(header.indexOf(QLatin1String(column))); };
        const Start& s = kStarts[size_t(row - 1)];
        SCOPED_TRACE(s.fname().toStdString());
        EXPECT_EQ(cell("mkqnr"), valid[row - 1]);
        EXPECT_EQ(cell("fname"), s.fname());
        EXPECT_EQ(cell("erge_mldg"), QString::number(s.result));
        EXPECT_EQ(cell("dzak_mldg"), QStringLiteral("1.1010"));
        EXPECT_EQ(cell("mldg_wkj"), QString::number(road.app().nwkjahr));
        // The reported team goes with its members.
        EXPECT_EQ(cell("man_mldg"), inTeam(s) ? QStringLiteral("T") : QStringLiteral("F"));
        EXPECT_EQ(cell("man_nr"), inTeam(s) ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(cell("ergm_mldg"), inTeam(s) ? QString::number(kTeamResult) : QStringLiteral("0"));
        // Changed in the copy only: the checks and marks of this area are not passed on.
        for (const char* flag : {"mldg_valid", "mldg_chk1", "mldg_chk2", "mldg_chk3", "mldg_chk4"})
            EXPECT_EQ(cell(flag), QStringLiteral("F")) << flag;
        EXPECT_EQ(cell("wkbid"), QString());
        EXPECT_EQ(cell("wkstand"), QString());
    }
    // The area keeps its own values.
    EXPECT_EQ(
        road.areaValue(QStringLiteral("SELECT count(*) FROM wkmeldg WHERE mldg_valid = 1 AND mldg_chk3 = 1 "
                                      "AND wkstand = 'D'")),
        QString::number(kStarts.size()));
    EXPECT_EQ(road.areaValue(QStringLiteral("SELECT count(DISTINCT wkbid) FROM wkmeldg WHERE man_nr = 1 AND "
                                            "wkbid <> ''")),
              QStringLiteral("1"));
}

// "Exp. Erg.": "Ergebnis" moved to the top of the field list, five more fields chosen, the
// spreadsheet written and read back.
void exportResults(road::Road& road) {
    const QString file = road.dataFolder() + QStringLiteral("/EXP/ERGEBNISSE.XLS");
    auto chooseFields = [&road](QWidget* form) {
        auto* fields = road.child<QListWidget>(form, QStringLiteral("List1"));
        ASSERT_NE(fields, nullptr);
        ASSERT_TRUE(road::pick(road, fields, QStringLiteral("Ergebnis")));
        while (fields->currentRow() > 0) {
            const int before = fields->currentRow();
            QTest::keyClick(fields, Qt::Key_Up, Qt::ControlModifier);
            ASSERT_EQ(fields->currentRow(), before - 1);
        }
        for (const char* field : {"Name", "Vorname", "Klasse (KZ)", "Disziplin (KZ)", "Mannschaft"})
            ASSERT_TRUE(road::pick(road, fields, QString::fromUtf8(field)));
    };
    ASSERT_NO_FATAL_FAILURE(runExport(
        road, {"Exp. Erg.", "frmExportErgebnisse", file, "Command2", "Ergebnisse exportiert.", "Command1"},
        chooseFields));

    // The result decides the order: lowest first.
    QStringList expected{QStringLiteral("# Tabelle1"),
                         QStringLiteral("Ergebnis|Nachname|Vorname|Klasse|Disziplin|Mannschaft")};
    std::vector<Start> order = ranked();
    std::reverse(order.begin(), order.end());
    for (const Start& s : order)
        expected
            << QStringLiteral("%1|%2|%3|10|1.10|%4").arg(s.result).arg(s.fname(), s.vname()).arg(inTeam(s));
    EXPECT_EQ(road::readers::xlsRows(file), expected);
}

// "Drucken" > "Urkunde": the single certificates of every class up to place 3 on the road's PDF
// printer, one page each, best first.
void printCertificates(road::Road& road) {
    QWidget* print = road.form(QStringLiteral("frm_print"));
    ASSERT_NE(print, nullptr);
    road.click(print, QStringLiteral("Command3"));
    QWidget* form = road.form(QStringLiteral("frm_urk"));
    ASSERT_NE(form, nullptr);
    road.click(form, QStringLiteral("optEinzel"));
    ASSERT_TRUE(
        road::pick(road, road.child<QTreeWidget>(form, QStringLiteral("lstDZ")), QStringLiteral("1.10")));
    ASSERT_TRUE(
        road::pick(road, road.child<QTreeWidget>(form, QStringLiteral("lstAK")), QStringLiteral("999")));
    auto* bis = road.child<QSpinBox>(form, QStringLiteral("txt_bis_platz"));
    ASSERT_NE(bis, nullptr);
    road.type(bis->findChild<QLineEdit*>(), QStringLiteral("3"));
    EXPECT_EQ(bis->value(), 3);

    ASSERT_TRUE(road.printThroughPreview(form, QStringLiteral("cmdPrint")))
        << "no preview of the certificates";
    road.click(form, QStringLiteral("cmd_exit"));

    const std::vector<Start> order = ranked();
    ASSERT_EQ(road::readers::pdfPages(road.printed()), 3);
    const QStringList pages = road::readers::pdfText(road.printed()).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    const QString year = QString::number(road.app().nwkjahr);
    for (int place = 1; place <= 3; ++place) {
        const QString page = pages[place - 1];
        const Start& s = order[size_t(place - 1)];
        SCOPED_TRACE(page.toStdString());
        EXPECT_TRUE(page.contains(s.vname() + u' ' + s.fname()));
        EXPECT_TRUE(page.contains(QStringLiteral("%1. Platz").arg(place)));
        EXPECT_TRUE(page.contains(QStringLiteral("SG Nordstern")));
        EXPECT_TRUE(page.contains(QStringLiteral("Vereinsmeisterschaft ") + year));
        EXPECT_TRUE(page.contains(QStringLiteral("Luftgewehr")));
        for (size_t other = 0; other < order.size(); ++other) {
            if (other == size_t(place - 1))
                continue;
            const QRegularExpression name(QStringLiteral("\\b%1\\b").arg(order[other].fname()));
            EXPECT_FALSE(page.contains(name)) << order[other].fname().toStdString();
        }
    }
}

} // namespace

ROAD_STEP(87, "the second club's championship: entries, team, places, both exports, certificates") {
    road.activateArea(4711, QStringLiteral("SG Nord"));
    road.dialogs.verifyAllConsumed();
    ASSERT_EQ(road.app().venr, QStringLiteral("4711"));

    ASSERT_TRUE(road.menu(
        {QStringLiteral("Datenbank"), QStringLiteral("Export"), QStringLiteral("Meldungen zum Wettkampf")}));
    road.settle();
    ASSERT_NO_FATAL_FAILURE(enter(road));
    ASSERT_NO_FATAL_FAILURE(formTeam(road));
    ASSERT_NO_FATAL_FAILURE(evaluate(road));
    ASSERT_NO_FATAL_FAILURE(exportEntries(road));
    ASSERT_NO_FATAL_FAILURE(exportResults(road));
    ASSERT_NO_FATAL_FAILURE(printCertificates(road));
    if (QWidget* print = road.form(QStringLiteral("frm_print")))
        road.click(print, QStringLiteral("cmd_exit1"));
    ASSERT_TRUE(road.toolbar(QStringLiteral("Schließen")));
    road.settle();
    EXPECT_EQ(road.form(QStringLiteral("frm_Daten")), nullptr);

    // Back to the club's own area, with its login.
    road.activateArea(9999, QStringLiteral("SV Tell Holzhausen"), QStringLiteral("Kassiererin"),
                      QStringLiteral("Schützen1"));
    EXPECT_EQ(road.app().venr, QStringLiteral("1234"));
}
