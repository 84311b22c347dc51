// The protocol and cancellation form: groups of a booking year per mode, the protocol's postings
// in the PDF and in the preview, and cancellations with their member dates, the question for
// postings already collected and a failing store.
#include "dues/dues_fixture.h"
#include "dues/frm_beitrag_prot.h"
#include "platform/Shell.h"
#include "report/ReportPreview.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

using dtest::Fields;
using dtest::money;
using engine::Value;

class FrmBeitragProtTest : public dtest::DuesTest {
protected:
    // A charged posting of a run: due date, kind, source, booking year, amount, payer.
    void charge(const QString& solldat, const QString& art, int source, int year, double amount, int64_t mid,
                bool collected = false) {
        // A collected posting has its credit equal to its debit, is closed and carries the
        // collection flag; an open one has credit 0. The "-" with member number 0 says that the
        // payer is charged for himself.
        addPosting({{"buchjahr", year},
                    {"solldat", solldat},
                    {"betragsart", art},
                    {"aus_feld", source},
                    {"betrag_s", money(amount)},
                    {"betrag_h", money(collected ? amount : 0)},
                    {"mid", mid},
                    {"offen", !collected},
                    {"einzug", collected},
                    {"fuer_mitgl", "-"},
                    {"fuer_mid", 0}});
    }
    // The mode is the form's opening argument and decides between protocol and cancellation. The
    // base class function has to be named in full because this one hides it. The result is null
    // when the form refuses to open.
    dues::FrmBeitragProt* open(const QString& mode) {
        return DuesTest::open<dues::FrmBeitragProt>(QStringLiteral("frm_beitrag_prot"), {mode});
    }
    static QTreeWidget* list(QWidget* f) { return f->findChild<QTreeWidget*>("lst_SollDat"); }
    // Joins due date and kind with one blank, so a group that has neither reads as a single blank.
    static QStringList listed(QWidget* f) {
        QStringList out;
        for (int i = 0; i < list(f)->topLevelItemCount(); ++i)
            out << list(f)->topLevelItem(i)->text(0) + " " + list(f)->topLevelItem(i)->text(1);
        return out;
    }
    // Selects rows one by one as Ctrl-clicks would: Select adds to the selection, and the last row
    // given ends up as the current one. The old selection is cleared first, otherwise rows marked
    // earlier would be processed too.
    static void mark(QWidget* f, std::initializer_list<int> rows) {
        list(f)->clearSelection();
        for (int r : rows) {
            list(f)->setCurrentItem(list(f)->topLevelItem(r), 0, QItemSelectionModel::Select);
        }
    }
    // Setting the index from code does not make Qt send activated, which stands for a choice by
    // the user, so the signal is sent by hand. The year has to be in the list, as findText gives
    // -1 otherwise.
    static void chooseYear(QWidget* f, const QString& year) {
        auto* box = f->findChild<QComboBox*>("txt_buchjahr");
        box->setCurrentIndex(box->findText(year));
        emit box->activated(box->currentIndex());
    }
    static void run(QWidget* f) { f->findChild<QPushButton*>("cmdDo")->click(); }
    // Only registers the expected box, so it has to be called before the click that brings it up,
    // and after any question that comes first.
    void expectCancelled() {
        dialogs.expectMessage("Sollstellung/en storniert.", "Storno Sollstellung")
            .withIcon(ui::Icon::Information);
    }
};

TEST_F(FrmBeitragProtTest, RefusesToOpenWithoutPostings) {
    dialogs.expectMessage("Noch keine Sollstellung durchgeführt.", "Protokoll")
        .withIcon(ui::Icon::Information);
    // A refused form must neither be returned nor stay behind in the registry.
    EXPECT_EQ(open("Protokoll"), nullptr);
    EXPECT_EQ(ui::FormRegistry::instance().find("frm_beitrag_prot"), nullptr);
}

TEST_F(FrmBeitragProtTest, GroupsPerModeWithTheLastYearChosenAndThePlaceholder) {
    const int64_t m = addMember();
    // These charges tell the grouping of the modes apart. Three postings share date and kind, two
    // with source 0 and one with source 9: the protocol shows them as one row, the cancellation as
    // two, one for each source.
    charge("2024-03-01", "Mitgliedsbeitrag", 0, 2024, 50, m);
    charge("2024-03-01", "Mitgliedsbeitrag", 0, 2024, 50, m); // a second run of that date and kind
    charge("2024-03-01", "Mitgliedsbeitrag", 9, 2024, 12, m); // a manual charge of the same date and kind
    charge("2024-03-01", "Umlage", 1, 2024, 5, m);
    charge("2024-01-15", "Zahlung", 9, 2024, 0, m);
    charge("2023-03-01", "Mitgliedsbeitrag", 0, 2023, 45, m);
    sql("INSERT INTO area.mitglbu (buchjahr) VALUES (2022)"); // a posting without due date and kind

    auto* prot = open("Protokoll");
    ASSERT_NE(prot, nullptr);
    EXPECT_EQ(prot->windowTitle(), "Protokoll der Sollstellung");
    EXPECT_EQ(prot->findChild<QComboBox*>("txt_buchjahr")->currentText(), "2024");
    // The years are 2022, 2023 and 2024; the bare posting inserted above is enough to bring 2022
    // into the list.
    EXPECT_EQ(prot->findChild<QComboBox*>("txt_buchjahr")->count(), 3);
    // Rows are ordered by due date, then by kind. The posting of 2023 is absent because only the
    // chosen year is listed.
    EXPECT_EQ(listed(prot),
              QStringList({"15.01.2024 Zahlung", "01.03.2024 Mitgliedsbeitrag", "01.03.2024 Umlage"}));

    auto* storno = open("StornoSoll");
    ASSERT_NE(storno, nullptr);
    EXPECT_EQ(storno->windowTitle(), "Sollstellung stornieren");
    EXPECT_EQ(listed(storno), QStringList({"15.01.2024 Zahlung", "01.03.2024 Mitgliedsbeitrag",
                                           "01.03.2024 Mitgliedsbeitrag", "01.03.2024 Umlage"}));
    chooseYear(storno, "2022");
    EXPECT_EQ(listed(storno), QStringList({" "})); // a group without date and kind, no placeholder
    chooseYear(storno, "2023");
    EXPECT_EQ(listed(storno), QStringList({"01.03.2023 Mitgliedsbeitrag"}));
}

TEST_F(FrmBeitragProtTest, CancellingAGroupDeletesAllItsPostingsAndClearsOnlyItsMemberDate) {
    const int64_t a = addMember({{"einzdat", "2024-03-01"}, {"einzdat1", "2024-03-01"}});
    const int64_t b = addMember({{"einzdat", "2024-03-01"}});
    // The older date of this member shows later that clearing goes by the cancelled due date and
    // not over the whole table.
    const int64_t c = addMember({{"einzdat", "2023-03-01"}});
    charge("2024-03-01", "Mitgliedsbeitrag", 0, 2024, 50, a); // first run
    charge("2024-03-01", "Mitgliedsbeitrag", 0, 2024, 50, b); // second run, same date and kind
    charge("2024-03-01", "Mitgliedsbeitrag", 9, 2024, 10, c); // manual charge of that date and kind
    charge("2024-03-01", "Mitgliedsbeitrag", 0, 2023, 50, c); // booked under another year
    charge("2024-03-01", "Umlage", 1, 2024, 5, a);            // extra amount 1 on the same date
    auto* storno = open("StornoSoll");
    ASSERT_NE(storno, nullptr);
    ASSERT_EQ(listed(storno), QStringList({"01.03.2024 Mitgliedsbeitrag", "01.03.2024 Mitgliedsbeitrag",
                                           "01.03.2024 Umlage"}));
    mark(storno, {1}); // the manual charge's group: the run goes with it
    expectCancelled();
    run(storno);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(rows("SELECT betragsart, mid FROM area.mitglbu"),
              QStringList{QStringLiteral("Umlage|%1").arg(a)});
    // The four are both runs, the manual charge and the posting booked under 2023: deletion goes
    // by due date and kind, across sources and booking years. Only the Umlage of the same date has
    // another kind and survives.
    EXPECT_EQ(value("SELECT count(*) FROM area.mitglbu__del").toInt(), 4); // kept until the pack
    // Source 9 clears no member date; the dues group (source 0) was not marked.
    EXPECT_EQ(rows("SELECT einzdat, einzdat1 FROM area.mitgl ORDER BY mid"),
              QStringList({"2024-03-01|2024-03-01", "2024-03-01|NULL", "2023-03-01|NULL"}));
    // The list is read again after the cancellation, without the form being reopened.
    EXPECT_EQ(listed(storno), QStringList({"01.03.2024 Umlage"}));

    // With the manual charge gone, the new posting forms a group of source 0, the source that
    // belongs to einzdat. It sorts before Umlage and is therefore row 0.
    charge("2024-03-01", "Mitgliedsbeitrag", 0, 2024, 50, a);
    dues::FrmBeitragProt* again = open("StornoSoll");
    mark(again, {0});
    expectCancelled();
    run(again);
    dialogs.verifyAllConsumed();
    // Cleared dates become empty text, not NULL. The second member loses the date although no
    // posting of his was left in the group, because members are matched by the date itself. The
    // einzdat1 of the first member holds the same date but belongs to source 1, so it stays.
    EXPECT_EQ(rows("SELECT einzdat, einzdat1 FROM area.mitgl ORDER BY mid"),
              QStringList({"|2024-03-01", "|NULL", "2023-03-01|NULL"}));
    EXPECT_EQ(rows("SELECT betragsart FROM area.mitglbu"), QStringList{"Umlage"});
}

TEST_F(FrmBeitragProtTest, AllCancelsTheWholeYearAndLeavesThePlaceholder) {
    // The two dates match the due dates of the charges with source 0 and source 2 below, so
    // cancelling the year has to clear both columns.
    const int64_t a = addMember({{"einzdat", "2024-03-01"}, {"einzdat2", "2024-04-01"}});
    charge("2024-03-01", "Mitgliedsbeitrag", 0, 2024, 50, a);
    charge("2024-04-01", "Schießstand", 2, 2024, 7, a);
    charge("2024-05-01", "Zahlung", 9, 2024, 0, a);
    charge("2023-03-01", "Mitgliedsbeitrag", 0, 2023, 50, a);
    auto* storno = open("StornoSoll");
    // With this box ticked no row needs to be marked; the chosen year, 2024, sets the extent.
    storno->findChild<QCheckBox*>("chkAlle")->setChecked(true);
    expectCancelled();
    run(storno);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(rows("SELECT buchjahr FROM area.mitglbu"), QStringList{"2023"});
    // One bar between two empty texts: both dates are cleared, and neither is NULL.
    EXPECT_EQ(rows("SELECT einzdat, einzdat2 FROM area.mitgl"), QStringList{"|"});
    EXPECT_EQ(list(storno)->topLevelItem(0)->text(0), "<Keine Tag>");
    EXPECT_EQ(storno->findChild<QComboBox*>("txt_buchjahr")->count(), 2); // the year stays in the list
    // The placeholder is no group: marking it chooses nothing.
    storno->findChild<QCheckBox*>("chkAlle")->setChecked(false);
    mark(storno, {0});
    dialogs.expectMessage("Keine Auswahl getroffen.", "Protokoll").withIcon(ui::Icon::Information);
    run(storno);
}

TEST_F(FrmBeitragProtTest, CollectedPostingsAreCancelledOnlyWhenTheUserInsists) {
    const int64_t a = addMember({{"einzdat", "2024-03-01"}});
    const int64_t b = addMember({{"einzdat", "2024-03-01"}});
    charge("2024-03-01", "Mitgliedsbeitrag", 0, 2024, 50, a, true);
    charge("2024-03-01", "Mitgliedsbeitrag", 0, 2024, 50, b, true);
    charge("2024-04-01", "Umlage", 1, 2024, 5, b);
    const QStringList before = snapshot();
    auto* storno = open("StornoSoll");
    const QString question =
        "Unter den gewählten Buchungen sind > 2 < bereits per Lastschrift eingezogen.\n\n"
        "Trotzdem stornieren?";
    // Marks the collected group and the open Umlage together. The question counts collected
    // postings only, so it says 2 although three postings are chosen.
    mark(storno, {0, 1});
    dialogs.expectMessage(question, "Storno Sollstellung", ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    run(storno);
    dialogs.verifyAllConsumed();
    // Answering Cancel drops the whole cancellation, including the Umlage, for which no question
    // would have been needed.
    EXPECT_EQ(snapshot(), before);
    // A group without collected postings asks nothing.
    mark(storno, {1});
    expectCancelled();
    run(storno);
    dialogs.verifyAllConsumed();
    mark(storno, {0});
    // The order of the two expectations is the order on screen: the question first, the report
    // once the work is done.
    dialogs.expectMessage(question, "Storno Sollstellung", ui::Answer::Ok);
    expectCancelled();
    run(storno);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(value("SELECT count(*) FROM area.mitglbu").toInt(), 0);
}

TEST_F(FrmBeitragProtTest, AFailingCancellationChangesNothing) {
    const int64_t a = addMember({{"einzdat", "2024-03-01"}});
    const int64_t b = addMember({{"einzdat", "2024-03-01"}});
    charge("2024-03-01", "Mitgliedsbeitrag", 0, 2024, 50, a);
    charge("2024-03-01", "Mitgliedsbeitrag", 0, 2024, 50, b);
    // Refuses to clear the date of the second member only. RAISE(ABORT) takes back just the
    // failing statement and leaves the transaction open, so whatever the cancellation changed
    // before has to be undone by a rollback.
    sql(QStringLiteral("CREATE TRIGGER area.refuse BEFORE UPDATE OF einzdat ON mitgl WHEN OLD.mid = %1 "
                       "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END")
            .arg(b));
    const QStringList before = snapshot();
    auto* storno = open("StornoSoll");
    mark(storno, {0});
    // Two boxes follow each other: the error with the text raised by the trigger, then the outcome
    // for the user.
    dialogs.expectMessage("", "Fehler").textContaining("gesperrt");
    dialogs.expectMessage("Storno nicht durchgeführt.", "Fehler").withIcon(ui::Icon::Information);
    run(storno);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(snapshot(), before);
    // A transaction left open here would swallow or block the user's next change.
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(FrmBeitragProtTest, ProtocolOfTheLastClickedGroupOrOfTheYearAsPdf) {
    // This flag sends the protocol to a PDF file; the next test clears it and gets the preview.
    app().pdf_printer_treiber_ok = true;
    // The stored name ends in a blank and holds umlauts and a sharp s, which must come through the
    // PDF's fonts and text encoding.
    sql("INSERT INTO area.ve (venr, langbez) VALUES ('0815', 'Schützenverein Gößweinstein ')");
    const int64_t a = addMember({{"vname", "Anna"}, {"fname", "Ährlich"}});
    const int64_t b = addMember({{"vname", "Bernd"}, {"fname", "Zettel"}});
    charge("2024-03-01", "Mitgliedsbeitrag", 0, 2024, 1250.5, a);
    charge("2024-03-01", "Mitgliedsbeitrag", 0, 2023, 40, b); // same group, another booking year
    charge("2024-04-01", "Umlage", 1, 2024, 7.25, b);
    QStringList opened;
    // Catches the request to open the finished file, so that no viewer starts during the test. The
    // list is declared before the handler and therefore outlives it.
    platform::ScopedOpenHandler handler([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    auto* prot = open("Protokoll");
    // Nothing is marked yet, so the run stops with this message and opens no file.
    dialogs.expectMessage("Keine Auswahl getroffen.", "Protokoll");
    run(prot);
    dialogs.verifyAllConsumed();

    // A marked group is taken by due date and kind in all booking years, which is why the posting
    // of 2023 appears although 2024 is chosen.
    mark(prot, {0});
    run(prot);
    const QString pdf = QDir(app().c_listen_pfad).filePath("mitglbu_prot.pdf");
    ASSERT_EQ(opened, QStringList{pdf});
    QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Schützenverein Gößweinstein")) << text.toStdString();
    EXPECT_TRUE(text.contains("Ährlich")) << text.toStdString();
    EXPECT_TRUE(text.contains("1.250,50")) << text.toStdString();
    EXPECT_TRUE(text.contains("Zettel")) << text.toStdString(); // booked under 2023
    EXPECT_FALSE(text.contains("Umlage")) << text.toStdString();

    // Row 0 is still marked, but the tick takes precedence and the protocol covers the year. The
    // same file path is written again, so the text has to be read anew.
    prot->findChild<QCheckBox*>("chkAlle")->setChecked(true);
    run(prot);
    text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Umlage")) << text.toStdString();
    // 1250,50 + 7,25 = 1257,75; with the 40 booked under 2023 it would be 1.297,75.
    EXPECT_TRUE(text.contains("1.257,75")) << text.toStdString(); // the year's total, without 2023
}

TEST_F(FrmBeitragProtTest, ProtocolGoesToThePreviewWithoutThePdfPrinter) {
    app().pdf_printer_treiber_ok = false;
    const int64_t a = addMember();
    charge("2024-03-01", "Mitgliedsbeitrag", 0, 2024, 50, a);
    auto* prot = open("Protokoll");
    prot->findChild<QCheckBox*>("chkAlle")->setChecked(true);
    int pages = 0;
    // The preview is modal and holds up the click until it is closed. The timer fires inside the
    // preview's own event loop, reads the page count and closes it; set up after the click, it
    // would come too late.
    QTimer::singleShot(0, [&] {
        if (auto* preview = qobject_cast<report::ReportPreview*>(QApplication::activeModalWidget())) {
            pages = preview->pageCount();
            preview->reject();
        }
    });
    run(prot);
    // The counter starts at 0 and changes only when a preview was the active modal window, so 1
    // proves both that it appeared and that it has one page.
    EXPECT_EQ(pages, 1);
    EXPECT_FALSE(QFile::exists(QDir(app().c_listen_pfad).filePath("mitglbu_prot.pdf")));
}

} // namespace
