// A member leaves: the save raises the leaving report (49) and ends his membership in the club;
// the leaving is undone again. Another leaves for good: once his leaving is reported, he is deleted
// with every row that hangs on him, his records kept in his folder of the archive.
#include "roads/member_editor.h"
#include "roads/readers.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

namespace {

const QString kMitglied = QStringLiteral("Mitglied");

// The same day is needed in three forms: for 5 March 2024, "05032024" as typed into the form,
// "2024-03-05" as stored and "05.03.2024" in the report's note.
QString today(const char* format) {
    return QDate::currentDate().toString(QString::fromLatin1(format));
}

// The member leaves today: the date typed on his page, the save question answered Yes.
void leave(road::Road& road, QWidget* editor) {
    // The ASSERT macros need a function returning void, and a failure here ends leave() only, not
    // the step that called it.
    ASSERT_TRUE(
        road::memberPage(road, {QStringLiteral("Einzelansicht"), QStringLiteral("Adresse, pers. Daten")}));
    road.type(editor, QStringLiteral("txtAustritt"), today("ddMMyyyy"));
    // Both messages answer the one click on cmdSave, so they are queued before it: first the save
    // question, then the notice of the report.
    road.dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"),
                               ui::Answer::Yes);
    road.dialogs.expectMessage(
        QStringLiteral("Verbandsmeldung mit dem Meldegrund\n\n> Löschung (KA 49) <\n\nerstellt."), kMitglied);
    road.click(editor, QStringLiteral("cmdSave"));
    road.dialogs.verifyAllConsumed();
}

// The result is put unquoted into later queries as a number, so the member must exist. The names
// stand between single quotes in the SQL and must not contain one themselves.
QString mid(road::Road& road, const char* vname, const char* fname) {
    return road.areaValue(QStringLiteral("SELECT mid FROM mitgl WHERE vname = '%1' AND fname = '%2'")
                              .arg(QString::fromUtf8(vname), QString::fromUtf8(fname)));
}

} // namespace

ROAD_STEP(70, "a member leaves and comes back, another is deleted") {
    // The memo carries notes between steps. Without "club" the checks on the membership rows in
    // mitglve are skipped, and the rest of the step runs all the same.
    const bool club = road.memo.count(QStringLiteral("club")) > 0;
    QWidget* editor = road::openMemberEditor(road);
    ASSERT_NE(editor, nullptr);

    // Rudi Roth leaves: his new member's report is overridden by the leaving report.
    const QString rudi = mid(road, "Rudi", "Roth");
    // leave() types into whichever member the editor shows, so the right one has to be found
    // first.
    ASSERT_TRUE(road::findMember(road, editor, QStringLiteral("Roth"), QStringLiteral("Rudi")));
    leave(road, editor);
    // Columns are joined by "|", rows come in the order of mldg. The earlier report 41 now has
    // status 9, no longer in force, while the new report 49 has 0, still open.
    EXPECT_EQ(
        road.area(QStringLiteral("SELECT grund_kz, status FROM mldg WHERE mid = %1 ORDER BY mldg").arg(rudi)),
        (QStringList{QStringLiteral("41|9"), QStringLiteral("49|0")}));
    EXPECT_EQ(road.areaValue(QStringLiteral("SELECT austritt FROM mitgl WHERE mid = %1").arg(rudi)),
              today("yyyy-MM-dd"));
    if (club) {
        // mitglve knows the member by mkqnr, not by mid, hence the join. The comparison is with a
        // list of one entry, so a second membership row would fail it too.
        EXPECT_EQ(
            road.area(QStringLiteral("SELECT v.status, v.ausdat FROM mitglve v JOIN mitgl m ON m.mkqnr = "
                                     "v.mkqnr WHERE m.mid = %1")
                          .arg(rudi)),
            QStringList{QStringLiteral("L|") + today("yyyy-MM-dd")});
    }

    // ... and comes back: "<" beside the leaving date.
    road.dialogs
        .expectMessage(QStringLiteral("Austritt zurücksetzen?"), QStringLiteral("Frage"), ui::Answer::Yes)
        .withButtons(ui::Buttons::YesNo);
    road.dialogs.expectMessage(
        QStringLiteral("Autrittsdatum zurückgesetzt\nVerbandsmeldung...\n- Austritt (KA 49) "
                       "aufgehoben"),
        QStringLiteral("Hinweis"));
    road.click(editor, QStringLiteral("cmdResetAustritt"));
    road.dialogs.verifyAllConsumed();
    // coalesce turns a NULL into an empty string, so a cleared date passes in either form.
    EXPECT_EQ(
        road.areaValue(QStringLiteral("SELECT coalesce(austritt, '') FROM mitgl WHERE mid = %1").arg(rudi)),
        QString());
    // The leaving report isn't deleted by the reset: its row stays, goes from status 0 to 9 and
    // gets a note with the day.
    EXPECT_EQ(road.area(QStringLiteral(
                            "SELECT grund_kz, status, vermerk FROM mldg WHERE mid = %1 AND grund_kz = 49")
                            .arg(rudi)),
              QStringList{QStringLiteral("49|9|zurückgesetzt am ") + today("dd.MM.yyyy")});
    if (club) {
        // The membership is back from "L" to "A"; nothing follows the "|" because the leaving date
        // is empty.
        EXPECT_EQ(
            road.area(QStringLiteral("SELECT v.status, v.ausdat FROM mitglve v JOIN mitgl m ON m.mkqnr = "
                                     "v.mkqnr WHERE m.mid = %1")
                          .arg(rudi)),
            QStringList{QStringLiteral("A|")});
    }

    // Emil Eder leaves for good; his leaving report is marked as reported on his report page.
    const QString emil = mid(road, "Emil", "Eder");
    // Read now, because the member row that links mid to mkqnr is gone after the deletion, and the
    // tables checked by mkqnr could no longer be searched for him.
    const QString emilKq = road.areaValue(QStringLiteral("SELECT mkqnr FROM mitgl WHERE mid = %1").arg(emil));
    ASSERT_TRUE(road::findMember(road, editor, QStringLiteral("Eder"), QStringLiteral("Emil")));
    leave(road, editor);
    ASSERT_TRUE(road::memberPage(road, {QStringLiteral("Verbandsmeldung")}));
    auto* reports = road.child<QTableView>(editor, QStringLiteral("grdMldg"));
    ASSERT_NE(reports, nullptr);
    // The row is found by its text rather than by a fixed row or column; -1 means not found. The
    // cells seen are collected so that a failure can print the whole table.
    int leaving = -1;
    QStringList shown;
    for (int r = 0; r < reports->model()->rowCount(); ++r)
        for (int c = 0; c < reports->model()->columnCount(); ++c) {
            const QString cell = reports->model()->index(r, c).data().toString();
            shown << cell;
            if (cell.startsWith(QStringLiteral("Löschung")))
                leaving = r;
        }
    ASSERT_GE(leaving, 0) << shown.join(u'|').toStdString();
    // The report has to be the current row before cmdEdit is clicked, since the form that opens is
    // expected to edit it.
    reports->setCurrentIndex(reports->model()->index(leaving, 0));
    // The button is looked for on the current tab page only, so that one of the same name on
    // another page can't be taken instead.
    road.click(road.child<QTabWidget>(editor, QStringLiteral("pgf"))->currentWidget(),
               QStringLiteral("cmdEdit"));
    QWidget* report = road.form(QStringLiteral("frm_edit_mitgl_mldg"));
    ASSERT_NE(report, nullptr);
    road::choose(road, road.child<QComboBox>(report, QStringLiteral("cboStatus")),
                 QStringLiteral("gemeldet"));
    road.dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"),
                               ui::Answer::Yes);
    road.dialogs.expectMessage(QStringLiteral("Änderung gespeichert."), QStringLiteral("Speichern"));
    road.click(report, QStringLiteral("cmdSave"));
    road.click(report, QStringLiteral("cmdClose"));
    // "gemeldet" in the combo box is stored as 1, so the report has gone from open (0) to
    // reported.
    EXPECT_EQ(
        road.areaValue(QStringLiteral("SELECT status FROM mldg WHERE mid = %1 AND grund_kz = 49").arg(emil)),
        QStringLiteral("1"));

    // Emil is still the member in the editor, so cmdDelete applies to him. The question and the
    // closing notice are queued in the order they come.
    road.dialogs
        .expectMessage(QStringLiteral("Datensatz löschen?"), QStringLiteral("Löschen"), ui::Answer::Yes)
        .withButtons(ui::Buttons::YesNo);
    road.dialogs.expectMessage(QStringLiteral("Datensatz und alle Entsprechnungen gelöscht."),
                               QStringLiteral("Hinweis"));
    road.click(editor, QStringLiteral("cmdDelete"));
    road.dialogs.verifyAllConsumed();
    road.click(editor, QStringLiteral("Command3"));

    // Nothing of Emil is left but his archive: his member row read back from its XML file.
    for (const char* table : {"mitgl", "mldg", "mitglbu"})
        EXPECT_EQ(
            road.areaValue(
                QStringLiteral("SELECT count(*) FROM %1 WHERE mid = %2").arg(QLatin1String(table), emil)),
            QStringLiteral("0"))
            << table;
    // These tables hang on mkqnr, a text value that needs quotes in the query, so they are checked
    // apart from those keyed by mid.
    for (const char* table : {"mitglve", "mitglwk", "mitglak"})
        EXPECT_EQ(road.areaValue(QStringLiteral("SELECT count(*) FROM %1 WHERE mkqnr = '%2'")
                                     .arg(QLatin1String(table), emilKq)),
                  QStringLiteral("0"))
            << table;
    // One fewer than the 30 before: Emil is gone, while Rudi, whose leaving was undone, still
    // counts.
    EXPECT_EQ(road.areaValue(QStringLiteral("SELECT count(*) FROM mitgl")), QStringLiteral("29"));
    const QDir archive(road.dataFolder() + QStringLiteral("/Archiv/Eder_Emil_9_10_1993"));
    // Checked before the file is opened, so that a failure prints the folder's path.
    ASSERT_TRUE(archive.exists(QStringLiteral("mitgl.xml"))) << archive.path().toStdString();
    QFile xml(archive.filePath(QStringLiteral("mitgl.xml")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(xml.readAll());
    // The file is searched as plain text, not parsed: his name and his street must both be in it.
    EXPECT_TRUE(text.contains(QStringLiteral("Eder")) && text.contains(QStringLiteral("Feldweg 6")));
}
