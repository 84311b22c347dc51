// The dues-rate form: the save check, deletion of unused rates only, "Aktualisieren" as one
// transaction over the members, and the short list.
#include "dues/dues_fixture.h"
#include "dues/frm_edit_beitrag.h"
#include "forms/edit_bars.h"
#include "platform/Shell.h"
#include "ui/FormRegistry.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using dtest::money;
using engine::Value;

// Seeds three rates and drives the form through its named widgets and its button bar. Tests set up
// members or triggers first and then touch the form, because the first call of form() is what
// opens it.
class FrmEditBeitragTest : public dtest::DuesTest {
protected:
    void SetUp() override {
        DuesTest::SetUp();
        // Amounts are stored in ten-thousandths: money(120) is 1200000 and money(1234.5) is
        // 12345000. The expected values in the tests are written in that unit.
        sql("INSERT INTO area.beitrag (id, bid, bezeichn, betrag) VALUES (1, 0, 'Erwachsene', ?), "
            "(2, 0, 'Jugend', ?), (3, 0, 'Ehrenmitglied', 0)",
            {money(120), money(1234.5)});
    }
    // Opens the form at the first call and hands back the same pointer afterwards. Nothing resets
    // form_, so a test must not use it again once a close has succeeded.
    dues::FrmEditBeitrag* form() {
        if (!form_)
            form_ = open<dues::FrmEditBeitrag>(QStringLiteral("frm_edit_beitrag"));
        return form_;
    }
    QLineEdit* edit(const char* name) { return form()->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // Types into a bound box and leaves it, as the user does.
    void type(const char* name, const QString& text) {
        edit(name)->setText(text);
        // QLineEdit::setText() clears the modified flag, so the flag has to be set after the text.
        // In the other order the box would look untouched by the user.
        edit(name)->setModified(true);
    }
    // The result tells whether the action went through: a cancelled question, a refused delete or
    // a failed store gives false.
    bool bar(const char* button) { return form()->Nav_tbl1->click(QString::fromLatin1(button)); }
    // Rows count from 0 in the order of the seeds: 1 is "Jugend", 2 is "Ehrenmitglied".
    void choose(int row) {
        auto* list = form()->findChild<QTableView*>("List1");
        list->setCurrentIndex(list->model()->index(row, 0));
    }
    dues::FrmEditBeitrag* form_ = nullptr;
};

TEST_F(FrmEditBeitragTest, ShowsTheRatesAndStoresAChangeOnSaveOrWhenAnotherRateIsChosen) {
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(edit("txt_bezeichn")->text(), "Erwachsene");
    EXPECT_EQ(edit("txt_beitrag")->text(), "120,00");
    EXPECT_FALSE(edit("txt_id")->isVisible());
    EXPECT_EQ(app()._felder.size(), 4u);
    type("txt_beitrag", "125,00");
    // The answer is queued before the click, since the question comes up and is answered while the
    // click is still running.
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::YesNoCancel);
    EXPECT_TRUE(bar("cmdSave"));
    dialogs.verifyAllConsumed();
    // "125,00" as typed becomes 125 * 10000 = 1250000.
    EXPECT_EQ(value("SELECT betrag FROM area.beitrag WHERE id = 1").toInt(), 1250000);
    type("txt_bezeichn", "Jugendliche");
    choose(2); // moving on stores without asking
    EXPECT_EQ(edit("txt_bezeichn")->text(), "Ehrenmitglied");
    EXPECT_EQ(value("SELECT bezeichn FROM area.beitrag WHERE id = 1").toText(), "Jugendliche");
}

TEST_F(FrmEditBeitragTest, ANewRateMayHaveAnEmptyNameAndUndoAndNoDiscard) {
    EXPECT_TRUE(bar("cmdAddNew"));
    EXPECT_EQ(edit("txt_beitrag")->text(), "0,00");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    EXPECT_TRUE(bar("cmdSave"));
    dialogs.verifyAllConsumed();
    // The id condition leaves out the three seeds. The name is stored as an empty text: rows()
    // would show a null as "NULL", not as nothing between the bars.
    EXPECT_EQ(rows("SELECT bid, bezeichn, betrag FROM area.beitrag WHERE id > 3"), QStringList{"0||0"});

    type("txt_bezeichn", "Familie");
    // The saved new rate is still the current one, so undo goes back to its empty name and not to
    // the name of the first rate.
    EXPECT_TRUE(bar("cmdUndo"));
    EXPECT_EQ(edit("txt_bezeichn")->text(), "");
    type("txt_bezeichn", "Familie");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::No);
    // "No" counts as settled: checkdata() returns true and the typed name is dropped. "Cancel"
    // further down makes the close return false instead, and the form stays registered.
    EXPECT_TRUE(form()->checkdata());
    dialogs.verifyAllConsumed();
    EXPECT_EQ(edit("txt_bezeichn")->text(), "");
    type("txt_bezeichn", "Familie");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Cancel);
    EXPECT_FALSE(bar("cmdClose"));
    dialogs.verifyAllConsumed();
    EXPECT_NE(ui::FormRegistry::instance().find("frm_edit_beitrag"), nullptr);
}

TEST_F(FrmEditBeitragTest, AFailedStoreKeepsTheChangesAndTheFormOpen) {
    // Refuses any update of a rate from inside the database, so the store fails after the user has
    // already said yes.
    sql("CREATE TRIGGER area.refuse BEFORE UPDATE ON beitrag BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    type("txt_beitrag", "130,00");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    // Two dialogs in a row: the question answered with yes, then the notice that the store failed.
    // The failed store also has to stop the close.
    dialogs.expectMessage("Änderungen konnten nicht gespeichert werden.", "Speichern")
        .withIcon(ui::Icon::Information);
    EXPECT_FALSE(bar("cmdClose"));
    dialogs.verifyAllConsumed();
    EXPECT_NE(ui::FormRegistry::instance().find("frm_edit_beitrag"), nullptr);
    EXPECT_EQ(edit("txt_beitrag")->text(), "130,00");
    EXPECT_TRUE(form()->cursor("beitrag")->rowChanged());

    // With the trigger gone the next close stores the amount without its being typed again, which
    // shows that the pending edit outlived the failure. 130,00 is stored as 1300000.
    sql("DROP TRIGGER area.refuse");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    EXPECT_TRUE(bar("cmdClose"));
    dialogs.verifyAllConsumed();
    EXPECT_EQ(value("SELECT betrag FROM area.beitrag WHERE id = 1").toInt(), 1300000);
}

TEST_F(FrmEditBeitragTest, ARateInUseIsNotDeletedAnUnusedOneAfterTheQuestion) {
    addMember({{"beitragid", 1}, {"austritt", "2019-12-31"}}); // has left, still uses the rate
    ASSERT_NE(form(), nullptr);
    dialogs.expectMessage("Beitragssatz kann nicht gelöscht werden.", "Löschen")
        .withIcon(ui::Icon::Information);
    // The refusal comes in place of the question, not after it: the notice is the one dialog
    // expected here.
    EXPECT_FALSE(bar("cmdDelete"));
    dialogs.verifyAllConsumed();

    choose(1);
    dialogs.expectMessage("Beitragssatz > Jugend < löschen?", "Löschen", ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    EXPECT_FALSE(bar("cmdDelete"));
    dialogs.verifyAllConsumed();
    dialogs.expectMessage("Beitragssatz > Jugend < löschen?", "Löschen", ui::Answer::Ok);
    EXPECT_TRUE(bar("cmdDelete"));
    dialogs.verifyAllConsumed();
    EXPECT_EQ(value("SELECT count(*) FROM area.beitrag").toInt(), 3); // pending like an edit
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    // The confirmed delete is still unsaved, so closing asks the same question as after an edit,
    // and the row leaves the table with the yes.
    EXPECT_TRUE(bar("cmdClose"));
    dialogs.verifyAllConsumed();
    EXPECT_EQ(rows("SELECT id FROM area.beitrag ORDER BY id"), QStringList({"1", "3"}));
}

TEST_F(FrmEditBeitragTest, AktualisierenGivesEveryMemberOfARateTheAmountShown) {
    // The total is the rate plus the five extras: 150 + 5 + 0 + 0 + 0 + 2.5 = 157.5, stored as
    // 1575000.
    const int64_t a = addMember({{"beitragid", 1},
                                 {"beitrag", money(100)},
                                 {"betrag1", money(5)},
                                 {"betrag2", money(0)},
                                 {"betrag3", money(0)},
                                 {"betrag4", money(0)},
                                 {"betrag5", money(2.5)}});
    // Four extras are left out here and the expected total is null: a missing extra is not counted
    // as 0. The rate itself is still set.
    const int64_t nullExtra = addMember({{"beitragid", 1}, {"beitrag", money(100)}, {"betrag1", money(5)}});
    // A member who has left is updated too. This one gets the stored amount of rate 2, 1234.50,
    // with extras of 0, so rate and total are both 12345000.
    const int64_t left = addMember({{"beitragid", 2},
                                    {"austritt", "2020-01-01"},
                                    {"betrag1", money(0)},
                                    {"betrag2", money(0)},
                                    {"betrag3", money(0)},
                                    {"betrag4", money(0)},
                                    {"betrag5", money(0)}});
    // Members with no rate, or with the number of a rate that does not exist (9), keep their
    // amount: 80 stays 800000 and 70 stays 700000.
    const int64_t none = addMember({{"beitragid", Value()}, {"beitrag", money(80)}});
    const int64_t gone = addMember({{"beitragid", 9}, {"beitrag", money(70)}});
    ASSERT_NE(form(), nullptr);
    type("txt_beitrag", "150,00"); // shown, not saved
    dialogs.expectMessage("Beiträge wurden aktualisiert.", "Hinweis").withIcon(ui::Icon::Information);
    EXPECT_TRUE(form()->Command1_Click());
    dialogs.verifyAllConsumed();
    EXPECT_EQ(rows("SELECT mid, beitrag, betragges FROM area.mitgl ORDER BY mid"),
              QStringList({QStringLiteral("%1|1500000|1575000").arg(a),
                           QStringLiteral("%1|1500000|NULL").arg(nullExtra),
                           QStringLiteral("%1|12345000|12345000").arg(left),
                           QStringLiteral("%1|800000|NULL").arg(none),
                           QStringLiteral("%1|700000|NULL").arg(gone)}));
    EXPECT_EQ(value("SELECT betrag FROM area.beitrag WHERE id = 1").toInt(),
              1200000); // the rate is still pending
    // The button uses the amount on the screen for the members but does not save the rate as a
    // side effect.
    EXPECT_TRUE(form()->cursor("beitrag")->rowChanged());
}

TEST_F(FrmEditBeitragTest, AnErrorWhileUpdatingChangesNoMember) {
    addMember({{"beitragid", 1}, {"beitrag", money(100)}});
    const int64_t b = addMember({{"beitragid", 2}, {"beitrag", money(100)}});
    // Refuses the update of the second member alone, so the first may already have been changed
    // when the error comes. Equal snapshots then mean that this change was taken back.
    sql(QStringLiteral("CREATE TRIGGER area.refuse BEFORE UPDATE OF beitrag ON mitgl WHEN OLD.mid = %1 "
                       "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END")
            .arg(b));
    // Taken after the trigger is in place and before the form opens, so a difference can come only
    // from what the form does.
    const QStringList before = snapshot();
    ASSERT_NE(form(), nullptr);
    dialogs.expectMessage("", "Fehler").textContaining("gesperrt");
    EXPECT_FALSE(form()->Command1_Click());
    dialogs.verifyAllConsumed();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FrmEditBeitragTest, ShortListShowsEveryAmountInFull) {
    app().pdf_printer_treiber_ok = true;
    QStringList opened;
    // Stands in for the PDF viewer: it records the file to be opened and returns true as if a
    // viewer had started.
    platform::ScopedOpenHandler handler([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    ASSERT_NE(form(), nullptr);
    EXPECT_TRUE(bar("cmdPrint"));
    const QString pdf = QDir(app().c_listen_pfad).filePath("beitragtabelle.pdf");
    // Exactly one file is opened, and it is the list. The check is fatal because the text is read
    // from that file next.
    ASSERT_EQ(opened, QStringList{pdf});
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Erwachsene (120,00 €)")) << text.toStdString();
    EXPECT_TRUE(text.contains("Jugend (1.234,50 €)")) << text.toStdString();
    // The zero amount is padded on the left, and the text taken from the PDF may hold one or two
    // blanks there.
    EXPECT_TRUE(text.contains("Ehrenmitglied ( 0,00 €)") || text.contains("Ehrenmitglied (  0,00 €)"))
        << text.toStdString();
}

} // namespace
