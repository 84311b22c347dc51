// The direct-debit form reached through the "Beitrag" menu: entry checks, which postings become
// which debits, the marks, the file at its target, the outcomes and the accompanying lists.
#include "dues/dtaus_checker.h"
#include "dues/dues_fixture.h"
#include "dues/frm_lastschrift.h"
#include "frame/menu_builder.h"
#include "platform/Shell.h"
#include "report/ReportPreview.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>

namespace {

using dtest::money;

// Appended after the placeholders are filled, so this part of the text takes no part in the arg()
// substitution.
const QString kQuestionTail = QStringLiteral(" < Euro auszuführen.\n\nLastschrift durchführen?");

// Builds the text the form must show before it collects anything. The caller passes the total
// already formatted as the form prints it: right-aligned to nine characters, so 15 Euro is "
// 15,00" and 266 Euro is "   266,00". The blanks belong to the comparison and must not be trimmed.
QString question(int count, const QString& total) {
    return QStringLiteral("Es sind > %1 < Buchungen mit einem Gesamtbetrag von > %2").arg(count).arg(total) +
           kQuestionTail;
}

// Shared ground for the tests: one club, three banks, helpers that fill members and postings, and
// a timer that dismisses previews. A test fills the tables, opens the form through the menu,
// queues the dialogs it expects in order, calls cmdDo_Click() and then compares the return code,
// the tables and the file.
class FrmLastschriftTest : public dtest::DuesTest {
protected:
    // The base fixture goes first because the inserts need its database. The German default locale
    // is needed for the "15.03.2024" and "266,00" forms used throughout, and the previous default
    // is kept so that TearDown can put it back.
    void SetUp() override {
        DuesTest::SetUp();
        locale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // With the flag off the lists come up as previews, which the timer below counts and
        // closes. Tests that want PDF files switch it on themselves.
        app().pdf_printer_treiber_ok = false;
        // The form's defaults are drawn from this row: the two short names join to "SV Tell
        // Oberdorf". The bank is called "Hausbank" here but "Sparkasse KölnBonn" in the bank
        // table, so a test can tell which of the two sources a field was filled from.
        sql("INSERT INTO area.ve (venr, kurzbez1, kurzbez2, langbez, bank, blz, kontonr) VALUES "
            "('0815', 'SV', 'Tell Oberdorf', 'Schützenverein Tell', 'Hausbank', '37050198', '123456')");
        // The picker test addresses these banks by list position: Haspa is expected at row 1 and
        // "Ohne Kunden" at row 2. Adding a bank here changes the row count that test checks and
        // may shift the positions. No seeded payer uses 10020030.
        sql("INSERT INTO area.blz (blz, bank) VALUES ('37050198', 'Sparkasse KölnBonn'), "
            "('20050550', 'Haspa'), ('10020030', 'Ohne Kunden')");
        // Close every preview that comes up, counting them.
        closer_.setInterval(5);
        // A preview is modal and blocks cmdDo_Click() in its own event loop, so it has to be
        // closed from a timer that fires inside that loop. Another modal window, such as the bank
        // picker, fails the cast and is left alone.
        QObject::connect(&closer_, &QTimer::timeout, [this] {
            if (auto* preview = qobject_cast<report::ReportPreview*>(QApplication::activeModalWidget())) {
                // The page count is taken before reject(), while the preview is still up. The
                // tests use the length of this list as the number of previews shown.
                previews << preview->pageCount();
                preview->reject();
            }
        });
        closer_.start();
    }
    // The timer stops before the base fixture takes its things down, so no tick runs in between.
    // The locale is process-wide and would otherwise leak into later tests.
    void TearDown() override {
        closer_.stop();
        QLocale::setDefault(locale_);
        DuesTest::TearDown();
    }

    // The form as the menu opens it.
    dues::FrmLastschrift* openForm() {
        // Going through the real menu also checks that the entry exists, carries the right caption
        // and opens the form. The function returns a value, so gtest's ASSERT macros cannot be
        // used here; it returns null on failure and the callers assert on that. The caller deletes
        // the form.
        app().loadMenu(QStringLiteral("mv_menu"));
        QAction* entry = frame::menus::barOf(QStringLiteral("beitrag"), 8);
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return nullptr;
        // The ampersand marks the keyboard mnemonic in Qt captions and is dropped before
        // comparing.
        EXPECT_EQ(entry->text().remove(QLatin1Char('&')), QStringLiteral("Lastschrift"));
        entry->trigger();
        // Lets work queued by the trigger finish before the form is looked up under its registered
        // name.
        QApplication::processEvents();
        return qobject_cast<dues::FrmLastschrift*>(
            ui::FormRegistry::instance().find(QStringLiteral("frm_lastschrift")));
    }
    QLineEdit* edit(QWidget* form, const char* name) {
        auto* e = form->findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    QCheckBox* check(QWidget* form, const char* name) {
        return form->findChild<QCheckBox*>(QString::fromLatin1(name));
    }
    void chooseKind(QWidget* form, const QString& kind) {
        auto* list = form->findChild<QComboBox*>(QStringLiteral("lstBetragArt"));
        // findText() gives -1 for an unknown kind, which clears the selection. The assertion below
        // turns that into a failure naming the kind, where the run would otherwise only complain
        // that nothing was chosen.
        list->setCurrentIndex(list->findText(kind));
        ASSERT_GE(list->currentIndex(), 0) << kind.toStdString();
    }
    // The form proposes this same path by default, in a TMP folder beside the current database.
    // Runs that do not touch the output field therefore write here.
    QString target() { return QFileInfo(app().aktdb).dir().filePath(QStringLiteral("TMP/DTAUS0.TXT")); }

    // A member named after his mid ("Vn<mid>", "Fn<mid>").
    void member(int64_t mid, dtest::Fields fields) {
        // The defaults go in front so that the loop below meets them first and the caller's values
        // later.
        fields.insert(fields.begin(), {{"mid", mid},
                                       {"vname", QStringLiteral("Vn%1").arg(mid)},
                                       {"fname", QStringLiteral("Fn%1").arg(mid)}});
        // Keeps one entry per column, the last value winning. For member 4 the default "Vn4" is
        // replaced by the caller's "Jürgen" while "Fn4" stays, so the insert does not name a
        // column twice.
        dtest::Fields unique;
        for (const auto& f : fields) {
            auto it =
                std::find_if(unique.begin(), unique.end(), [&](const auto& u) { return u.first == f.first; });
            if (it != unique.end())
                it->second = f.second;
            else
                unique.push_back(f);
        }
        addMember(unique);
    }
    // Adds an open posting that is neither collected nor stopped: the amount stands in betrag_s
    // and betrag_h is 0. mid is the payer, while fuerMid and fuer name the member it is paid for,
    // with 0 and "-" standing for the payer's own.
    void posting(int64_t id, int64_t mid, const QString& kind, double amount, int64_t fuerMid = 0,
                 const QString& fuer = QStringLiteral("-"), int ausFeld = 0, const dtest::Fields& more = {}) {
        dtest::Fields f{{"id", id},
                        {"mid", mid},
                        {"betragsart", kind},
                        {"betrag_s", money(amount)},
                        {"betrag_h", money(0)},
                        {"offen", true},
                        {"einzug", false},
                        {"stoplast", false},
                        {"fuer_mid", fuerMid},
                        {"fuer_mitgl", fuer},
                        {"aus_feld", ausFeld}};
        // Overrides replace columns already in the list and nothing else. A name that is not among
        // them is dropped silently, unlike in member(), where it is appended.
        for (const auto& [name, v] : more)
            for (auto& field : f)
                if (field.first == name)
                    field.second = v;
        addPosting(f);
    }

    // Payers: 1 and 2 (who pays for 3 and 4, account holder set) are sound, 5 has no mandate,
    // 6 a bad account, 7 a short bank code, 8 banks elsewhere, 10 has postings that sum to 0.
    void seed() {
        // The bank shared by the payers 1, 2, 5, 6 and 10, and also the club's own. Restricting a
        // run to it leaves out 7 and 8.
        const QString h = QStringLiteral("37050198");
        member(1, {{"kontonr", "1234567"}, {"blz", h}});
        // The blanks around the account number must not make it count as faulty. The account
        // holder replaces the member's name on the debit and brings umlauts and a comma: "Müller,
        // Käthe" appears in the file as "MUELLER, KAETHE".
        member(2, {{"kontonr", " 7654321 "}, {"blz", h}, {"bankinh", QString::fromUtf8("Müller, Käthe")}});
        member(3, {{"zahler", 2}});
        // A first name with an umlaut tests the text conversion in the purpose lines. It also
        // tests their order: Jürgen is listed before Vn3 although his mid is higher.
        member(4, {{"zahler", 2}, {"vname", QString::fromUtf8("Jürgen")}});
        // Without the mandate his posting is passed over quietly. He does not appear in the
        // message about faulty bank details, although his bank data are sound.
        member(5, {{"kontonr", "5555"}, {"blz", h}, {"bankeinzug", false}});
        member(6, {{"kontonr", "12AB"}, {"blz", h}});
        member(7, {{"kontonr", "777"}, {"blz", "2005"}});
        member(8, {{"kontonr", "888"}, {"blz", "20050550"}});
        member(10, {{"kontonr", "1010"}, {"blz", h}});
        const QString mb = QStringLiteral("Mitgliedsbeitrag");
        posting(1, 1, mb, 50);
        // This kind begins with the name of the other one. A run for "Mitgliedsbeitrag" must leave
        // it out, so the kind has to match as a whole.
        posting(2, 1, QStringLiteral("Mitgliedsbeitrag Jugend"), 20);
        posting(3, 2, mb, 60);
        posting(4, 2, mb, 30, 3, QStringLiteral("Vn3 Fn3"));
        posting(5, 2, mb, 25, 4, QString::fromUtf8("Jürgen Fn4"));
        // A second posting for member 3 under another kind. Per payer and with every kind it
        // merges with posting 4 into one line, 30 + 10 = 40,00; per posting it makes a debit of
        // its own.
        posting(6, 2, QStringLiteral("Betrag 1"), 10, 3, QStringLiteral("Vn3 Fn3"), 1);
        posting(7, 5, mb, 40);
        posting(8, 6, mb, 45);
        posting(9, 7, mb, 35);
        posting(10, 8, mb, 15);
        // The next postings of payer 1 have amounts of their own, so a wrongly collected one shows
        // in the total. The stopped one and those with an empty offen or einzug stay out, whereas
        // an empty stoplast does not hold a posting back.
        posting(11, 1, mb, 99, 0, "-", 0, {{"stoplast", true}});
        posting(12, 1, mb, 88, 0, "-", 0, {{"offen", engine::Value()}});
        // Per payer the two sum to 20 - 20 = 0, so there is no debit and neither is marked. Per
        // posting the 20 is collected on its own and the negative one is left open.
        posting(13, 10, mb, 20);
        posting(14, 10, mb, -20);
        posting(15, 1, mb, 77, 0, "-", 0, {{"einzug", engine::Value()}});
        posting(16, 1, mb, 66, 0, "-", 0, {{"stoplast", engine::Value()}}); // not stopped
    }
    // Needed between runs in one test: the seed reuses fixed ids, and a file left at the target
    // would bring up the question about deleting it.
    void clear() {
        for (const char* t : {"mitgl", "mitglbu", "a_satz", "c_satz"})
            sql(QStringLiteral("DELETE FROM area.%1").arg(QString::fromLatin1(t)));
        QFile::remove(target());
    }
    // Reads the written file back and flattens each debit to "name|bank code|cents|purpose lines",
    // in file order. Amounts are whole cents, so 50 Euro reads 5000.
    QStringList debitsInFile() {
        QStringList out;
        for (const auto& d : dtest::checkDtausFile(target()).debits)
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(d.name, d.blzPayer)
                       .arg(d.cents)
                       .arg(d.lines.join(" / "));
        return out;
    }
    // Ids of the postings marked as collected. Those with einzug 0 or empty do not match.
    QStringList collected() { return rows("SELECT id FROM area.mitglbu WHERE einzug = 1 ORDER BY id"); }

    QList<int> previews;

private:
    QTimer closer_;
    QLocale locale_;
};

// Runs the same seed through the ways of grouping and selecting. The expected totals follow from
// the seed: per posting with one kind it is 50 + 66 + 60 + 30 + 25 + 15 + 20 = 266,00. Per payer
// the 20 of payer 10 cancels out, leaving 246,00.
TEST_F(FrmLastschriftTest, RunCasesMakeTheirDebitsAndMarkWhatTheyCollect) {
    // Only payers who would otherwise be debited are named: 6 for the letters in his account
    // number, 7 for the four-digit bank code. The message puts the last name first.
    const QString skipped =
        QStringLiteral("Wegen fehlerhafter Bankverbindung übergangen:\n6 Fn6, Vn6\n7 Fn7, Vn7");
    const QString h = QStringLiteral("37050198");
    // One way to fill in the form and what must come of it. The debits are compared in file order
    // and the ids in ascending order, so the lists below must keep theirs.
    struct Case {
        const char* name;
        bool zusammen;
        const char* kind; // nullptr: "Alle "
        const char* nurBlz;
        const char* vw2;
        // False only for the run restricted to 20050550: neither faulty payer is at that bank, so
        // neither is looked at and no message may appear.
        bool skipMessage;
        QStringList debits;
        QStringList collected;
        const char* total;
    };
    const QString b = QStringLiteral("BEITRAG 2024");
    const std::vector<Case> cases{
        {"per posting, one kind",
         false,
         "Mitgliedsbeitrag",
         nullptr,
         "",
         true,
         {"FN1 VN1|" + h + "|5000|" + b, "FN1 VN1|" + h + "|6600|" + b, "MUELLER, KAETHE|" + h + "|6000|" + b,
          "MUELLER, KAETHE|" + h + "|3000|" + b + " / VN3 FN3   30,00",
          "MUELLER, KAETHE|" + h + "|2500|" + b + " / JUERGEN FN4   25,00", "FN8 VN8|20050550|1500|" + b,
          "FN10 VN10|" + h + "|2000|" + b},
         {"1", "3", "4", "5", "10", "13", "16"},
         "   266,00"},
        {"per payer, one kind",
         true,
         "Mitgliedsbeitrag",
         nullptr,
         "Danke",
         true,
         {"FN1 VN1|" + h + "|11600|" + b + " / DANKE",
          "MUELLER, KAETHE|" + h + "|11500|" + b + " / DANKE / JUERGEN FN4   25,00 / VN3 FN3   30,00",
          "FN8 VN8|20050550|1500|" + b + " / DANKE"},
         {"1", "3", "4", "5", "10", "16"},
         "   246,00"},
        {"per payer, every kind",
         true,
         nullptr,
         nullptr,
         "",
         true,
         {"FN1 VN1|" + h + "|13600|" + b,
          "MUELLER, KAETHE|" + h + "|12500|" + b + " / JUERGEN FN4   25,00 / VN3 FN3   40,00",
          "FN8 VN8|20050550|1500|" + b},
         {"1", "2", "3", "4", "5", "6", "10", "16"},
         "   276,00"},
        {"per posting, every kind",
         false,
         nullptr,
         nullptr,
         "",
         true,
         {"FN1 VN1|" + h + "|5000|" + b, "FN1 VN1|" + h + "|2000|" + b, "FN1 VN1|" + h + "|6600|" + b,
          "MUELLER, KAETHE|" + h + "|6000|" + b, "MUELLER, KAETHE|" + h + "|3000|" + b + " / VN3 FN3   30,00",
          "MUELLER, KAETHE|" + h + "|2500|" + b + " / JUERGEN FN4   25,00",
          "MUELLER, KAETHE|" + h + "|1000|" + b + " / VN3 FN3   10,00", "FN8 VN8|20050550|1500|" + b,
          "FN10 VN10|" + h + "|2000|" + b},
         {"1", "2", "3", "4", "5", "6", "10", "13", "16"},
         "   296,00"},
        {"restricting bank",
         false,
         nullptr,
         "20050550",
         "",
         false,
         {"FN8 VN8|20050550|1500|" + b},
         {"10"},
         "    15,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous run marked postings and wrote a file, so each case starts from empty tables
        // and a free target.
        clear();
        seed();
        auto* form = openForm();
        ASSERT_NE(form, nullptr);
        edit(form, "txt_vw1")->setText("Beitrag 2024");
        edit(form, "txt_vw2")->setText(QString::fromLatin1(c.vw2));
        edit(form, "txt_ZahlDat")->setText("15.03.2024");
        check(form, "chkzusammen")->setChecked(c.zusammen);
        if (c.kind)
            chooseKind(form, QString::fromLatin1(c.kind));
        else
            check(form, "chkAlle")->setChecked(true);
        if (c.nurBlz)
            edit(form, "txt_nur_blz")->setText(QString::fromLatin1(c.nurBlz));
        // The dialogs are queued in the order the form shows them: the faulty payers first, then
        // the question, then the outcome.
        if (c.skipMessage)
            dialogs.expectMessage(skipped, "Lastschrift").withIcon(ui::Icon::Information);
        dialogs.expectMessage(question(int(c.debits.size()), QString::fromLatin1(c.total)), "Lastschrift")
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::OkCancel);
        dialogs.expectMessage("Lastschrift durchgeführt.", "Lastschrift").withIcon(ui::Icon::Information);
        previews.clear();
        EXPECT_EQ(form->cmdDo_Click(), dues::LastDone);
        dialogs.verifyAllConsumed();
        EXPECT_EQ(debitsInFile(), c.debits);
        // The file is built under the target's name plus ".tmp". After a completed run only the
        // final name may remain.
        EXPECT_FALSE(QFile::exists(target() + ".tmp"));
        EXPECT_EQ(collected(), c.collected);
        // A collected posting is closed and credited in full, with the payment date from the form
        // and "LS " plus the first purpose line as its text. The query counts deviations, so 0 is
        // expected.
        EXPECT_EQ(
            rows("SELECT count(*) FROM area.mitglbu WHERE einzug = 1 AND (offen <> 0 OR betrag_h <> betrag_s "
                 "OR zahldat <> '2024-03-15' OR buchtext <> 'LS Beitrag 2024')"),
            QStringList{"0"});
        // Everything not collected is as it was.
        EXPECT_EQ(
            rows("SELECT count(*) FROM area.mitglbu WHERE einzug IS NOT 1 AND (betrag_h <> 0 OR zahldat IS "
                 "NOT NULL OR buchtext IS NOT NULL OR offen IS 0)"),
            QStringList{"0"});
        // The newest a_satz row is this run, and its c_satz rows must match the debits in number.
        // This ties the stored run to the written file.
        EXPECT_EQ(rows("SELECT count(*) FROM area.c_satz WHERE a_id = (SELECT max(id) FROM area.a_satz)"),
                  QStringList{QString::number(c.debits.size())});
        EXPECT_EQ(previews.size(), 2); // the list, then the note
        EXPECT_TRUE(form->findChild<QPushButton*>("cmdReport")->isEnabled());
        delete form;
    }
}

// Each step spoils one field, expects exactly its message and then repairs the field, so that the
// next step reaches the check behind it. A check moved in the form would bring up the wrong
// message here.
TEST_F(FrmLastschriftTest, EntryChecksStopInOrderWithTheFocusInTheField) {
    seed();
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    form->show();
    const QStringList before = snapshot();
    struct Step {
        const char* field;
        const char* bad;
        const char* message;
        const char* good;
    };
    // The account may have at most ten digits, so the eleven here fail, and the bank code needs
    // eight. Zeros alone are refused for both. A single blank counts as no recipient.
    for (const Step& s : {Step{"txt_konto", "", "Konto nicht angegeben.", "123456"},
                          Step{"txt_konto", "12345678901", "Kontonummer falsch.", "123456"},
                          Step{"txt_konto", "0000", "Kontonummer falsch.", "123456"},
                          Step{"txt_blz", "", "Bankleitzahl nicht angegeben.", "37050198"},
                          Step{"txt_blz", "3705", "Bankleitzahl falsch.", "37050198"},
                          Step{"txt_blz", "00000000", "Bankleitzahl falsch.", "37050198"},
                          Step{"txt_empfaenger", " ", "Empfänger nicht angegeben.", "SV Tell"},
                          Step{"txt_vw1", "", "Verwendungszweck nicht angegeben.", "Beitrag"},
                          Step{"txt_ZahlDat", "", "Datum nicht angegeben.", "15.03.2024"},
                          Step{"txt_nur_blz", "2005", "Bankleitzahl falsch.", "20050550"},
                          Step{"txt_ausgabedatei", "", "Datein- Name/Pfad nicht angegeben.", nullptr},
                          Step{nullptr, nullptr, "Lastschrift von?", nullptr}}) {
        SCOPED_TRACE(s.message);
        if (s.field)
            edit(form, s.field)->setText(QString::fromUtf8(s.bad));
        dialogs.expectMessage(QString::fromUtf8(s.message), "Fehler").withIcon(ui::Icon::Information);
        // A failed entry check returns -1, which keeps it apart from the outcomes of a run that
        // got under way.
        EXPECT_EQ(form->cmdDo_Click(), -1);
        dialogs.verifyAllConsumed();
        // Asks the form for its focused child and not the application, so the result does not
        // depend on the window being active on the test machine.
        QWidget* focus = form->focusWidget();
        if (s.field) {
            EXPECT_EQ(focus ? focus->objectName() : QString(), QString::fromLatin1(s.field));
        }
        // The output path is only known at run time, so its step has no fixed good value and takes
        // target() in the branch below.
        if (s.good)
            edit(form, s.field)->setText(QString::fromLatin1(s.good));
        else if (s.field)
            edit(form, s.field)->setText(target());
    }
    // Entered as "37050198", but the field shows it in groups of three, three and two digits.
    EXPECT_EQ(edit(form, "txt_blz")->text(), "370 501 98");
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(QFile::exists(target()));
    delete form;
}

TEST_F(FrmLastschriftTest, DefaultsComeFromTheClubAndTheOutputFileNameIsKept) {
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Lastschrift von Beitrag...");
    EXPECT_EQ(edit(form, "txt_konto")->text(), "123456");
    EXPECT_EQ(edit(form, "txt_blz")->text(), "370 501 98");
    EXPECT_EQ(edit(form, "txt_bank")->text(), "Hausbank");
    EXPECT_EQ(edit(form, "txt_empfaenger")->text(), "SV Tell Oberdorf");
    // This text stands for no restriction. The runs that leave the field alone collect from every
    // bank.
    EXPECT_EQ(edit(form, "txt_nur_blz")->text(), "<Alle>");
    EXPECT_EQ(edit(form, "txt_ausgabedatei")->text(), target());
    EXPECT_EQ(app()._name_dtaus_file, "DTAUS0.TXT");
    // Nothing has been stored yet, so there is no run whose lists could be printed.
    EXPECT_FALSE(form->findChild<QPushButton*>("cmdReport")->isEnabled());
    EXPECT_TRUE(form->findChild<QRadioButton*>("optName")->isChecked());

    // An empty result stands for a cancelled file dialog. The path already in the field must
    // survive it.
    dialogs.expectSaveFile("Dateiname", std::nullopt);
    form->findChild<QPushButton*>("cmdPutFile")->click();
    EXPECT_EQ(edit(form, "txt_ausgabedatei")->text(), target());
    const QString chosen = QDir(home()).filePath("bank/LS_MAERZ.TXT");
    dialogs.expectSaveFile("Dateiname", chosen);
    form->findChild<QPushButton*>("cmdPutFile")->click();
    // The field may hold the platform's own separators, so they are converted before comparing.
    // The application keeps the bare file name without its folder.
    EXPECT_EQ(QDir::fromNativeSeparators(edit(form, "txt_ausgabedatei")->text()), chosen);
    EXPECT_EQ(app()._name_dtaus_file, "LS_MAERZ.TXT");
    dialogs.verifyAllConsumed();
    delete form;
}

// Uses the smallest run that succeeds, one debit of 15,00, so that each test can disturb a single
// step and check what is left behind.
class RunOutcomes : public FrmLastschriftTest {
protected:
    dues::FrmLastschrift* ready() {
        seed();
        auto* form = openForm();
        if (!form)
            return nullptr;
        edit(form, "txt_vw1")->setText("Beitrag");
        edit(form, "txt_ZahlDat")->setText("15.03.2024");
        // This also keeps the faulty payers 6 and 7 out of the selection, so no message about them
        // has to be expected.
        edit(form, "txt_nur_blz")->setText("20050550"); // payer 8 alone
        check(form, "chkAlle")->setChecked(true);
        return form;
    }
    QString oneDebit() { return question(1, QStringLiteral("    15,00")); }
    void writeOld() {
        // The TMP folder may not exist before the first run, and opening the file would then fail.
        QDir().mkpath(QFileInfo(target()).path());
        QFile f(target());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alt");
    }
    // An unreadable or absent file gives empty bytes, which differ from the "alt" written by
    // writeOld().
    QByteArray targetBytes() {
        QFile f(target());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString existing() {
        return QStringLiteral("Datei\n\n") + target() +
               QStringLiteral("\n\nBereits vorhanden.\n\nSoll diese gelöscht werden?");
    }
};

TEST_F(RunOutcomes, CancelLeavesTablesAndTargetAlone) {
    auto* form = ready();
    ASSERT_NE(form, nullptr);
    const QStringList before = snapshot();
    dialogs.expectMessage(oneDebit(), "Lastschrift", ui::Answer::Cancel);
    dialogs.expectMessage("Lastschrift abgebrochen.", "Fehler").withIcon(ui::Icon::Information);
    EXPECT_EQ(form->cmdDo_Click(), dues::LastCancelled);
    dialogs.verifyAllConsumed();
    // By the time of the question the debits have been prepared, so cancelling has to undo work:
    // no mark, no a_satz row, no file under either name and no open transaction may remain.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(rows("SELECT count(*) FROM area.a_satz"), QStringList{"0"});
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_FALSE(QFile::exists(target() + ".tmp"));
    EXPECT_FALSE(form->findChild<QPushButton*>("cmdReport")->isEnabled());
    EXPECT_FALSE(db().inTransaction());
    delete form;
}

TEST_F(RunOutcomes, AFailedStoreWritesNothingAndLeavesNoFile) {
    auto* form = ready();
    ASSERT_NE(form, nullptr);
    const QStringList before = snapshot();
    // The debit rows cannot be stored: the table refuses them.
    sql("CREATE TRIGGER temp.no_debits BEFORE INSERT ON area.c_satz BEGIN SELECT RAISE(ABORT, 'gesperrt'); "
        "END");
    dialogs.expectMessage(oneDebit(), "Lastschrift");
    dialogs.expectMessage("Lastschrift nicht durchgeführt.", "Fehler").withIcon(ui::Icon::Information);
    EXPECT_EQ(form->cmdDo_Click(), dues::LastFailed);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(snapshot(), before);
    // ABORT undoes only the failing insert and leaves the transaction open. An a_satz row stored
    // before it disappears only if the form rolls back, which is also why the transaction state is
    // checked below.
    EXPECT_EQ(rows("SELECT count(*) FROM area.a_satz"), QStringList{"0"});
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_FALSE(QFile::exists(target() + ".tmp"));
    EXPECT_FALSE(db().inTransaction());
    delete form;
}

TEST_F(RunOutcomes, AnUnwritableTargetShowsTheWritersMessageThenNine) {
    auto* form = ready();
    ASSERT_NE(form, nullptr);
    const QStringList before = snapshot();
    // "datei" is made a regular file, so no file can be created beneath it, whatever rights the
    // test runs with.
    const QString blocked = QDir(home()).filePath("datei/DTAUS0.TXT");
    QFile blocker(QDir(home()).filePath("datei"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    edit(form, "txt_ausgabedatei")->setText(blocked);
    // No question about the total is expected, here or for the broken device below: the file is
    // written before the user is asked, so a failed write ends the run earlier.
    dialogs.expectMessage("Datei\n\n" + blocked + "\n\nkonnte nicht erstellt werden.", "DTAUS - Fehler");
    dialogs.expectMessage("Lastschrift nicht durchgeführt.", "Fehler");
    EXPECT_EQ(form->cmdDo_Click(), dues::LastFailed);
    dialogs.verifyAllConsumed();

    // A write that stops short.
    edit(form, "txt_ausgabedatei")->setText(target());
    // Replaces the device the form writes to. This one opens normally, so the run gets past
    // creating the file and fails at the write itself, which has a message of its own.
    form->dtausDevices = [](const QString&) -> std::unique_ptr<QIODevice> {
        struct Broken : QIODevice {
            Broken() { open(QIODevice::WriteOnly); }
            // Pure virtual in QIODevice, so it must be defined although nothing reads from this
            // device.
            qint64 readData(char*, qint64) override { return -1; }
            qint64 writeData(const char*, qint64) override { return -1; }
        };
        return std::make_unique<Broken>();
    };
    dialogs.expectMessage("Fehler beim Schreiben in die DTAUS.", "DTAUS - Fehler");
    dialogs.expectMessage("Lastschrift nicht durchgeführt.", "Fehler");
    EXPECT_EQ(form->cmdDo_Click(), dues::LastFailed);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_FALSE(QFile::exists(target() + ".tmp"));
    delete form;
}

// Three runs on one form against the same old file: deletion refused, deletion allowed but the run
// cancelled, and finally a stored run. The old content may disappear only in the third.
TEST_F(RunOutcomes, AnExistingFileIsReplacedOnlyByAStoredRun) {
    auto* form = ready();
    ASSERT_NE(form, nullptr);
    writeOld();
    const QStringList before = snapshot();
    dialogs.expectMessage(existing(), "DTAUS erstellen", ui::Answer::Cancel).withIcon(ui::Icon::Question);
    // Refusing the deletion ends the run before the total is asked for and is reported in the same
    // way as an empty selection.
    dialogs.expectMessage("Keine Buchungen gefunden.", "Lastschrift");
    EXPECT_EQ(form->cmdDo_Click(), dues::LastNothing);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(targetBytes(), "alt");
    EXPECT_EQ(snapshot(), before);

    // Ok here is only permission. The old file must outlast the cancelled question that follows,
    // so it can be replaced no earlier than when the run is stored.
    dialogs.expectMessage(existing(), "DTAUS erstellen", ui::Answer::Ok);
    dialogs.expectMessage(oneDebit(), "Lastschrift", ui::Answer::Cancel);
    dialogs.expectMessage("Lastschrift abgebrochen.", "Fehler");
    EXPECT_EQ(form->cmdDo_Click(), dues::LastCancelled);
    EXPECT_EQ(targetBytes(), "alt");
    EXPECT_FALSE(QFile::exists(target() + ".tmp"));

    dialogs.expectMessage(existing(), "DTAUS erstellen", ui::Answer::Ok);
    dialogs.expectMessage(oneDebit(), "Lastschrift");
    dialogs.expectMessage("Lastschrift durchgeführt.", "Lastschrift");
    EXPECT_EQ(form->cmdDo_Click(), dues::LastDone);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(debitsInFile(), QStringList{"FN8 VN8|20050550|1500|BEITRAG"});
    EXPECT_EQ(collected(), QStringList{"10"});
    delete form;
}

TEST_F(RunOutcomes, NothingToCollectIsNothingFound) {
    auto* form = ready();
    ASSERT_NE(form, nullptr);
    // The code is in the bank table and passes the entry check, so the run really selects and
    // comes back empty. It then asks nothing and creates no file.
    edit(form, "txt_nur_blz")->setText("10020030"); // a bank without payers
    dialogs.expectMessage("Keine Buchungen gefunden.", "Lastschrift");
    EXPECT_EQ(form->cmdDo_Click(), dues::LastNothing);
    dialogs.verifyAllConsumed();
    EXPECT_FALSE(QFile::exists(target()));
    delete form;
}

TEST_F(RunOutcomes, BegleitlistenPrintTheLastStoredRunAfterAFailedOne) {
    auto* form = ready();
    ASSERT_NE(form, nullptr);
    // With the flag on, the lists are written as PDF files and handed to the shell instead of
    // coming up as previews.
    app().pdf_printer_treiber_ok = true;
    QStringList opened;
    // Catches the request to open each PDF, so no viewer starts and the order can be checked: the
    // list first, then the note.
    platform::ScopedOpenHandler handler([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    dialogs.expectMessage(oneDebit(), "Lastschrift");
    dialogs.expectMessage("Lastschrift durchgeführt.", "Lastschrift");
    EXPECT_EQ(form->cmdDo_Click(), dues::LastDone);
    const QDir lists(app().c_listen_pfad);
    EXPECT_EQ(opened,
              (QStringList{lists.filePath("begleit_liste.pdf"), lists.filePath("begleit_zettel.pdf")}));
    const QString liste = pdfText(lists.filePath("begleit_liste.pdf"));
    EXPECT_TRUE(liste.contains("FN8 VN8")) << liste.toStdString();
    // The bank's name is not part of the member's data; it is looked up in the bank table by code.
    EXPECT_TRUE(liste.contains("Haspa")) << liste.toStdString();
    EXPECT_TRUE(liste.contains("15,00")) << liste.toStdString();
    const QString zettel = pdfText(lists.filePath("begleit_zettel.pdf"));
    EXPECT_TRUE(zettel.contains("DTAUS0.TXT")) << zettel.toStdString();
    EXPECT_TRUE(zettel.contains("SV TELL OBERDORF")) << zettel.toStdString();

    // A later run whose store fails keeps the stored run's file and "Begleitlisten" with it.
    const QByteArray stored = targetBytes();
    // Deleting the list makes sure that the text read at the end comes from a new printout and not
    // from the first run.
    QFile::remove(lists.filePath("begleit_liste.pdf"));
    // Selects other payers than the stored run, so the two can be told apart in the printed list.
    edit(form, "txt_nur_blz")->setText("37050198");
    sql("CREATE TRIGGER temp.no_runs BEFORE INSERT ON area.a_satz BEGIN SELECT RAISE(ABORT, 'gesperrt'); "
        "END");
    dialogs.expectMessage("Wegen fehlerhafter Bankverbindung übergangen:\n6 Fn6, Vn6", "Lastschrift");
    dialogs.expectMessage(existing(), "DTAUS erstellen", ui::Answer::Ok);
    // Per posting at 37050198: payer 1 gives 50 + 20 + 66, payer 2 gives 60 + 30 + 25 + 10 and
    // payer 10 gives 20. That makes eight debits and 281,00. Payer 7 is not named above because
    // his code does not match this bank.
    dialogs.expectMessage(question(8, QStringLiteral("   281,00")), "Lastschrift");
    dialogs.expectMessage("Lastschrift nicht durchgeführt.", "Fehler");
    EXPECT_EQ(form->cmdDo_Click(), dues::LastFailed);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(targetBytes(), stored);
    // Still the two from the first run: a failed run prints nothing.
    EXPECT_EQ(opened.size(), 2);
    auto* report = form->findChild<QPushButton*>("cmdReport");
    ASSERT_TRUE(report->isEnabled());
    opened.clear();
    report->click();
    EXPECT_EQ(opened.size(), 2);
    // Payer 8 belongs to the stored run only. Finding him shows that the button prints what was
    // stored and not the selection that failed.
    EXPECT_TRUE(pdfText(lists.filePath("begleit_liste.pdf")).contains("FN8 VN8"));
    delete form;
}

TEST_F(FrmLastschriftTest, BadBankDetailsOfTheOnlyPayerAreNamedThenNothingFound) {
    // An account or a bank code of zeros: the bank would refuse the whole file.
    for (const auto& [konto, blz] : {std::pair{"0000000", "37050198"}, std::pair{"4711", "00000000"}}) {
        SCOPED_TRACE(blz);
        clear();
        member(6, {{"kontonr", konto}, {"blz", blz}});
        posting(1, 6, "Mitgliedsbeitrag", 45);
        auto* form = openForm();
        ASSERT_NE(form, nullptr);
        // The payment date is not set here or in the tests below, so the form's own default has to
        // satisfy the entry check.
        edit(form, "txt_vw1")->setText("Beitrag");
        check(form, "chkAlle")->setChecked(true);
        dialogs.expectMessage("Wegen fehlerhafter Bankverbindung übergangen:\n6 Fn6, Vn6", "Lastschrift");
        dialogs.expectMessage("Keine Buchungen gefunden.", "Lastschrift");
        EXPECT_EQ(form->cmdDo_Click(), dues::LastNothing);
        dialogs.verifyAllConsumed();
        EXPECT_EQ(collected(), QStringList{});
        // The posting stays open and unmarked, so it can be collected once the bank details are
        // corrected.
        EXPECT_EQ(rows("SELECT offen, einzug FROM area.mitglbu"), QStringList{"1|0"});
        EXPECT_FALSE(QFile::exists(target()));
        delete form;
    }
}

// A debit holds seven purpose lines. Two are taken by the form's own text, which leaves five for
// six children: the last one gets no line, but the amount is still collected. The total is 10 + 11
// + 12 + 13 + 14 + 15 = 75,00.
TEST_F(FrmLastschriftTest, SeventhLineIsTheLastWhileEveryChildIsCollected) {
    member(1, {{"kontonr", "1"}, {"blz", "37050198"}});
    for (int child = 0; child < 6; ++child) {
        member(10 + child, {{"zahler", 1}});
        posting(1 + child, 1, "Mitgliedsbeitrag", 10 + child, 10 + child,
                QStringLiteral("Kind %1").arg(child));
    }
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    edit(form, "txt_vw1")->setText("Beitrag");
    edit(form, "txt_vw2")->setText("Jahr 2024");
    check(form, "chkAlle")->setChecked(true);
    check(form, "chkzusammen")->setChecked(true);
    dialogs.expectMessage(question(1, QStringLiteral("    75,00")), "Lastschrift");
    dialogs.expectMessage("Lastschrift durchgeführt.", "Lastschrift");
    EXPECT_EQ(form->cmdDo_Click(), dues::LastDone);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(debitsInFile(),
              QStringList{"FN1 VN1|37050198|7500|BEITRAG / JAHR 2024 / KIND 0   10,00 / "
                          "KIND 1   11,00 / KIND 2   12,00 / KIND 3   13,00 / KIND 4   14,00"});
    // The first purpose line sits in the fixed part of the record and the other six are extension
    // parts, hence "06". The length follows from that: 187 + 6 * 29 = 361.
    EXPECT_EQ(rows("SELECT c_lang, f_18, f_31 FROM area.c_satz"), QStringList{"0361|06|KIND 4   14,00"});
    EXPECT_EQ(collected().size(), 6);
    delete form;
}

// "123.456,78" has ten characters, one more than the width to which smaller totals are padded. It
// must appear whole, without cut digits or leading blanks. Cancelling is enough, since only the
// question matters here.
TEST_F(FrmLastschriftTest, APictureOverflowingTotalIsShownInFull) {
    member(1, {{"kontonr", "1"}, {"blz", "37050198"}});
    posting(1, 1, "Mitgliedsbeitrag", 123456.78);
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    edit(form, "txt_vw1")->setText("Beitrag");
    check(form, "chkAlle")->setChecked(true);
    dialogs.expectMessage(question(1, QStringLiteral("123.456,78")), "Lastschrift", ui::Answer::Cancel);
    dialogs.expectMessage("Lastschrift abgebrochen.", "Fehler");
    EXPECT_EQ(form->cmdDo_Click(), dues::LastCancelled);
    dialogs.verifyAllConsumed();
    delete form;
}

// The bank picker from the form's two "..." buttons.
TEST_F(FrmLastschriftTest, PickerFillsTheFieldsOfItsCode) {
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    auto pick = [&](const char* button, int row, bool take) {
        // The click below blocks until the picker closes, so its handling is queued beforehand and
        // runs inside the picker's event loop. The values are captured by copy because the lambda
        // runs later.
        QTimer::singleShot(0, [=] {
            auto* picker = QApplication::activeModalWidget();
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->windowTitle(), "Bank wählen...");
            auto* list = picker->findChild<QTreeWidget*>("lstMITGL");
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->topLevelItemCount(), 3);
            list->setCurrentItem(list->topLevelItem(row));
            // The captions end in blanks, one after "Übernehmen" and two after "Schließen", and
            // must match exactly once the mnemonic is removed.
            for (auto* b : picker->findChildren<QPushButton*>())
                if (b->text().remove(QLatin1Char('&')) == (take ? "Übernehmen " : "Schließen  "))
                    b->click();
        });
        form->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    };
    // Each of the two buttons fills its own pair of fields. After each pick the other pair is
    // checked as well, to show that it was not touched.
    pick("cmdNurBLZ", 1, true);
    EXPECT_EQ(edit(form, "txt_nur_blz")->text(), "200 505 50");
    EXPECT_EQ(edit(form, "txt_nur_bank")->text(), "Haspa");
    EXPECT_EQ(edit(form, "txt_blz")->text(), "370 501 98");
    EXPECT_EQ(edit(form, "txt_bank")->text(), "Hausbank");
    pick("cmdHausBank", 2, true);
    EXPECT_EQ(edit(form, "txt_blz")->text(), "100 200 30");
    EXPECT_EQ(edit(form, "txt_bank")->text(), "Ohne Kunden");
    EXPECT_EQ(edit(form, "txt_nur_blz")->text(), "200 505 50");
    // A row is selected, but the picker is closed without taking it, so the earlier choice must
    // stand.
    pick("cmdHausBank", 0, false);
    EXPECT_EQ(edit(form, "txt_blz")->text(), "100 200 30");
    EXPECT_EQ(edit(form, "txt_bank")->text(), "Ohne Kunden");
    dialogs.verifyAllConsumed();
    delete form;
}

TEST_F(FrmLastschriftTest, PickerRefusesAMissingOrForeignCaller) {
    dialogs.expectMessage("Formularobjekt nicht übergeben.", "Fehler").withIcon(ui::Icon::Information);
    // Without a calling form the picker reports the error and yields no value, so no modal window
    // has to be dealt with here.
    EXPECT_FALSE(
        app().doformreturnvalue("frm_sel_blz", {QVariant::fromValue<QObject*>(nullptr), 1}).has_value());
    dialogs.verifyAllConsumed();

    QWidget other;
    // The field has the name the picker would fill on the real form, but the form around it is a
    // different one. A matching field name alone must not be enough.
    other.setObjectName("frm_other");
    auto* field = new QLineEdit(&other);
    field->setObjectName("txt_blz");
    // Queued before the call for the same reason as in the test above: the picker blocks until one
    // of its buttons is pressed.
    QTimer::singleShot(0, [] {
        for (auto* b : QApplication::activeModalWidget()->findChildren<QPushButton*>())
            if (b->text().remove(QLatin1Char('&')) == "Übernehmen ")
                b->click();
    });
    dialogs.expectMessage("Irgend was ist falsch.", "Fehler");
    app().doformreturnvalue("frm_sel_blz", {QVariant::fromValue<QObject*>(&other), 1});
    dialogs.verifyAllConsumed();
    EXPECT_EQ(field->text(), "");
}

} // namespace

namespace {

// The bank code 55555555 is valid in form but not in the bank table. Such a debit must still be
// made, stored and printed; a lookup that dropped unmatched codes would make the list disagree
// with the file.
TEST_F(FrmLastschriftTest, ADebitAtABankMissingFromTheBankTableIsListedWithoutBankName) {
    app().pdf_printer_treiber_ok = true;
    // Accepts the requests to open the PDFs without starting a viewer. The text is read from the
    // file afterwards.
    platform::ScopedOpenHandler handler([](const QUrl&) { return true; });
    member(1, {{"kontonr", "11"}, {"blz", "20050550"}});
    member(2, {{"kontonr", "22"}, {"blz", "55555555"}});
    posting(1, 1, "Mitgliedsbeitrag", 10);
    posting(2, 2, "Mitgliedsbeitrag", 20);
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    edit(form, "txt_vw1")->setText("Beitrag");
    check(form, "chkAlle")->setChecked(true);
    dialogs.expectMessage(question(2, QStringLiteral("    30,00")), "Lastschrift");
    dialogs.expectMessage("Lastschrift durchgeführt.", "Lastschrift");
    EXPECT_EQ(form->cmdDo_Click(), dues::LastDone);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(debitsInFile(),
              (QStringList{"FN1 VN1|20050550|1000|BEITRAG", "FN2 VN2|55555555|2000|BEITRAG"}));
    const QString liste = pdfText(QDir(app().c_listen_pfad).filePath("begleit_liste.pdf"));
    EXPECT_TRUE(liste.contains("FN1 VN1")) << liste.toStdString();
    EXPECT_TRUE(liste.contains("Haspa")) << liste.toStdString();
    // Only blanks are allowed between the name and the bank code, so a bank name or filler text in
    // that place would fail the match.
    EXPECT_TRUE(liste.contains(QRegularExpression("FN2 VN2 +55555555 +22 +20,00"))) << liste.toStdString();
    // The footer has to include the debit without a bank name: 10 + 20 = 30,00 from two debits.
    EXPECT_TRUE(liste.contains(QRegularExpression("Lastschriften: +2 +Gesamtbetrag: +30,00")))
        << liste.toStdString();
    delete form;
}

} // namespace

namespace {

TEST_F(RunOutcomes, AnErrorWhileSelectingShowsTheErrorBoxThenTheUnknownCode) {
    auto* form = ready();
    ASSERT_NE(form, nullptr);
    // Renamed only once the form is open and filled in, so the failure falls into the run itself,
    // where the postings are selected.
    sql("ALTER TABLE area.mitglbu RENAME TO mitglbu_weg");
    // The box with the error names the place where it occurred. The run then ends with a code that
    // has no text of its own, so a second, general message follows.
    dialogs.expectMessage("", "Fehler").textContaining("frm_lastschrift.cmddo.click");
    dialogs.expectMessage("Unbekannter Meldecode.", "Lastschrift").withIcon(ui::Icon::Information);
    EXPECT_EQ(form->cmdDo_Click(), dues::LastError);
    dialogs.verifyAllConsumed();
    // The selection failed, so neither the target nor its ".tmp" may exist, and the lists stay
    // unavailable because no run was stored.
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_FALSE(QFile::exists(target() + ".tmp"));
    EXPECT_FALSE(form->findChild<QPushButton*>("cmdReport")->isEnabled());
    delete form;
}

} // namespace
