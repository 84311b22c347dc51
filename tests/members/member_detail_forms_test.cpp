// The member detail forms opened by name as the program registers them: one table of cases over
// the five forms for opening, adding, saving (direct or confirmed), the save question, a refused
// write, closing and deleting.
#include "member_rows_fixture.h"

#include <QCheckBox>
#include <QPushButton>

#include <functional>

namespace mtest {
namespace {

using engine::Value;
using T = MemberRowsTest;

// Each test walks all entries of `formCases()` through the same steps, so a rule is stated once
// and holds for every form it applies to. An entry supplies the opening arguments, the edits and
// the expected counts; the fixture turns them into clicks on the form's bar. Expected messages are
// queued before the click that raises them, and results are read both from the form's cursor and
// from the database. The entries of one test share one editor and one database, so every loop pass
// closes its form and counts its own rows afresh.
const QString kCaption = QStringLiteral("Adler, Anna - Bergweg 1 - 83022 Rosenheim");

// The texts are kept as bare pointers and therefore have to be string literals. Their umlauts need
// `fromUtf8`; form and table names are plain ASCII.
struct FormCase {
    const char* name;
    const char* table;
    // Arguments that find a row and arguments that find none; the last one becomes the window
    // title. The mitgldz entry changes the member for `missing`, because an empty discipline code
    // falls back to the member's first start permission and would find one for kAnna.
    QVariantList matching, missing;
    const char* shownBox; // a text box that shows the matched row's value
    const char* shownValue;
    std::function<void(QWidget*)> fill;   // makes a new row complete
    // Must differ from the stored value, as "2023" does from the shown "2024", or the row would
    // not count as changed and no save question would come.
    std::function<void(QWidget*)> change; // changes the matched row
    // Governs `cmdSave` only: true means a completeness check, a question and a success message.
    // Closing with a pending change asks in either case.
    bool confirmed;
    // The mitgldz query spans two members, since its row is deleted under one and added under the
    // other.
    const char* countSql; // the member's rows of the table
    const char* deleted;  // the message after a deletion (nullptr: none)
};

std::vector<FormCase> formCases() {
    return {
        {"frm_edit_mitgl_ve",
         "mitglve",
         {kAnna, "1234", kCaption},
         {kAnna, "1235", kCaption},
         "txtEindat",
         "01.01.2001",
         [](QWidget* f) {
             // The trailing blank belongs to the list entry; without it the text would not match.
             T::choose(f, "cboVenr", "1235 - SV Süd ");
             T::choose(f, "cboStatus", "Mitglied");
         },
         [](QWidget* f) { T::type(f, "txtAusdat", "01.02.2024"); },
         true,
         "SELECT count(*) FROM area.mitglve WHERE mkqnr = 'KQ0000000001'",
         nullptr},
        {"frm_edit_mitgl_dz",
         "mitgldz",
         {kAnna, "1.10", kCaption},
         {kBernd, "", kCaption},
         nullptr,
         nullptr,
         [](QWidget* f) { T::choose(f, "cboDz", "1..10 - Luftgewehr"); },
         [](QWidget* f) { f->findChild<QCheckBox*>("chkDzfreigabe")->click(); },
         false,
         "SELECT count(*) FROM area.mitgldz WHERE mkqnr IN ('KQ0000000001', 'KQ0000000002')",
         nullptr},
        {"frm_edit_mitgl_li",
         "mitglli",
         {kAnna, 1, 1, kCaption},
         {kAnna, 0, 0, kCaption},
         "txtWkjahr",
         "2024",
         [](QWidget* f) { T::type(f, "txtWkjahr", "2025"); },
         [](QWidget* f) { T::type(f, "txtWkjahr", "2023"); },
         false,
         "SELECT count(*) FROM area.mitglli WHERE mkqnr = 'KQ0000000001'",
         nullptr},
        {"frm_edit_mitgl_eh",
         "mitgleh",
         {kAnna, 10, kCaption},
         {kAnna, 0, kCaption},
         "txtEhjahr",
         "2010",
         [](QWidget* f) { T::choose(f, "cboEh", "Ehrennadel Bronze"); },
         [](QWidget* f) { T::type(f, "txtEhjahr", "2011"); },
         true,
         "SELECT count(*) FROM area.mitgleh WHERE mkqnr = 'KQ0000000001'",
         nullptr},
        {"frm_edit_mitgl_mldg",
         "mldg",
         {1, 1, kCaption},
         {1, 0, kCaption},
         "txtErstellt",
         "02.01.2001",
         [](QWidget* f) { T::choose(f, "cboGrund", "Änderung (KA 43)"); },
         [](QWidget* f) { T::choose(f, "cboStatus", "übersteuert"); },
         true,
         "SELECT count(*) FROM area.mldg WHERE mid = 1",
         "Meldung wurde gelöscht."},
    };
}

class DetailFormTest : public MemberRowsTest {
protected:
    // A failed assertion in here keeps the test body from running, so the tests may use `editor`
    // unchecked.
    void SetUp() override {
        MemberRowsTest::SetUp();
        editor = openEditor(); // the report form works on the editor's tables
        ASSERT_NE(editor, nullptr);
    }
    forms::mv_edit_detail* open(const FormCase& c, const QVariantList& args) {
        host = openForm(QLatin1String(c.name), args);
        return formOf<forms::mv_edit_detail>(host);
    }
    // The cursor is dereferenced unchecked: the table of the case must be one the form has a
    // cursor for.
    engine::Cursor& main(forms::mv_edit_detail* f, const FormCase& c) {
        return *f->cursor(QLatin1String(c.table));
    }
    // Counts in the database, not in the cursor, so a row that is only pending does not show up.
    int rows(const FormCase& c) { return count(QString::fromUtf8(c.countSql)); }
    // Closes the form; `question` answers the save question when one is expected.
    void close(forms::mv_edit_detail* f, std::optional<ui::Answer> question = std::nullopt) {
        // Pass an answer only when a change is pending; a queued question that never comes fails
        // `verifyAllConsumed()`.
        if (question)
            dialogs.expectMessage("Änderung speichern?", "Speichern", *question);
        bar(f, "cmdClose");
        settle();
    }
    // For a direct form the answer has no effect. For a confirmed one, Yes queues the question and
    // then the success message, while Cancel and No queue the question alone.
    void saveExpectingQuestion(forms::mv_edit_detail* f, const FormCase& c, ui::Answer answer) {
        if (c.confirmed) {
            dialogs.expectMessage("Änderung speichern?", "Speichern", answer);
            if (answer == ui::Answer::Yes)
                dialogs.expectMessage("Änderung gespeichert.", "Speichern");
        }
        bar(f, "cmdSave");
    }
    members::frm_edit_mitgl* editor = nullptr;
    // Becomes null once the host is destroyed, which is how the tests tell a closed form from one
    // that stayed open.
    QPointer<forms::ModalHost> host;
};

TEST_F(DetailFormTest, OpensOnTheMembersRowWithTheKeyOrOnAnEmptyRow) {
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.name);
        forms::mv_edit_detail* f = open(c, c.matching);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(host->isModal());
        EXPECT_FALSE(host->windowFlags() & Qt::WindowSystemMenuHint);
        EXPECT_EQ(host->windowTitle(), kCaption);
        EXPECT_FALSE(main(f, c).eof());
        if (c.shownBox) {
            EXPECT_EQ(f->findChild<QLineEdit*>(c.shownBox)->text(), QString::fromUtf8(c.shownValue));
        }
        EXPECT_FALSE(
            f->findChild<QWidget*>("Nav_edit_detail1")->findChild<QPushButton*>("cmdPrint")->isEnabled());
        // No question is queued: filling the controls on opening must not mark the row as changed.
        close(f);
        EXPECT_TRUE(host.isNull());

        // A key without a row still opens the form, at the end of its cursor and with empty boxes.
        f = open(c, c.missing);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(main(f, c).eof());
        if (c.shownBox) {
            EXPECT_EQ(f->findChild<QLineEdit*>(c.shownBox)->text(), "");
        }
        close(f);
    }
}

TEST_F(DetailFormTest, NewRowGetsTheMembersKeyAndIsWrittenBySave) {
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.name);
        const int before = rows(c);
        forms::mv_edit_detail* f = open(c, c.missing);
        ASSERT_NE(f, nullptr);
        bar(f, "cmdAddNew");
        engine::Cursor& m = main(f, c);
        ASSERT_FALSE(m.eof());
        // Reports hang on the numeric `mid` and start with a status and a creation date; the other
        // tables carry the member key, which is the first opening argument.
        if (QLatin1String(c.table) == u"mldg") {
            EXPECT_EQ(m.value("mid").toInt(), 1);
            EXPECT_EQ(m.value("status").toInt(), 0);
            EXPECT_EQ(m.value("erstellt").toText(), "2024-06-14");
        } else {
            EXPECT_EQ(m.value("mkqnr").toText(), c.missing[0].toString());
        }
        c.fill(f);
        saveExpectingQuestion(f, c, ui::Answer::Yes);
        EXPECT_EQ(rows(c), before + 1);
        EXPECT_FALSE(m.hasChanges());
        // Nothing pending: the confirmed save says so at once, the direct save writes nothing.
        if (c.confirmed)
            dialogs.expectMessage("Änderung gespeichert.", "Speichern");
        bar(f, "cmdSave");
        close(f);
        // Checked in every pass, so a message that failed to appear is reported under the name of
        // the form that owed it.
        dialogs.verifyAllConsumed();
    }
}

TEST_F(DetailFormTest, SaveQuestionAnswersAndClosing) {
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.name);
        forms::mv_edit_detail* f = open(c, c.matching);
        ASSERT_NE(f, nullptr);
        engine::Cursor& m = main(f, c);
        c.change(f);
        // Without a registered change none of the questions below would be asked.
        ASSERT_TRUE(m.rowChanged());
        if (c.confirmed) {
            // Cancel leaves the change pending; No throws it away without a further message.
            saveExpectingQuestion(f, c, ui::Answer::Cancel);
            EXPECT_TRUE(m.rowChanged());
            saveExpectingQuestion(f, c, ui::Answer::No);
            EXPECT_FALSE(m.hasChanges());
            // No has discarded the first change, so closing needs a new one to ask about.
            c.change(f);
        }
        // Closing asks; Cancel keeps the form open with the change.
        close(f, ui::Answer::Cancel);
        // Fatal on purpose: `f` and the cursor are used again below and would be gone with the
        // form.
        ASSERT_FALSE(host.isNull());
        EXPECT_TRUE(m.rowChanged());
        close(f, ui::Answer::No);
        EXPECT_TRUE(host.isNull());
        dialogs.verifyAllConsumed();
    }
}

TEST_F(DetailFormTest, RefusedWriteKeepsTheChangesAndTheFormOpen) {
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.name);
        forms::mv_edit_detail* f = open(c, c.matching);
        ASSERT_NE(f, nullptr);
        engine::Cursor& m = main(f, c);
        c.change(f);
        failWrites(QLatin1String(c.table));
        // Queued for direct forms too, because closing asks regardless of `confirmed`. `close()`
        // is not used here, as the refusal has to be queued between the question and the click.
        dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
        dialogs.expectMessage("Änderungen konnten nicht gespeichert werden.", "Speichern");
        bar(f, "cmdClose");
        settle();
        ASSERT_FALSE(host.isNull());
        EXPECT_TRUE(m.rowChanged());
        heal(QLatin1String(c.table));
        // The change survived the refusal, so it is written now without being made again. A
        // successful close shows no further message.
        close(f, ui::Answer::Yes);
        EXPECT_TRUE(host.isNull());
        dialogs.verifyAllConsumed();
    }
}

TEST_F(DetailFormTest, ConfirmedSaveRefusesAnIncompleteRowButClosingWithYesWritesIt) {
    for (const FormCase& c : formCases()) {
        // A direct save has no completeness check that could refuse the row.
        if (!c.confirmed)
            continue;
        SCOPED_TRACE(c.name);
        const int before = rows(c);
        forms::mv_edit_detail* f = open(c, c.missing);
        ASSERT_NE(f, nullptr);
        bar(f, "cmdAddNew");
        if (QLatin1String(c.table) == u"mitgleh")
            T::type(f, "txtErfdat", ""); // an honour needs the honour and the date
        // Only the refusal is queued: completeness is checked before the save question is put.
        dialogs.expectMessage("Angaben sind unvollständig.", "Speichern");
        bar(f, "cmdSave");
        EXPECT_EQ(rows(c), before);
        EXPECT_TRUE(main(f, c).rowChanged());
        // The closing path does not check completeness, so the row just refused by `cmdSave` is
        // stored and the count rises by one.
        close(f, ui::Answer::Yes);
        EXPECT_EQ(rows(c), before + 1);
        dialogs.verifyAllConsumed();
    }
}

TEST_F(DetailFormTest, DeleteWritesAtOnce) {
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.name);
        const int before = rows(c);
        forms::mv_edit_detail* f = open(c, c.matching);
        ASSERT_NE(f, nullptr);
        dialogs.expectMessage("Datensatz löschen?", "Löschen", ui::Answer::Yes);
        if (c.deleted)
            dialogs.expectMessage(QString::fromUtf8(c.deleted), "Löschen");
        bar(f, "cmdDelete");
        // Read before the form closes, which shows that the deletion did not wait for a save. The
        // later close therefore asks nothing.
        EXPECT_EQ(rows(c), before - 1);
        EXPECT_TRUE(main(f, c).eof());
        close(f);
        dialogs.verifyAllConsumed();
    }
}

} // namespace
} // namespace mtest
