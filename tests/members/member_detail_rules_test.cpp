// What single member detail forms add to the pattern: the league form's discipline list, the
// start-permission form's discipline texts, flags and refused duplicate, the honours form's
// federation, and the report form on the editor's own report rows, opened from page 12.
#include "member_rows_fixture.h"
#include "members/frm_edit_mitgl_dz.h"
#include "members/frm_edit_mitgl_eh.h"
#include "members/frm_edit_mitgl_li.h"
#include "members/frm_edit_mitgl_mldg.h"
#include "members/frm_edit_mitgl_ve.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "ui/FormRegistry.h"

namespace mtest {
namespace {

using engine::Value;

// Checks the dependent lists, copied values and messages that belong to one form alone. A test
// usually adds its own lookup rows by SQL before it opens the form, then works the controls and
// compares list entries, cursor values and stored rows. `ReportFormTest` builds on the same
// fixture but gives the member a second report and opens the form through the editor's page, since
// form and page share one cursor. Messages have to be queued in the order they appear, before the
// click.
const QString kCaption = QStringLiteral("Adler, Anna - Bergweg 1 - 83022 Rosenheim");

// Keeps the order of the box, so comparing the result also checks the sorting.
QStringList entries(QWidget* f, const char* list) {
    QStringList out;
    auto* box = f->findChild<QComboBox*>(QLatin1String(list));
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

class DetailRulesTest : public MemberRowsTest {
protected:
    void SetUp() override {
        MemberRowsTest::SetUp();
        editor = openEditor();
        ASSERT_NE(editor, nullptr);
    }
    members::frm_edit_mitgl* editor = nullptr;
};

TEST_F(DetailRulesTest, ChoosingAnotherLeagueRebuildsTheDisciplinesAndDropsOneOfTheOldLeague) {
    // The second league gets two disciplines of its own, so the two lists have no entry in common.
    sql("INSERT INTO area.li (li, libez) VALUES (2, 'Kreisliga')");
    sql("INSERT INTO area.lidz (lidz, lidzbez, li) VALUES (2, 'Pistole Liga', 2), (3, 'Gewehr Liga', 2)");
    auto* f = formOf<members::frm_edit_mitgl_li>(openForm("frm_edit_mitgl_li", {kAnna, 1, 1, kCaption}));
    ASSERT_NE(f, nullptr);
    engine::Cursor& li = *f->cursor("mitglli");
    EXPECT_EQ(entries(f, "cboLidz"), (QStringList{"Luftgewehr Liga"}));
    EXPECT_EQ(entries(f, "cboVenr"), (QStringList{"1234 - SG Nord "}));
    choose(f, "cboLi", "Kreisliga");
    // The entries stand in the order of their keys 2 and 3; by name "Gewehr Liga" would come
    // first.
    EXPECT_EQ(entries(f, "cboLidz"), (QStringList{"Pistole Liga", "Gewehr Liga"}));
    // The old discipline must leave the row as well as the box, or a save would store a league
    // with a discipline of another one.
    EXPECT_TRUE(li.value("lidz").isNull());
    EXPECT_EQ(f->findChild<QComboBox*>("cboLidz")->currentIndex(), -1);
    choose(f, "cboLidz", "Gewehr Liga");
    // Back to the first league: "Gewehr Liga" is not one of its disciplines.
    choose(f, "cboLi", "Bezirksliga");
    EXPECT_TRUE(li.value("lidz").isNull());
    choose(f, "cboLi", "Kreisliga");
    choose(f, "cboLidz", "Pistole Liga");
    bar(f, "cmdSave"); // direct: no question, no message, no completeness check
    // League 2 and discipline 2 are stored, and the year 2024 stays untouched.
    EXPECT_EQ(rows("SELECT li, lidz, wkjahr FROM area.mitglli WHERE mkqnr = ?", {Value(kAnna)}),
              (QStringList{"2|2|2024"}));
    bar(f, "cmdClose");
    settle();
}

TEST_F(DetailRulesTest, StartPermissionFormListsCodesThroughTheDisciplineTextAndCopiesTheFlags) {
    // The list text puts a point after the first character of the code: '110' reads "1.10" and
    // '1101' reads "1.101". The code "1.10" already in the table reads "1..10", so the text "1.10"
    // means Luftpistole and not the code spelled that way.
    sql("INSERT INTO area.dz (dz, dzbez, dzpass, dzwk) VALUES ('110', 'Luftpistole', 1, 0), "
        "('1101', 'Luftgewehr Auflage', 0, 1)");
    // The club box offers the member's own clubs; this second membership is what brings "1235 - SV
    // Süd " into it.
    sql("INSERT INTO area.mitglve (mkqnr, venr, status) VALUES (?, '1235', 'A')", {Value(kAnna)});
    auto* f = formOf<members::frm_edit_mitgl_dz>(openForm("frm_edit_mitgl_dz", {kAnna, "", kCaption}));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->cursor("mitgldz")->value("dz").toText(), "1.10"); // the member's first start permission
    EXPECT_EQ(entries(f, "cboDz"),
              (QStringList{"1..10 - Luftgewehr", "1.10 - Luftpistole", "1.101 - Luftgewehr Auflage"}));
    EXPECT_EQ(entries(f, "cboVenr"), (QStringList{"1234 - SG Nord ", "1235 - SV Süd "}));
    // The two picks have opposite flags, so swapped flags or one left over from the first pick
    // would be noticed.
    struct Pick {
        const char* entry;
        bool pass, wk;
    } picks[] = {{"1.10 - Luftpistole", true, false}, {"1.101 - Luftgewehr Auflage", false, true}};
    for (const Pick& p : picks) {
        choose(f, "cboDz", QString::fromUtf8(p.entry));
        EXPECT_EQ(f->findChild<QCheckBox*>("chkDzpass")->isChecked(), p.pass) << p.entry;
        EXPECT_EQ(f->findChild<QCheckBox*>("chkDzwk")->isChecked(), p.wk) << p.entry;
        // The box alone could be right while the row is not, so the cursor value is compared too.
        EXPECT_EQ(f->cursor("mitgldz")->value("dzpass").toBool(), p.pass);
    }
    // Takes back both picks, so that closing has nothing to ask.
    bar(f, "cmdUndo");
    EXPECT_FALSE(f->cursor("mitgldz")->hasChanges());
    bar(f, "cmdClose");
    settle();
}

TEST_F(DetailRulesTest, RefusedDuplicateStartPermissionShowsTheStoredRow) {
    // The index rebuild makes club, member and discipline the key of the start permissions.
    sql("CREATE UNIQUE INDEX area.mitgldz_key ON mitgldz (venr, mkqnr, dz)");
    sql("INSERT INTO area.dz (dz, dzbez) VALUES ('110', 'Luftpistole')");
    // Same club, member and discipline as the row added below. The release flag is set to tell
    // this stored row from the new one.
    sql("INSERT INTO area.mitgldz (mkqnr, venr, dz, dzfreigabe) VALUES (?, '1234', '110', 1)",
        {Value(kAnna)});
    auto* f = formOf<members::frm_edit_mitgl_dz>(openForm("frm_edit_mitgl_dz", {kAnna, "1.10", kCaption}));
    ASSERT_NE(f, nullptr);
    bar(f, "cmdAddNew");
    choose(f, "cboVenr", "1234 - SG Nord ");
    choose(f, "cboDz", "1.10 - Luftpistole");
    // The form saves directly, so no question comes first: the refusal is told, then the switch to
    // the stored row.
    dialogs.expectMessage("Index bereits vorhanden.", "Doppelter Index");
    dialogs.expectMessage("Vorhandener Datensatz wird angezeigt.", "Doppelter Index");
    bar(f, "cmdSave");
    engine::Cursor& dz = *f->cursor("mitgldz");
    EXPECT_FALSE(dz.hasChanges()); // discarded, as the base does
    ASSERT_FALSE(dz.eof());
    EXPECT_EQ(dz.value("dz").toText(), "110");
    // The test never ticks this box on the new row; seeing it ticked means the stored row is
    // shown.
    EXPECT_TRUE(f->findChild<QCheckBox*>("chkDzfreigabe")->isChecked());
    // The "1.10" row and the '110' row inserted above; the refused one added nothing.
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgldz WHERE mkqnr = ?", {Value(kAnna)}), 2);
    bar(f, "cmdClose");
    settle();
}

TEST_F(DetailRulesTest, HonoursAreLimitedByTheChosenFederationAlsoAfterASave) {
    // Together with the existing "Ehrennadel Bronze" of LV, each federation now has two honours.
    sql("INSERT INTO area.eh (eh, ehbez, vb) VALUES (301, 'Verdienstnadel', 'Bund'), (302, 'Ehrenkreuz', "
        "'Bund'), "
        "(303, 'Ehrenbrief', 'LV')");
    auto* f = formOf<members::frm_edit_mitgl_eh>(openForm("frm_edit_mitgl_eh", {kAnna, 0, kCaption}));
    ASSERT_NE(f, nullptr);
    auto* verband = f->findChild<QComboBox*>("cboVb");
    EXPECT_EQ(entries(f, "cboVb"), (QStringList{"Bund", "LV"}));
    // Sorted by federation, then by name: the two of Bund first, with "Ehrenkreuz" ahead of
    // "Verdienstnadel" despite its higher number.
    EXPECT_EQ(entries(f, "cboEh"),
              (QStringList{"Ehrenkreuz", "Verdienstnadel", "Ehrenbrief", "Ehrennadel Bronze"}));
    // The federation can be chosen only while a new honour is being added; the save below locks it
    // again.
    EXPECT_FALSE(verband->isEnabled());
    bar(f, "cmdAddNew");
    EXPECT_TRUE(verband->isEnabled());
    EXPECT_EQ(f->findChild<QLineEdit*>("txtErfdat")->text(), "14.06.2024");
    EXPECT_EQ(f->findChild<QLineEdit*>("txtMkqnr")->text(), kAnna);
    choose(f, "cboVb", "LV");
    EXPECT_EQ(entries(f, "cboEh"), (QStringList{"Ehrenbrief", "Ehrennadel Bronze"}));
    choose(f, "cboEh", "Ehrenbrief");
    // The federation box only narrows the list; this field shows the federation of the honour
    // chosen.
    EXPECT_EQ(f->findChild<QLineEdit*>("txtVb")->text(), "LV");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    dialogs.expectMessage("Änderung gespeichert.", "Speichern");
    bar(f, "cmdSave");
    EXPECT_FALSE(verband->isEnabled());
    // The list must stay narrowed after the save and still hold the saved honour, or the box would
    // lose its text.
    EXPECT_EQ(entries(f, "cboEh"), (QStringList{"Ehrenbrief", "Ehrennadel Bronze"}));
    EXPECT_EQ(f->findChild<QComboBox*>("cboEh")->currentText(), "Ehrenbrief");
    // The old honour 10 is unchanged, and the new one has the date that the form shows as
    // 14.06.2024.
    EXPECT_EQ(rows("SELECT eh, erfdat FROM area.mitgleh WHERE mkqnr = ? ORDER BY eh", {Value(kAnna)}),
              (QStringList{"10|2010-05-01", "303|2024-06-14"}));
    bar(f, "cmdClose");
    settle();
}

TEST_F(DetailRulesTest, HonoursButtonOfPage8OpensTheFormAndThePageShowsWhatItWrote) {
    // Tab indexes start at 0, so page 8 is index 7.
    editor->pgf->setCurrentIndex(7);
    // Searched from the page and not from the editor, because other pages have a button of the
    // same name.
    editor->pgf->widget(7)->findChild<QPushButton*>("cmdEdit")->click();
    // The click hands back no form, so the host is looked up by its registered name.
    auto* host = qobject_cast<forms::ModalHost*>(ui::FormRegistry::instance().find("frm_edit_mitgl_eh"));
    ASSERT_NE(host, nullptr);
    auto* f = formOf<members::frm_edit_mitgl_eh>(host);
    EXPECT_EQ(f->findChild<QLineEdit*>("txtEhjahr")->text(), "2010");
    EXPECT_EQ(host->windowTitle(), kCaption);
    type(f, "txtEhjahr", "2012");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    bar(f, "cmdClose");
    settle();
    // The page is not refreshed by the test: closing the form has to bring the new year into the
    // grid. The date keeps its old value.
    EXPECT_EQ(cells(editor->findChild<QTableView*>("grdEh")),
              (QStringList{"2012|Ehrennadel Bronze|LV|01.05.2010"}));
}

// ---- the report form ---------------------------------------------------------------------------

class ReportFormTest : public DetailRulesTest {
protected:
    void SetUp() override {
        DetailRulesTest::SetUp();
        // The editor has already loaded its reports by now, so its cursor must be refreshed to see
        // this row. It becomes row 1 of the grid, after the report that was there before.
        sql("INSERT INTO area.mldg (mid, status, grund, erstellt, grund_kz) VALUES (1, 0, 'Änderung (KA "
            "43)', "
            "'2024-06-01', 43)");
        (void)editor->cursor("mldg")->refresh();
        editor->pgf->setCurrentIndex(11);
    }
    // Opens the report form from page 12 on the report row `position` of the grid.
    members::frm_edit_mitgl_mldg* openFromPage(int position) {
        // The current grid row decides which report the form opens on, so it has to be set before
        // the click. `position` counts from 0.
        auto* grid = editor->findChild<QTableView*>("grdMldg");
        grid->setCurrentIndex(grid->model()->index(position, 0));
        editor->pgf->widget(11)->findChild<QPushButton*>("cmdEdit")->click();
        return formOf<members::frm_edit_mitgl_mldg>(
            qobject_cast<forms::ModalHost*>(ui::FormRegistry::instance().find("frm_edit_mitgl_mldg")));
    }
    QTableView* grid() { return editor->findChild<QTableView*>("grdMldg"); }
};

TEST_F(ReportFormTest, EditsTheShownReportOnTheEditorsRowsAndPage12ShowsAllAgainAfterClosing) {
    ASSERT_EQ(cells(grid()).size(), 2);
    members::frm_edit_mitgl_mldg* f = openFromPage(1);
    ASSERT_NE(f, nullptr);
    // Compares pointers: both work on one cursor, so an edit in the form reaches the page without
    // a reload.
    EXPECT_EQ(f->cursor("mldg"), editor->cursor("mldg")); // the very rows of page 12
    EXPECT_EQ(f->findChild<QComboBox*>("cboGrund")->currentText(), "Änderung (KA 43)");
    EXPECT_EQ(cells(grid()).size(), 1); // page 12 shows only the edited report meanwhile
    choose(f, "cboStatus", "übersteuert");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    dialogs.expectMessage("Änderung gespeichert.", "Speichern");
    bar(f, "cmdSave");
    EXPECT_EQ(cells(grid()), (QStringList{"Änderung (KA 43)|übersteuert|01.06.2024||<kein Vermerk>"}));
    bar(f, "cmdClose");
    settle();
    EXPECT_EQ(cells(grid()).size(), 2);
    // The form narrows the shared cursor to one report. Left in place, that filter would keep the
    // other report hidden on the page.
    EXPECT_TRUE(editor->cursor("mldg")->filter().isEmpty());
}

TEST_F(ReportFormTest, ReasonSetsItsCodeAndAManualReportCarriesNoSnapshot) {
    // The last entry is the one that gets saved, hence the 49 in the stored row below.
    const std::pair<const char*, int> reasons[] = {
        {"Neumeldung (KA 41)", 41}, {"Änderung (KA 43)", 43}, {"Löschung (KA 49)", 49}};
    members::frm_edit_mitgl_mldg* f = openFromPage(0);
    ASSERT_NE(f, nullptr);
    bar(f, "cmdAddNew");
    engine::Cursor& m = *f->cursor("mldg");
    EXPECT_TRUE(m.value("grund_kz").isNull() || m.value("grund_kz").toInt() == 0);
    for (const auto& [text, kind] : reasons) {
        choose(f, "cboGrund", QString::fromUtf8(text));
        EXPECT_EQ(m.value("grund_kz").toInt(), kind) << text;
    }
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    dialogs.expectMessage("Änderung gespeichert.", "Speichern");
    bar(f, "cmdSave");
    EXPECT_EQ(f->findChild<QPlainTextEdit*>("edtVermerk")->toPlainText(), "<kein Vermerk>");
    // The member has several reports, so the highest `mldg` picks the new one. `coalesce` turns a
    // null file name into a visible 'keiner'.
    EXPECT_EQ(
        rows("SELECT status, grund, grund_kz, erstellt, vermerk, coalesce(fname, 'keiner') FROM area.mldg "
             "WHERE mid = 1 ORDER BY mldg DESC LIMIT 1"),
        (QStringList{"0|Löschung (KA 49)|49|2024-06-14|<kein Vermerk>|keiner"}));
    // A note typed stays as typed.
    f->findChild<QPlainTextEdit*>("edtVermerk")->setPlainText("per Hand");
    // Only the question is queued, as closing with Yes writes without a success message.
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    bar(f, "cmdClose");
    settle();
    EXPECT_EQ(count("SELECT count(*) FROM area.mldg WHERE vermerk = 'per Hand'"), 1);
}

TEST_F(ReportFormTest, RefusedDeletionIsUndoneAndTold) {
    // Makes the database itself refuse the deletion, so the form has to cope with a failed write
    // after the user has said Yes.
    sql("CREATE TRIGGER area.keep_mldg BEFORE DELETE ON mldg BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    members::frm_edit_mitgl_mldg* f = openFromPage(1);
    ASSERT_NE(f, nullptr);
    dialogs.expectMessage("Datensatz löschen?", "Löschen", ui::Answer::Yes);
    dialogs.expectMessage("Löschung konnte nicht durchgeführt werden.", "Löschen");
    bar(f, "cmdDelete");
    // The row must be current again, with its deletion mark gone and nothing pending; otherwise a
    // later save or close would try the deletion again.
    EXPECT_FALSE(f->cursor("mldg")->eof());
    EXPECT_FALSE(f->cursor("mldg")->isDeleted());
    EXPECT_FALSE(f->cursor("mldg")->hasChanges());
    EXPECT_EQ(count("SELECT count(*) FROM area.mldg WHERE mid = 1"), 2);
    sql("DROP TRIGGER area.keep_mldg");
    // The same row is deleted without being selected anew, which works only because the refusal
    // left the form on it.
    dialogs.expectMessage("Datensatz löschen?", "Löschen", ui::Answer::Yes);
    dialogs.expectMessage("Meldung wurde gelöscht.", "Löschen");
    bar(f, "cmdDelete");
    EXPECT_EQ(count("SELECT count(*) FROM area.mldg WHERE mid = 1"), 1);
    bar(f, "cmdClose");
    settle();
    // Closing lifts the filter, and the page shows the one report that is left.
    EXPECT_EQ(cells(grid()).size(), 1);
}

} // namespace
} // namespace mtest
