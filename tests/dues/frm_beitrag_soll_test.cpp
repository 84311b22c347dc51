// The charging run through its form: which members a run charges, the postings on the payers'
// accounts, the stamps, the question with count and total, and the database after every outcome.
#include "dues/dues_fixture.h"
#include "dues/frm_beitrag_soll.h"
#include "platform/IniFile.h"
#include "ui/WindowFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace {

using dtest::Fields;
using dtest::money;
using engine::Value;

const QString kQuestionEnd = QStringLiteral(" < Euro auszuführen.\n\nSollstellung durchführen?");
const QString kRepeatQuestion = QStringLiteral(
    "Sie haben > Wiederholen < gewählt!\n\nDer Wiederholungslauf sollte nur ausgeführt werden, wenn:\n\n"
    " - Die gewählte Sollstellung vorher storniert wurde.\n - Eine Datensicherung ausgeführt wurden.");

// The total goes in as given. Callers write it as the form shows it, with leading blanks up to
// nine characters: 75 is "    75,00".
QString question(int count, const QString& total) {
    return QStringLiteral("Es sind > %1 < Buchungen mit einem Gesamtbetrag von > %2").arg(count).arg(total) +
           kQuestionEnd;
}

class FrmBeitragSollTest : public dtest::DuesTest {
protected:
    // Opens the form on first use and returns the same one afterwards. A test can therefore
    // prepare the INI file or the tables before its first call, and repeated clicks act on one
    // form with its state.
    dues::FrmBeitragSoll* form() {
        if (!form_)
            form_ = open<dues::FrmBeitragSoll>(QStringLiteral("frm_beitrag_soll"));
        return form_;
    }
    // Gives null for a name the form does not have, so a renamed field shows up as a crash in the
    // test rather than as a failed comparison.
    QLineEdit* edit(const char* name) { return form()->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QCheckBox* box(const QString& name) { return form()->findChild<QCheckBox*>(name); }
    // Booking year, due date, amounts 1..6 to tick, the two options.
    void setRun(int year, const QString& due, std::initializer_list<int> amounts, bool nurBank, bool repeat) {
        // Setting text from code moves no focus, so the check made on leaving the due date does
        // not run here.
        edit("txt_BuchJahr")->setText(QString::number(year));
        edit("txt_SollDat")->setText(due);
        // Box 1 stands for the column beitrag and box n for betrag(n-1), so {1, 3} charges beitrag
        // and betrag2. Each box is set either way, which removes ticks left from an earlier run on
        // the same form.
        for (int n = 1; n <= 6; ++n)
            box(QStringLiteral("chkB%1").arg(n))
                ->setChecked(std::find(amounts.begin(), amounts.end(), n) != amounts.end());
        box(QStringLiteral("chkBankeinzug"))->setChecked(nurBank);
        box(QStringLiteral("ChkNochmals"))->setChecked(repeat);
    }
    void click() { form()->findChild<QPushButton*>(QStringLiteral("cmdDo"))->click(); }
    // Runs with the question answered OK, expecting the run to be done.
    void runConfirmed(int count, const QString& total) {
        // Both boxes have to be registered before the click and in the order of appearance,
        // because the click returns only after the run is over.
        dialogs.expectMessage(question(count, total), "Sollstellung", ui::Answer::Ok)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::OkCancel);
        dialogs.expectMessage("Sollstellung durchgeführt.", "Sollstellung").withIcon(ui::Icon::Information);
        click();
        dialogs.verifyAllConsumed();
    }

    // Null until form() has opened the form.
    dues::FrmBeitragSoll* form_ = nullptr;
};

TEST_F(FrmBeitragSollTest, OpensByNameWithTodayTheCaptionsFromMvIniAndNothingTicked) {
    // The caption has to be in the file, which lies beside the database, before the first call of
    // form() opens the form.
    platform::IniFile ini(QFileInfo(app().aktdb).absolutePath() + "/MV.INI");
    ASSERT_TRUE(ini.write(u"MitglBetragLabel", u"Betrag_2", u"Schießstand & Umlage"));
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->windowTitle(), "Sollstellung");
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    EXPECT_EQ(edit("txt_BuchJahr")->text(), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(edit("txt_SollDat")->text(), today);
    EXPECT_EQ(edit("txt_BuchDat")->text(), today);
    EXPECT_TRUE(edit("txt_BuchDat")->isReadOnly());
    // The INI key Betrag_2 belongs to the third box, as the first one is the member's regular
    // amount. Boxes without an entry keep their default captions.
    const QStringList captions{"Beitrag",  "Betrag 1", "Schießstand & Umlage",
                               "Betrag 3", "Betrag 4", "Betrag 5"};
    for (int n = 1; n <= 6; ++n) {
        // In a check box text a single & marks the shortcut letter, so the raw text can differ
        // from what the user sees; the comparison uses the shown form.
        EXPECT_EQ(ui::shownText(box(QStringLiteral("chkB%1").arg(n))->text()), captions[n - 1]);
        EXPECT_FALSE(box(QStringLiteral("chkB%1").arg(n))->isChecked());
    }
    EXPECT_TRUE(box("chkBankeinzug")->isChecked());
    EXPECT_FALSE(box("ChkNochmals")->isChecked());
}

// amount × leaving date × member date × mandate and "Nur Bankabbucher" × normal and repeat run.
TEST_F(FrmBeitragSollTest, SelectionTable) {
    struct Option {
        const char* name;
        Value value;
        bool normal; // charged by a normal run as far as this dimension goes
        bool repeat; // by a repeat run
    };
    // Only an amount above zero is charged; NULL and 0 give no posting in either kind of run.
    const std::vector<Option> amounts{
        {"NULL", Value(), false, false}, {"0", money(0), false, false}, {"12.5", money(12.5), true, true}};
    // Any leaving date excludes the member, even one still to come. Empty text and NULL both mean
    // that there is none.
    const std::vector<Option> austritte{{"''", "", true, true},
                                        {"NULL", Value(), true, true},
                                        {"past", "2020-05-01", false, false},
                                        {"future", "2030-01-01", false, false}};
    // A normal run skips members whose date lies in the booking year or later; a repeat run
    // ignores the date. With 2024 as booking year, 2023-12-31 is the last date that still lets a
    // normal run charge.
    const std::vector<Option> dates{{"NULL", Value(), true, true},
                                    {"''", "", true, true},
                                    {"earlier year", "2023-12-31", true, true},
                                    {"booking year", "2024-01-10", false, true},
                                    {"later year", "2025-02-01", false, true}};
    struct Setting {
        bool repeat;
        bool nurBank;
        int count;
        const char* total;
    };
    // The counts are products of the charged options: 1 amount * 2 leaving dates * 3 member dates
    // = 6 with a mandate, and twice that without the restriction. In a repeat run all 5 member
    // dates count, giving 10 and 20. Each total is the count times 12,50.
    for (const Setting& setting :
         {Setting{false, true, 6, "    75,00"}, Setting{false, false, 12, "   150,00"},
          Setting{true, true, 10, "   125,00"}, Setting{true, false, 20, "   250,00"}}) {
        const bool repeat = setting.repeat;
        const bool nurBank = setting.nurBank;
        {
            // The stamps and postings of the previous setting would change the selection, so each
            // setting starts from empty tables.
            sql("DELETE FROM area.mitgl");
            sql("DELETE FROM area.mitglbu");
            struct Case {
                int64_t mid;
                Value date;
                bool charged;
                std::string what;
            };
            std::vector<Case> cases;
            for (const Option& a : amounts)
                for (const Option& x : austritte)
                    for (const Option& d : dates)
                        for (bool mandate : {true, false}) {
                            // The four dimensions give 3 * 4 * 5 * 2 = 120 members for each
                            // setting, one for each combination.
                            const int64_t mid = addMember({{"beitrag", a.value},
                                                           {"austritt", x.value},
                                                           {"einzdat", d.value},
                                                           {"bankeinzug", mandate}});
                            const bool byDims = repeat ? (a.repeat && x.repeat && d.repeat)
                                                       : (a.normal && x.normal && d.normal);
                            // The mandate matters only when the run is limited to members with
                            // one. The stored date is kept with the case so that an untouched
                            // stamp can be recognised later.
                            cases.push_back({mid, d.value, byDims && (mandate || !nurBank),
                                             std::string(a.name) + " austritt " + x.name + " einzdat " +
                                                 d.name + (mandate ? " mandate" : " no mandate")});
                        }
            int charged = 0;
            for (const Case& c : cases)
                charged += c.charged ? 1 : 0;
            // Checks the expectation table against the hand-counted number before the form runs,
            // so a slip in the options is not mistaken for a fault of the run.
            ASSERT_EQ(charged, setting.count);
            setRun(2024, "15.03.2024", {1}, nurBank, repeat);
            // The repeat warning comes before the question with count and total, so it has to be
            // registered first.
            if (repeat)
                dialogs.expectMessage(kRepeatQuestion, "Sollstellung wiederholen", ui::Answer::Ok)
                    .withIcon(ui::Icon::Information)
                    .withButtons(ui::Buttons::OkCancel);
            runConfirmed(setting.count, setting.total);
            for (const Case& c : cases) {
                SCOPED_TRACE(c.what + (repeat ? " repeat" : " normal") +
                             (nurBank ? " nur Bankabbucher" : ""));
                const int64_t postings =
                    value("SELECT count(*) FROM area.mitglbu WHERE mid = ? AND aus_feld = 0", {c.mid})
                        .toInt();
                EXPECT_EQ(postings, c.charged ? 1 : 0);
                const Value stamp = value("SELECT einzdat FROM area.mitgl WHERE mid = ?", {c.mid});
                // A charged member gets the due date as stamp, whatever stood there before; the
                // others keep their date, and NULL stays NULL.
                if (c.charged)
                    EXPECT_EQ(stamp.toText(), "2024-03-15");
                else
                    EXPECT_EQ(stamp, c.date.isNull() ? Value() : Value(c.date.toText()));
            }
        }
    }
}

TEST_F(FrmBeitragSollTest, PostingsGoToThePayerWithTheChargedMemberNamed) {
    platform::IniFile ini(QFileInfo(app().aktdb).absolutePath() + "/MV.INI");
    // The caption has 48 + 8 = 56 characters and the posting keeps 50 of them: the 48 x and "äö".
    // The cut falls between umlauts, so counting bytes instead of characters would give another
    // text.
    const QString longCaption = QString(48, QChar('x')) + QStringLiteral("äöü-Rest");
    ASSERT_TRUE(ini.write(u"MitglBetragLabel", u"Betrag_1", longCaption));
    const int64_t payer = addMember({{"mid", 5}, {"beitrag", money(40)}});
    // Without a payer number the member pays for himself, and the posting lands on his own
    // account.
    const int64_t self = addMember({{"mid", 7}, {"beitrag", money(30)}, {"zahler", Value()}});
    // Member 5 pays for this one. The blanks around both names have to be gone in the posting,
    // which reads "Anna Müller".
    const int64_t paid = addMember({{"mid", 8},
                                    {"vname", "  Anna "},
                                    {"fname", "Müller  "},
                                    {"zahler", 5},
                                    {"beitrag", money(20)},
                                    {"betrag1", money(2.25)}});
    setRun(2024, "15.03.2024", {1, 2}, true, false);
    // Three regular amounts and one extra amount: 40 + 30 + 20 + 2,25 = 92,25 in four postings.
    runConfirmed(4, "    92,25");

    // Amounts are stored in units of 1/10000, so 40 reads 400000. Month 3 comes from the due date,
    // while buchdat is the day of the run. Member 8's postings stand on account 5 and name him in
    // fuer_mitgl and fuer_mid. The last text fills its own placeholders at once; replaceInStrings
    // then puts today's date into the other three.
    EXPECT_EQ(
        rows("SELECT mid, buchjahr, buchmonat, buchdat, solldat, betrag_s, betrag_h, betragsart, zahldat, "
             "buchtext, offen, einzug, konto, gkonto, stoplast, fuer_mitgl, aus_feld, fuer_mid "
             "FROM area.mitglbu ORDER BY aus_feld, fuer_mid, mid"),
        QStringList(
            {QStringLiteral("5|2024|3|%1|2024-03-15|400000|0|Mitgliedsbeitrag|NULL|NULL|1|0|NULL|NULL|"
                            "0|-|0|0"),
             QStringLiteral("7|2024|3|%1|2024-03-15|300000|0|Mitgliedsbeitrag|NULL|NULL|1|0|NULL|NULL|"
                            "0|-|0|0"),
             QStringLiteral("5|2024|3|%1|2024-03-15|200000|0|Mitgliedsbeitrag|NULL|NULL|1|0|NULL|NULL|"
                            "0|Anna Müller|0|8"),
             QStringLiteral("5|2024|3|%1|2024-03-15|22500|0|%2|NULL|NULL|1|0|NULL|NULL|0|Anna "
                            "Müller|1|8")
                 .arg(QDate::currentDate().toString(Qt::ISODate), longCaption.left(50))})
            .replaceInStrings("%1", QDate::currentDate().toString(Qt::ISODate)));
    // The stamp goes to the member who was charged, not to the payer: the extra amount is posted
    // on account 5, yet only member 8 gets einzdat1.
    EXPECT_EQ(rows("SELECT mid, einzdat, einzdat1 FROM area.mitgl ORDER BY mid"),
              QStringList({QStringLiteral("%1|2024-03-15|NULL").arg(payer),
                           QStringLiteral("%1|2024-03-15|NULL").arg(self),
                           QStringLiteral("%1|2024-03-15|2024-03-15").arg(paid)}));
}

TEST_F(FrmBeitragSollTest, TotalsInThePictureAndInFullWhenTheyDoNotFit) {
    struct Case {
        std::vector<double> amounts;
        const char* total;
    };
    // Totals are right-aligned to nine characters, which 99.999,99 fills exactly. Longer ones are
    // written in full: 60000 + 40000 needs ten characters and must not be cut.
    for (const Case& c : {Case{{0.5}, "     0,50"}, Case{{99999.99}, "99.999,99"},
                          Case{{60000, 40000}, "100.000,00"}, Case{{999999.5, 1234567.25}, "2.234.566,75"}}) {
        sql("DELETE FROM area.mitgl");
        sql("DELETE FROM area.mitglbu");
        for (double a : c.amounts)
            addMember({{"beitrag", money(a)}});
        setRun(2024, "01.02.2024", {1}, false, false);
        runConfirmed(int(c.amounts.size()), c.total);
    }
}

TEST_F(FrmBeitragSollTest, CancelKeepsTheDatabaseAndTheNextClickOffersTheSamePostings) {
    // Gives two postings, 50 and 5. The next member adds one more of 50, since his date is of the
    // year before, which makes three postings and 105,00.
    addMember({{"beitrag", money(50)}, {"betrag2", money(5)}});
    addMember({{"beitrag", money(50)}, {"einzdat", "2023-03-01"}});
    const QStringList before = snapshot();
    setRun(2024, "01.02.2024", {1, 3}, true, false);
    dialogs.expectMessage(question(3, "   105,00"), "Sollstellung", ui::Answer::Cancel);
    dialogs.expectMessage("Sollstellung abgebrochen.", "Fehler").withIcon(ui::Icon::Information);
    click();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(snapshot(), before);
    // The count of the cancelled run stays in the form. The next click must still arrive at 3 and
    // not add to it, which the second run below shows.
    EXPECT_EQ(form()->_nanzahlbuchungen, 3);
    EXPECT_EQ(edit("txt_SollDat")->text(), "01.02.2024"); // the typed values stay
    runConfirmed(3, "   105,00");
    EXPECT_EQ(value("SELECT count(*) FROM area.mitglbu").toInt(), 3);
}

TEST_F(FrmBeitragSollTest, NothingToChargeAndSecondRunsOfTheYear) {
    // No amount is ticked and there is no member yet, so the run ends before any question.
    setRun(2024, "01.02.2024", {}, false, false);
    dialogs.expectMessage("Keine Buchungen gefunden.", "Sollstellung").withIcon(ui::Icon::Information);
    click();
    dialogs.verifyAllConsumed();

    addMember({{"beitrag", money(10)}});
    addMember({{"beitrag", money(10)}, {"bankeinzug", false}});
    setRun(2024, "01.02.2024", {1}, true, false);
    runConfirmed(1, "    10,00");
    // Dropping the restriction to mandates brings in the second member, while the first is kept
    // out by his stamp of this year.
    setRun(2024, "01.02.2024", {1}, false, false);
    runConfirmed(1, "    10,00"); // the member without a mandate, not the one charged before
    const QStringList before = snapshot();
    // Both members now carry a date in the booking year, so a normal run finds nobody and must not
    // write anything.
    dialogs.expectMessage("Keine Buchungen gefunden.", "Sollstellung");
    click();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(snapshot(), before);
    // A new member of the year is charged by the next normal run; the repeat run charges all.
    addMember({{"beitrag", money(10)}});
    runConfirmed(1, "    10,00");
    // Only this box changes; year, due date and ticked amount stay as set above.
    box("ChkNochmals")->setChecked(true);
    dialogs.expectMessage(kRepeatQuestion, "Sollstellung wiederholen", ui::Answer::Cancel);
    click();
    dialogs.verifyAllConsumed();
    // Two more rows than before are the new member and his posting; the cancelled repeat run added
    // none.
    EXPECT_EQ(snapshot().size(), before.size() + 2);
    dialogs.expectMessage(kRepeatQuestion, "Sollstellung wiederholen", ui::Answer::Ok);
    runConfirmed(3, "    30,00");
    // Three postings from the normal runs and three from the repeat run, which charges again
    // without removing the earlier ones.
    EXPECT_EQ(value("SELECT count(*) FROM area.mitglbu").toInt(), 6);
}

TEST_F(FrmBeitragSollTest, AFailingStoreLeavesTheDatabaseAsBefore) {
    // The trigger below names member 3, so it relies on addMember numbering these three from 1 in
    // order.
    addMember({{"beitrag", money(10)}});
    addMember({{"beitrag", money(20)}});
    addMember({{"beitrag", money(30)}});
    // The stamp of the last member is refused: the postings written before must go as well.
    sql("CREATE TRIGGER area.refuse_stamp BEFORE UPDATE OF einzdat ON mitgl WHEN NEW.mid = 3 "
        "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    const QStringList before = snapshot();
    setRun(2024, "01.02.2024", {1}, true, false);
    dialogs.expectMessage(question(3, "    60,00"), "Sollstellung", ui::Answer::Ok);
    // The question was answered OK, so the failure comes while storing and replaces the report of
    // success.
    dialogs.expectMessage("Sollstellung nicht durchgeführt.", "Fehler").withIcon(ui::Icon::Information);
    click();
    dialogs.verifyAllConsumed();
    // ABORT takes back only the refused stamp. That the postings and the first two stamps are gone
    // as well needs a rollback of the whole run.
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(db().inTransaction());

    sql("DROP TRIGGER area.refuse_stamp");
    runConfirmed(3, "    60,00"); // the next click starts again from the stored data
}

TEST_F(FrmBeitragSollTest, AnErrorWhilePreparingShowsTheErrorBoxThenTheUnknownCode) {
    addMember({{"beitrag", money(10)}, {"betrag1", money(3)}});
    // Renaming the column makes reading betrag1 fail while the postings are being gathered, before
    // the user is asked and before anything is written.
    sql("ALTER TABLE area.mitgl RENAME COLUMN betrag1 TO betrag1_alt");
    const QStringList before = snapshot();
    // The second box has to be ticked, since it is the one that belongs to betrag1.
    setRun(2024, "01.02.2024", {1, 2}, true, false);
    // The error box names the program in which it happened, then the form reports a result it has
    // no text for. No question with a count is expected in between.
    dialogs.expectMessage("", "Fehler").textContaining("in Programm: frm_beitrag_soll");
    dialogs.expectMessage("Unbekannter Meldecode.", "Sollstellung").withIcon(ui::Icon::Information);
    click();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FrmBeitragSollTest, TheDueDateMustLieInTheBookingYearWhenItIsLeft) {
    // The due date is checked when its field loses the focus. Focus moves between fields only in a
    // shown and active window, so both steps are needed here and not in the other tests.
    form()->show();
    QApplication::setActiveWindow(form());
    edit("txt_BuchJahr")->setText("2024");
    edit("txt_SollDat")->setFocus();
    edit("txt_SollDat")->setText("31.12.2023");
    // Registered before the focus moves, because the check and its message run inside the setFocus
    // call that follows.
    dialogs.expectMessage("Sollstellung liegt nicht im Buchungsjahr.", "Sollstellung")
        .withIcon(ui::Icon::Information);
    edit("txt_BuchJahr")->setFocus();
    dialogs.verifyAllConsumed();
    // The focus returns to the refused field only once pending events are handled, so it cannot be
    // checked right after the message.
    QApplication::processEvents();
    EXPECT_TRUE(edit("txt_SollDat")->hasFocus());
    // A refused date stops the click; an accepted one lets it run even when the year changes later.
    addMember({{"beitrag", money(10)}});
    box("chkB1")->setChecked(true);
    // The refusal is remembered: the click ends with -1 without showing the message a second time.
    EXPECT_EQ(form()->cmdDo_Click(), -1);
    // Leaving the field accepts the short form and rewrites it as 01.03.2024.
    edit("txt_SollDat")->setText("1.3.24");
    edit("txt_BuchJahr")->setFocus();
    EXPECT_EQ(edit("txt_SollDat")->text(), "01.03.2024");
    // The year changes after the date was accepted, and the date field is not left again, so the
    // pair is not checked anew. The posting is booked under 2025 with a due date in 2024.
    edit("txt_BuchJahr")->setText("2025");
    dialogs.expectMessage(question(1, "    10,00"), "Sollstellung", ui::Answer::Ok);
    dialogs.expectMessage("Sollstellung durchgeführt.", "Sollstellung");
    EXPECT_EQ(form()->cmdDo_Click(), dues::SollDone);
    EXPECT_EQ(rows("SELECT buchjahr, solldat FROM area.mitglbu"), QStringList{"2025|2024-03-01"});
    // Text that is no date at all is refused with the same message.
    edit("txt_SollDat")->setText("32.13.2024");
    // No field is left between typing and clicking, so this message comes from the click itself.
    dialogs.expectMessage("Sollstellung liegt nicht im Buchungsjahr.", "Sollstellung");
    EXPECT_EQ(form()->cmdDo_Click(), -1);
}

} // namespace
