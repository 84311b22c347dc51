// The dues lists: who the amounts overview lists and in which order, its captions, the open items
// by year and payer, the messages of empty lists, and the output as PDF or in the preview, reached
// through the "Beitrag" menu.
#include "dues/beitrag_listen.h"
#include "dues/dues_fixture.h"
#include "engine/DataSession.h"
#include "frame/menu_builder.h"
#include "platform/Shell.h"
#include "report/ReportPreview.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

using dtest::money;
using dues::BetragSort;
using dues::BetragWahl;
using engine::Value;

// Date text relative to today, negative for the past: day(-1) is yesterday. The leaving-date cases
// thus keep their meaning whenever the tests run.
QString day(int offset) {
    return QDate::currentDate().addDays(offset).toString("yyyy-MM-dd");
}

class BeitragListenTest : public dtest::DuesTest {
protected:
    // Every value of `field` in the cursor's rows, in order.
    static QStringList column(engine::Cursor& c, const QString& field) {
        QStringList out;
        // Starts at the first row wherever the cursor stood, so one cursor can be read several
        // times for different fields.
        EXPECT_TRUE(c.goTop().ok());
        for (; !c.eof(); (void)c.skip())
            out << c.value(field).toText();
        return out;
    }
    // Opens the list in a session of its own, with today as the leaving date to compare with, and
    // copies one field of each row out before that session ends. This lets a test call it
    // repeatedly with other options.
    QStringList overview(BetragWahl wahl, BetragSort sort = BetragSort::Name, bool descending = false,
                         const QString& field = "fname") {
        engine::DataSession session(db());
        dues::BetragUebRun run;
        run.wahl = wahl;
        run.austritt = engine::Date::fromQDate(QDate::currentDate());
        run.sort = sort;
        run.descending = descending;
        run.currentYear = QDate::currentDate().year();
        auto c = dues::openCurBetrag(session, run);
        EXPECT_TRUE(c.ok()) << (c.ok() ? ""
                                       : c.error().message.toStdString() + c.error().detail.toStdString());
        return c.ok() ? column(**c, field) : QStringList();
    }
    // MV.INI belongs beside the file named by `aktdb`. The bytes are written as given, so the
    // callers supply umlauts in the single-byte code page, and an earlier file is replaced.
    void writeMvIni(const QByteArray& text) {
        QFile ini(QFileInfo(app().aktdb).absoluteDir().filePath("MV.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
    }
    // In this menu entry 3 opens the amounts overview and entry 1 the open-items list.
    QWidget* fromMenu(int entry, const char* form) {
        return DuesTest::fromMenu(QStringLiteral("beitrliste"), entry, QString::fromLatin1(form));
    }
    static void click(QWidget* f, const char* name) { f->findChild<QPushButton*>(name)->click(); }
    // Runs `body` on the modal preview when it shows, then closes it; answers whether it showed.
    static void onPreview(bool* shown, bool* prompt) {
        // Must be called before the click that opens the preview: the click blocks in the modal
        // dialog, whose event loop then fires this timer. Closing the dialog lets the click
        // return. The pointers are copied, so the caller's variables have to live until then;
        // without a preview they stay as they were.
        QTimer::singleShot(0, [=] {
            if (auto* p = qobject_cast<report::ReportPreview*>(QApplication::activeModalWidget())) {
                *shown = true;
                *prompt = p->printPrompt();
                p->reject();
            }
        });
    }
};

TEST_F(BeitragListenTest, OverviewChoosesByOptionAndTakesANullLeavingDateForNone) {
    // name: option fields and leaving date
    addMember({{"fname", "A-bank"}, {"bankeinzug", true}, {"beitrag", money(50)}, {"austritt", ""}});
    // Leaves today and has no basic amount, but 5 in betrag1: still a member on the day of
    // leaving, and listed as free of dues because only `beitrag` counts for that.
    addMember({{"fname", "B-bar-heute"},
               {"bankeinzug", false},
               {"beitrag", money(0)},
               {"betrag1", money(5)},
               {"austritt", day(0)}});
    addMember(
        {{"fname", "C-bank-gestern"}, {"bankeinzug", true}, {"beitrag", money(0)}, {"austritt", day(-1)}});
    addMember(
        {{"fname", "D-bar-morgen"}, {"bankeinzug", false}, {"beitrag", money(20)}, {"austritt", day(1)}});
    // Nulls in every field the choice looks at: a comparison with null is not true in SQL, so a
    // null leaving date needs its own treatment to keep this member in the full list.
    addMember({{"fname", "E-null"}, {"bankeinzug", Value()}, {"beitrag", Value()}, {"austritt", Value()}});
    addMember({{"fname", "F-nullflag"}, {"bankeinzug", Value()}, {"beitrag", Value()}, {"austritt", ""}});
    struct Case {
        BetragWahl wahl;
        QStringList listed;
    };
    // C left yesterday and is missing throughout, even where its bank flag or its zero amount
    // would fit. E and F have a null bank flag and so count neither as bank nor as cash payers;
    // their null amount is not taken for zero either.
    for (const Case& c :
         {Case{BetragWahl::Alle, {"A-bank", "B-bar-heute", "D-bar-morgen", "E-null", "F-nullflag"}},
          Case{BetragWahl::Bankabbucher, {"A-bank"}},
          Case{BetragWahl::Barzahler, {"B-bar-heute", "D-bar-morgen"}},
          Case{BetragWahl::Beitragsfrei, {"B-bar-heute"}}}) {
        SCOPED_TRACE(int(c.wahl));
        EXPECT_EQ(overview(c.wahl), c.listed);
    }
}

TEST_F(BeitragListenTest, OverviewSortsByTheChosenFieldAndDirectionWithTheAge) {
    const int year = QDate::currentDate().year();
    addMember({{"fname", "Özer"}, {"geboren", "1980-05-01"}, {"beitrag", money(30)}});
    addMember({{"fname", "Adam"}, {"geboren", "2000-01-01"}, {"beitrag", money(10)}});
    addMember({{"fname", "Zorn"}, {"geboren", "1970-12-31"}, {"beitrag", money(20)}});
    // An empty birth date, for the place of such a member in the order by birth year and for the
    // age.
    addMember({{"fname", "Mayer"}, {"geboren", ""}, {"beitrag", money(40)}});
    struct Case {
        BetragSort sort;
        bool descending;
        QStringList order;
    };
    // Özer stands between Mayer and Zorn, so Ö sorts like O; by character code it would follow Z.
    // By birth year the member without a date comes first. The amounts 40, 30, 20, 10 give the
    // last order.
    for (const Case& c : {Case{BetragSort::Name, false, {"Adam", "Mayer", "Özer", "Zorn"}},
                          Case{BetragSort::Name, true, {"Zorn", "Özer", "Mayer", "Adam"}},
                          Case{BetragSort::Geburtsjahr, false, {"Mayer", "Zorn", "Özer", "Adam"}},
                          Case{BetragSort::Beitrag, true, {"Mayer", "Özer", "Zorn", "Adam"}}}) {
        SCOPED_TRACE(int(c.sort));
        EXPECT_EQ(overview(BetragWahl::Alle, c.sort, c.descending), c.order);
    }
    // The age is the current year less the birth year, whatever the day: Zorn, born on 31
    // December, already counts the full year. Without a birth date the year taken off is 0, so
    // Mayer's age is the current year itself. The rows are in name order: Adam, Mayer, Özer, Zorn.
    EXPECT_EQ(overview(BetragWahl::Alle, BetragSort::Name, false, "Alter"),
              (QStringList{QString::number(year - 2000), QString::number(year), QString::number(year - 1980),
                           QString::number(year - 1970)}));
}

TEST_F(BeitragListenTest, CaptionsOfTheOverview) {
    EXPECT_EQ(dues::betragUebCaptions(),
              (QStringList{"Betrag1", "Betrag2", "Betrag3", "Betrag4", "Betrag5"}));
    // \xdf is the ß of Windows-1252. The literal is split after it because the following e is a
    // hex digit and would be read as part of the escape. Blanks in a label become underscores; the
    // empty Betrag_2 and the absent keys 3 and 5 fall back to the default captions.
    writeMvIni("[MitglBetragLabel]\r\nBetrag_1=Gro\xdf"
               "e Umlage 2\r\nBetrag_2=\r\nBetrag_4=Arbeit\r\n");
    EXPECT_EQ(dues::betragUebCaptions(),
              (QStringList{"Große_Umlage_2", "Betrag2", "Betrag3", "Arbeit", "Betrag5"}));
    addMember();
    // The caption also travels in the rows themselves, as field Bez1; one member gives one row.
    EXPECT_EQ(overview(BetragWahl::Alle, BetragSort::Name, false, "Bez1"), QStringList{"Große_Umlage_2"});
}

TEST_F(BeitragListenTest, OpenItemsByYearAndPayer) {
    const int year = QDate::currentDate().year();
    addMember({{"fname", "Zahler"}, {"vname", "Zoe"}});
    // `zahler` 1 makes the first member, Zoe Zahler, the payer for Karl Kind.
    addMember({{"fname", "Kind"}, {"vname", "Karl"}, {"zahler", 1}});
    auto post = [&](int64_t mid, int y, const char* art, bool offen, const char* fuer) {
        addPosting({{"mid", mid},
                    {"buchjahr", y},
                    {"betragsart", art},
                    {"betrag_s", money(10)},
                    {"offen", offen},
                    {"fuer_mitgl", fuer},
                    {"solldat", QString("%1-01-01").arg(y)}});
    };
    post(1, year, "Mitgliedsbeitrag", true, "Karl Kind"); // charged for member 2
    post(1, year - 1, "Umlage", true, "-");
    post(1, year + 1, "Vorschuss", true, "-"); // after the current year
    post(1, year, "Bezahlt", false, "-");
    post(99, year, "Verwaist", true, "-"); // its payer is gone
    engine::DataSession session(db());
    // Without a chosen year the list runs up to the current one, which drops the Vorschuss of next
    // year. The settled posting and the one of member 99, who does not exist, are dropped too, so
    // two of five remain.
    auto all = dues::openVopBeitrag(session, std::nullopt, year, true, false);
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(column(**all, "betragsart"), (QStringList{"Mitgliedsbeitrag", "Umlage"}));
    // The name is the payer's in both rows; the member a charge was made for appears only in
    // `fuer_mitgl`.
    EXPECT_EQ(column(**all, "fname"), (QStringList{"Zahler", "Zahler"}));
    EXPECT_EQ(column(**all, "fuer_mitgl"), (QStringList{"Karl Kind", "-"}));
    // The list is opened under a fixed name in the session, so it is closed before the next one is
    // opened.
    session.close("vop_beitrag");
    // The last argument turns the order round; the rows are the same.
    auto desc = dues::openVopBeitrag(session, std::nullopt, year, true, true);
    EXPECT_EQ(column(**desc, "betragsart"), (QStringList{"Umlage", "Mitgliedsbeitrag"}));
    session.close("vop_beitrag");
    // A year asked for by name is listed even if it lies after the current one: the limit holds
    // only when no year is chosen.
    auto next = dues::openVopBeitrag(session, year + 1, year, false, false);
    EXPECT_EQ(column(**next, "betragsart"), QStringList{"Vorschuss"});
}

TEST_F(BeitragListenTest, OverviewFormChecksTheDateAndTellsOfAnEmptyList) {
    QWidget* f = fromMenu(3, "frm_beitrag_liste");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Betragsübersicht");
    auto* date = f->findChild<QLineEdit*>("txt_austritt");
    date->clear();
    // Expected messages have to be registered before the click, since the message comes up while
    // the click is still being handled.
    dialogs.expectMessage("Austrittsdatum muss angegeben werden.", "Fehler").withIcon(ui::Icon::Information);
    click(f, "cmdDo");
    // Asked of the form, not of the application: a widget knows its focus child even when its
    // window is not active, as may be the case in a test run.
    EXPECT_EQ(f->focusWidget(), date);
    // With a valid date the check is passed and the query runs; no member was added, so the second
    // message is about the empty list.
    date->setText(QDate::currentDate().toString("dd.MM.yyyy"));
    dialogs.expectMessage("Bericht enthält keine Daten.", "Betragsübersicht").withIcon(ui::Icon::Information);
    click(f, "cmdDo");
    dialogs.verifyAllConsumed();
}

TEST_F(BeitragListenTest, ListsGoToTheirPdfOrToThePreview) {
    sql("INSERT INTO area.ve (venr, langbez) VALUES ('0815', 'Schützenverein Gößweinstein')");
    writeMvIni("[MitglBetragLabel]\r\nBetrag_1=Gro\xdf"
               "e Umlage\r\n");
    addMember({{"fname", "Ährlich"}, {"vname", "Anna"}, {"beitrag", money(1250.5)}, {"betrag1", money(3)}});
    // Paid for by the first member, so that the payer list has both a member and a different payer
    // to show.
    addMember({{"fname", "Zettel"}, {"vname", "Bernd"}, {"zahler", 1}});
    addPosting({{"mid", 1},
                {"buchjahr", QDate::currentDate().year()},
                {"betragsart", "Mitgliedsbeitrag"},
                {"betrag_s", money(1250.5)},
                {"offen", true},
                {"fuer_mitgl", "-"}});
    QStringList opened;
    // Takes the place of opening a viewer: it notes the local path of each file and answers true,
    // as if the file had been opened.
    platform::ScopedOpenHandler handler([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    // With this flag set the lists go straight to a PDF file; the second half of the test clears
    // it.
    app().pdf_printer_treiber_ok = true;
    QWidget* liste = fromMenu(3, "frm_beitrag_liste");
    ASSERT_NE(liste, nullptr);
    click(liste, "cmdDo");
    // The second button of the same form prints the payer list, BeitragZahler.pdf.
    click(liste, "Command1");
    QWidget* op = fromMenu(1, "frm_beitrag_opliste");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->windowTitle(), "OP-Liste");
    click(op, "cmdDo");
    const QDir lists(app().c_listen_pfad);
    // Compared in the order of the three clicks; the texts below are then read from the files by
    // this position.
    ASSERT_EQ(opened, (QStringList{lists.filePath("BetragUebersicht.pdf"),
                                   lists.filePath("BeitragZahler.pdf"), lists.filePath("BeitragOP.pdf")}));
    const QString ueb = pdfText(opened[0]);
    // 1250.5 must appear in German notation as 1.250,50, and the column caption from MV.INI with
    // its underscore.
    for (const char* part :
         {"Betragsübersicht", "Schützenverein Gößweinstein", "Ährlich", "1.250,50", "Große_Umlage"})
        EXPECT_TRUE(ueb.contains(QString::fromUtf8(part))) << part << "\n" << ueb.toStdString();
    const QString zahler = pdfText(opened[1]);
    EXPECT_TRUE(zahler.contains("Zettel")) << zahler.toStdString();
    EXPECT_TRUE(zahler.contains(QString::fromUtf8("Ährlich"))) << zahler.toStdString();
    EXPECT_TRUE(pdfText(opened[2]).contains(QString::fromUtf8("Offene Beträge")));

    // Without the PDF printer: the preview, with a printer prompt but for the open items.
    app().pdf_printer_treiber_ok = false;
    for (const auto& [form, button, prompt] :
         {std::tuple{liste, "cmdDo", true}, std::tuple{liste, "Command1", true},
          std::tuple{op, "cmdDo", false}}) {
        SCOPED_TRACE(button);
        // `asked` starts as the opposite of what is expected, so the comparison fails if the
        // preview never sets it.
        bool shown = false, asked = !prompt;
        onPreview(&shown, &asked);
        click(form, button);
        EXPECT_TRUE(shown);
        EXPECT_EQ(asked, prompt);
    }
    // Still the three files from before: the preview opens none.
    EXPECT_EQ(opened.size(), 3);

    // An open-items list without rows.
    sql("UPDATE area.mitglbu SET offen = 0");
    // With all postings settled the open-items list is empty, and the message comes instead of a
    // preview.
    dialogs.expectMessage("Liste enthält keine Daten.", "OP-Liste").withIcon(ui::Icon::Information);
    click(op, "cmdDo");
    dialogs.verifyAllConsumed();
}

TEST_F(BeitragListenTest, OpenItemsFormOffersAlleAndEveryYearWithTheLastChosen) {
    addMember();
    // The later year is posted first, so the ascending list shows sorting rather than the order of
    // insertion. 2021 has no posting and must not be offered.
    addPosting({{"mid", 1}, {"buchjahr", 2022}});
    addPosting({{"mid", 1}, {"buchjahr", 2020}});
    QWidget* op = fromMenu(1, "frm_beitrag_opliste");
    ASSERT_NE(op, nullptr);
    auto* years = op->findChild<QComboBox*>("txt_buchjahr");
    QStringList listed;
    for (int i = 0; i < years->count(); ++i)
        listed << years->itemText(i);
    EXPECT_EQ(listed, (QStringList{"Alle", "2020", "2022"}));
    EXPECT_EQ(years->currentText(), "2022");
}

} // namespace
