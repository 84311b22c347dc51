// The member account form: charges, payments and settlements as a table over two booking years,
// the open mark re-derived from a typed amount, re-pointing at other members, the input checks,
// a failing store kept whole, deleting and the printed statement.
#include "dues/dues_fixture.h"
#include "dues/frm_edit_mitgl_kto.h"
#include "engine/Database.h"
#include "forms/print_report.h"
#include "platform/Shell.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using dtest::money;
using dues::FrmEditMitglKto;
using engine::Value;

// Blue stands for a balance above zero, red for one below zero and also for exactly 0,00.
const QColor kBlue(Qt::blue);
const QColor kRed(Qt::red);

class FrmEditMitglKtoTest : public dtest::DuesTest {
protected:
    // Member 1 (Anna Ährlich) with 2023: dues 50 open; 2024: dues 60 open, levy 10 open, a payment
    // of 20. Member 2 with an open posting of 2024 that no action on member 1 may touch.
    void SetUp() override {
        DuesTest::SetUp();
        // The two members are addressed as 1 and 2 from here on, so they have to be added in this
        // order and before the postings.
        addMember({{"vname", "Anna"}, {"fname", "Ährlich"}});
        addMember();
        // The order fixes the ids 1 to 5 used in the SQL of the tests: 1 is the dues of 2023, 2
        // the dues of 2024, 3 the levy, 4 the payment and 5 the posting of member 2.
        posting(1, 2023, "Mitgliedsbeitrag", 50, 0, true, "Beitrag 2023");
        posting(1, 2024, "Mitgliedsbeitrag", 60, 0, true, "Beitrag 2024");
        posting(1, 2024, "Umlage", 10, 0, true, "");
        posting(1, 2024, "Barzahlung", 0, 20, false, "Barzahlung");
        posting(2, 2024, "Mitgliedsbeitrag", 30, 0, true, "");
    }
    // s is the charge and h the credit, both in whole currency units; the due date is 1 March of
    // the year. The payment date stays null, which lets a test find the postings settled later by
    // their zahldat.
    void posting(int64_t mid, int year, const QString& art, double s, double h, bool offen,
                 const QString& text) {
        addPosting({{"mid", mid},
                    {"buchjahr", year},
                    {"solldat", QStringLiteral("%1-03-01").arg(year)},
                    {"betragsart", art},
                    {"betrag_s", money(s)},
                    {"betrag_h", money(h)},
                    {"offen", offen},
                    {"einzug", false},
                    {"stoplast", false},
                    {"buchtext", text},
                    {"fuer_mitgl", "-"},
                    {"fuer_mid", 0}});
    }
    // Hides the open() of the base class, hence the qualified call. A null result means that the
    // form refused to open.
    FrmEditMitglKto* open(const QVariantList& args = {1, "Anna", "Ährlich"}) {
        return DuesTest::open<FrmEditMitglKto>(QStringLiteral("frm_edit_mitgl_kto"), args);
    }
    static QComboBox* years(QWidget* f) { return f->findChild<QComboBox*>("cboBuchjahr"); }
    static QStringList yearList(QWidget* f) {
        QStringList out;
        for (int i = 0; i < years(f)->count(); ++i)
            out << years(f)->itemText(i);
        return out;
    }
    static void chooseYear(QWidget* f, const QString& year) {
        years(f)->setCurrentIndex(years(f)->findText(year));
        // Setting the index from code does not emit activated(), which QComboBox sends for a
        // choice by the user, so it is emitted by hand.
        emit years(f)->activated(years(f)->currentIndex());
    }
    static QTableView* grid(QWidget* f) { return f->findChild<QTableView*>("grdBuchungen"); }
    // Selecting the row that is already current changes nothing and sends no signal. A test that
    // needs the effect of entering row 0 goes to another row first.
    static void toRow(QWidget* f, int row) { grid(f)->setCurrentIndex(grid(f)->model()->index(row, 0)); }
    static void toPage(QWidget* f, int page) { f->findChild<QTabWidget*>("pgf")->setCurrentIndex(page); }
    // Pages count from 0 but the widget names from 1: "txtArt" on page 0 is "txtArt1".
    static QLineEdit* edit(QWidget* f, const char* name, int page) {
        return f->findChild<QLineEdit*>(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(page + 1));
    }
    static QPushButton* button(QWidget* f, const char* name, int page) {
        return f->findChild<QPushButton*>(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(page + 1));
    }
    static QString sum(QWidget* f, const char* name) {
        return f->findChild<QLineEdit*>(name)->text().trimmed();
    }
    static QColor saldoColour(QWidget* f) {
        return f->findChild<QLineEdit*>("txtSaldo")->palette().color(QPalette::Text);
    }
    // Fills the fields of a page as the user types them.
    static void fill(QWidget* f, int page, const QString& art, const QString& amount, const QString& year) {
        edit(f, "txtArt", page)->setText(art);
        edit(f, "txtBetrag", page)->setText(amount);
        edit(f, "txtJahr", page)->setText(year);
    }
    // id:offen of the fixture's postings.
    QStringList offen() {
        // The limit on the id keeps rows written by a test out of the list, which makes it
        // comparable from case to case.
        return rows("SELECT id || ':' || offen FROM area.mitglbu WHERE id <= 5 ORDER BY id");
    }
    static QString today() { return QDate::currentDate().toString("yyyy-MM-dd"); }
};

TEST_F(FrmEditMitglKtoTest, OpensOnTheLatestYearWithItsSumsAndRowColours) {
    auto* f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Konto von Anna Ährlich");
    EXPECT_EQ(app()._omitglkonto, f);
    // The access keys B, K and S, before the pages' buttons are given theirs.
    for (auto [name, text] : {std::pair{"cmdDelete", "&Buchung löschen"},
                              std::pair{"cmdPrint", "&Kontoauszug"}, std::pair{"cmdClose", "&Schließen"}})
        EXPECT_EQ(f->findChild<QPushButton*>(name)->text(), QString::fromUtf8(text)) << name;
    EXPECT_EQ(yearList(f), (QStringList{"Alle", "2023", "2024"}));
    EXPECT_EQ(years(f)->currentText(), "2024");
    EXPECT_EQ(grid(f)->model()->rowCount(), 3);
    EXPECT_EQ(sum(f, "txtSoll"), "70,00");
    EXPECT_EQ(sum(f, "txtHaben"), "20,00");
    // Balance is credit minus charge within the chosen year: 20 - (60 + 10) = -50.
    EXPECT_EQ(sum(f, "txtSaldo"), "-50,00");
    EXPECT_EQ(saldoColour(f), kRed);
    EXPECT_EQ(f->_abetragsart(), (QStringList{"Barzahlung", "Mitgliedsbeitrag", "Umlage"}));
    auto* m = grid(f)->model();
    EXPECT_EQ(m->index(0, 2).data().toString(), "60,00");
    // Row 0 is an open charge and row 2 a payment without the open mark; the two have to differ in
    // colour.
    EXPECT_EQ(m->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 200, 175));
    EXPECT_EQ(m->index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(200, 200, 255));
    // Only amounts, text, the two boxes and "für Mitglied" can be changed.
    QStringList editable;
    // Editable cells and tick boxes carry different item flags, so both are tested to collect the
    // columns that can be changed.
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->flags(m->index(0, c)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
            editable << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(editable,
              (QStringList{"Betrag (S)", "Betrag (H)", "Buchungstext", "Stop", "OP", "für Mitglied"}));

    chooseYear(f, "Alle");
    EXPECT_EQ(grid(f)->model()->rowCount(), 4);
    // "Alle" adds the open 50 of 2023: 20 - (50 + 60 + 10) = -100.
    EXPECT_EQ(sum(f, "txtSaldo"), "-100,00");
}

// One account action per case, from the form as it opens (year 2024).
struct Action {
    const char* name;
    const char* year; // the header's entry the action starts from
    // Gets the freshly opened form with the year already chosen and carries the action through to
    // the click on save.
    std::function<void(QWidget*)> run;
    // New rows and settled postings:
    // mid|buchjahr|betragsart|s|h|offen|text|fuer_mitgl|aus_feld|buchdat|solldat|zahldat
    QStringList written;
    QStringList offen; // id:offen of the fixture's postings
    const char* saldo;
    // True for a balance above zero; 0,00 is expected in red.
    bool blue;
};

TEST_F(FrmEditMitglKtoTest, AccountActionsWriteTheirRowsAndCloseWhatTheyShould) {
    constexpr int S = FrmEditMitglKto::Sollstellung;
    constexpr int Z = FrmEditMitglKto::Zahlung;
    auto save = [](QWidget* f, int page) { button(f, "cmdSave", page)->click(); };
    // Builds a payment action. The returned function copies the amount, since the argument is gone
    // by the time the case runs.
    auto pay = [&](const QString& amount) {
        return [=](QWidget* f) {
            toPage(f, Z);
            button(f, "cmdNeu", Z)->click();
            fill(f, Z, "Bar", amount, "2024");
            save(f, Z);
        };
    };
    const QString t = today();
    // A payment closes open postings when it brings the shown balance to exactly 0. From -50 in
    // 2024, 10 gives -40 and 80 gives 30, and both close nothing; 50 gives 0 and closes 2 and 3
    // but not 1, which belongs to 2023. With "Alle" the balance is -100, so 100 closes 1, 2 and 3.
    // Posting 5 of member 2 stays open in each case.
    const std::vector<Action> cases = {
        {"manual charge",
         "2024",
         [&](QWidget* f) {
             button(f, "cmdNeu", S)->click();
             // The "new" button has already filled in the text, so the expected row carries it
             // although fill() does not set it.
             EXPECT_EQ(edit(f, "txtText", S)->text(), "Manuelle Sollstellung");
             fill(f, S, "Strafe", "5,00", "2024");
             save(f, S);
         },
         {"1|2024|Strafe|50000|0|1|Manuelle Sollstellung|-|9|" + t + "|" + t + "|NULL"},
         {"1:1", "2:1", "3:1", "4:0", "5:1"},
         "-55,00",
         false},
        {"payment leaving the balance",
         "2024",
         pay("10,00"),
         {"1|2024|Bar|0|100000|0|Barzahlung|NULL|NULL|" + t + "|" + t + "|" + t},
         {"1:1", "2:1", "3:1", "4:0", "5:1"},
         "-40,00",
         false},
        {"payment to 0 in the chosen year",
         "2024",
         pay("50,00"),
         {"1|2024|Bar|0|500000|0|Barzahlung|NULL|NULL|" + t + "|" + t + "|" + t},
         {"1:1", "2:0", "3:0", "4:0", "5:1"},
         "0,00",
         false},
        {"payment to 0 with Alle",
         "Alle",
         pay("100,00"),
         {"1|2024|Bar|0|1000000|0|Barzahlung|NULL|NULL|" + t + "|" + t + "|" + t},
         {"1:0", "2:0", "3:0", "4:0", "5:1"},
         "0,00",
         false},
        {"payment above the balance",
         "2024",
         pay("80,00"),
         {"1|2024|Bar|0|800000|0|Barzahlung|NULL|NULL|" + t + "|" + t + "|" + t},
         {"1:1", "2:1", "3:1", "4:0", "5:1"},
         "30,00",
         true},
        {"settling in full",
         "2024",
         [&](QWidget* f) {
             toPage(f, Z);
             // The form opens on row 0, so the detour over row 1 is what makes row 0 count as
             // newly entered and loads its posting into the payment page.
             toRow(f, 1);
             toRow(f, 0);
             EXPECT_EQ(edit(f, "txtBetrag", Z)->text(), "60,00");
             EXPECT_EQ(edit(f, "txtText", Z)->text(), "Beitrag 2024 /BZ");
             EXPECT_EQ(edit(f, "txtArt", Z)->text(), "Mitgliedsbeitrag");
             // Settling writes into the open posting itself and adds no row: posting 2 ends with
             // 60 charged and 60 credited, and the balance goes from -50 to 10.
             save(f, Z);
         },
         {"1|2024|Mitgliedsbeitrag|600000|600000|0|Beitrag 2024 /BZ|-|NULL|NULL|2024-03-01|" + t},
         {"1:1", "2:0", "3:1", "4:0", "5:1"},
         "10,00",
         true},
        {"settling with a smaller amount",
         "2024",
         [&](QWidget* f) {
             toPage(f, Z);
             toRow(f, 1);
             toRow(f, 0);
             // A smaller amount still closes the posting: 2 ends with 60 charged, 40 credited and
             // no open mark, and the balance is -50 + 40 = -10.
             edit(f, "txtBetrag", Z)->setText("40,00");
             save(f, Z);
         },
         {"1|2024|Mitgliedsbeitrag|600000|400000|0|Beitrag 2024 /BZ|-|NULL|NULL|2024-03-01|" + t},
         {"1:1", "2:0", "3:1", "4:0", "5:1"},
         "-10,00",
         false},
        {"settle start, then a paid posting",
         "2024",
         [&](QWidget* f) {
             toPage(f, Z);
             toRow(f, 1);
             // Entering an open posting on the payment page starts a settlement; entering the paid
             // one in row 2 ends it and sets the amount back to 0,00. What is saved after that is
             // a new payment, and the levy stays open: -50 + 15 = -35.
             EXPECT_TRUE(static_cast<FrmEditMitglKto*>(f)->_lausgleichop());
             toRow(f, 2);
             EXPECT_FALSE(static_cast<FrmEditMitglKto*>(f)->_lausgleichop());
             EXPECT_EQ(edit(f, "txtBetrag", Z)->text(), "0,00");
             fill(f, Z, "Bar", "15,00", "2024");
             edit(f, "txtText", Z)->setText("Nachzahlung");
             save(f, Z);
         },
         {"1|2024|Bar|0|150000|0|Nachzahlung|NULL|NULL|" + t + "|" + t + "|" + t},
         {"1:1", "2:1", "3:1", "4:0", "5:1"},
         "-35,00",
         false},
    };
    const QStringList fixtureRows = rows("SELECT * FROM area.mitglbu ORDER BY id");
    for (const Action& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the table back to the fixture between cases: first the added rows go, then the
        // columns that the actions change in the five postings are reset.
        sql("DELETE FROM area.mitglbu WHERE id > 5");
        sql("UPDATE area.mitglbu SET offen = (id <> 4), betrag_h = CASE id WHEN 4 THEN 200000 ELSE 0 END, "
            "zahldat = NULL, buchtext = CASE id WHEN 1 THEN 'Beitrag 2023' WHEN 2 THEN 'Beitrag 2024' "
            "WHEN 4 THEN 'Barzahlung' ELSE '' END");
        // Guards the reset above. If an action starts to change a further column, the next case
        // stops here until the reset covers that column as well.
        ASSERT_EQ(rows("SELECT * FROM area.mitglbu ORDER BY id"), fixtureRows);
        auto* f = open();
        ASSERT_NE(f, nullptr);
        chooseYear(f, c.year);
        c.run(f);
        dialogs.verifyAllConsumed();
        // Picks the new rows by their id and the settled fixture postings by their payment date,
        // which is null in the fixture.
        EXPECT_EQ(rows("SELECT mid, buchjahr, betragsart, betrag_s, betrag_h, offen, buchtext, fuer_mitgl, "
                       "aus_feld, buchdat, solldat, zahldat FROM area.mitglbu WHERE id > 5 OR zahldat IS NOT "
                       "NULL ORDER BY id"),
                  c.written);
        EXPECT_EQ(offen(), c.offen);
        EXPECT_EQ(sum(f, "txtSaldo"), QString::fromLatin1(c.saldo));
        EXPECT_EQ(saldoColour(f), c.blue ? kBlue : kRed);
        // After a save the payment page is back at rest: nothing to save and no settlement under
        // way.
        EXPECT_FALSE(button(f, "cmdSave", Z)->isEnabled());
        EXPECT_FALSE(f->_lausgleichop());
        // Removes the form at once, so the next case opens a new one and does not meet the state
        // of this one.
        delete f;
    }
}

TEST_F(FrmEditMitglKtoTest, ATypedAmountRederivesTheOpenMark) {
    // Charge, credit and the mark before and after. Equal amounts clear the mark, 0 and 0
    // included; a charge with no credit sets it. With anything else, such as 50 charged and 20
    // credited, the mark stays as it was, which is why that pair appears with both starting
    // values.
    struct Case {
        double s, h;
        bool before, after;
    };
    auto* f = open();
    ASSERT_NE(f, nullptr);
    auto* m = grid(f)->model();
    for (const Case& c : {Case{50, 0, false, true}, Case{50, 50, true, false}, Case{50, 20, true, true},
                          Case{50, 20, false, false}, Case{0, 0, true, false}, Case{0, 30, true, true}}) {
        SCOPED_TRACE(QString("%1/%2 %3").arg(c.s).arg(c.h).arg(c.before).toStdString());
        // Written past the form, so the year is chosen again below to make the grid read the row
        // anew.
        sql("UPDATE area.mitglbu SET offen = ?, betrag_s = ?, betrag_h = ? WHERE id = 3",
            {Value(c.before), money(c.s), money(c.h)});
        chooseYear(f, "2024");
        // Row 1 of 2024 is posting 3, the one just changed; the check stops the test if the grid
        // order is ever different.
        ASSERT_EQ(m->index(1, 0).data().toString(), "Umlage");
        // The credit typed again as it stands: leaving the cell re-derives the mark.
        ASSERT_TRUE(m->setData(m->index(1, 3), QString::number(c.h)));
        toRow(f, 2); // leaving the row stores it
        EXPECT_EQ(value("SELECT offen FROM area.mitglbu WHERE id = 3").toBool(), c.after);
    }
    // The sums follow the typed amounts at once.
    m->setData(m->index(1, 2), QStringLiteral("1.000,00"));
    EXPECT_EQ(sum(f, "txtSoll"), "1.060,00");
}

TEST_F(FrmEditMitglKtoTest, RepointingCaptionsAndRegistration) {
    addMember();
    addMember();
    addMember();
    // Member 5 has a posting in 2022 and nothing later. The year list covers the postings of all
    // members, so 2022 appears for everyone, while member 5 still opens on 2024 with no rows.
    posting(5, 2022, "Umlage", 5, 0, true, "");
    auto* f = open();
    ASSERT_NE(f, nullptr);
    struct Case {
        QVariantList args;
        const char* caption;
        int rows; // of 2024
    };
    // The caption joins the trimmed names and leaves out an empty one; with both empty it says
    // "Unbekannt". The last case returns to member 1, on which the checks after the loop depend.
    for (const Case& c :
         {Case{{2, "Bernd", "Zettel"}, "Konto von Bernd Zettel", 1},
          Case{{3, "", "Zettel"}, "Konto von Zettel", 0}, Case{{4, "Bernd", ""}, "Konto von Bernd", 0},
          Case{{5, "", ""}, "Konto von Unbekannt", 0},
          Case{{1, " Anna ", "Ährlich"}, "Konto von Anna Ährlich", 3}}) {
        SCOPED_TRACE(c.caption);
        // As the member editor re-targets the open form.
        QMetaObject::invokeMethod(f, "Init", Qt::DirectConnection, Q_ARG(QVariantList, c.args));
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(yearList(f), (QStringList{"Alle", "2022", "2023", "2024"}));
        EXPECT_EQ(years(f)->currentText(), "2024");
        EXPECT_EQ(grid(f)->model()->rowCount(), c.rows);
        EXPECT_EQ(app()._omitglkonto, f);
    }
    chooseYear(f, "Alle");
    EXPECT_EQ(grid(f)->model()->rowCount(), 4);

    // An empty id: the open form stays as it is; a new one does not open.
    dialogs.expectMessage("Mitglieds-Nr nicht übergeben.", "FORM1.INIT").withIcon(ui::Icon::Information);
    // A refused re-point must leave the old member in place, otherwise the form would show one
    // account and book on another.
    EXPECT_FALSE(f->Init({QVariant(), "X", "Y"}));
    EXPECT_EQ(f->mid(), 1);
    f->close();
    QApplication::processEvents();
    // processEvents() alone does not carry out a deferred delete here, so it is sent explicitly.
    // The form has to be gone before the check that its registration is cleared.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app()._omitglkonto, nullptr);
    // Null, 0 and an empty text each count as a missing member number.
    for (const QVariant& id : {QVariant(), QVariant(0), QVariant(QString())}) {
        dialogs.expectMessage("Mitglieds-Nr nicht übergeben.", "FORM1.INIT").withIcon(ui::Icon::Information);
        EXPECT_EQ(open({id, "Anna", "Ährlich"}), nullptr);
        EXPECT_EQ(app()._omitglkonto, nullptr);
    }
    dialogs.verifyAllConsumed();
}

// The header's years and the kinds are kept from one re-point to the next while nothing is
// written; a posting of a new year and kind written since, through this connection or by another
// program on the same area, shows at the next re-point, which then stands on the new year.
TEST_F(FrmEditMitglKtoTest, RepointingShowsYearsAndKindsWrittenSinceByAnyConnection) {
    // Declared before the second connection, so the directory is removed after that connection has
    // closed its files.
    QTemporaryDir otherHome;
    engine::Database other;
    ASSERT_TRUE(other.open(otherHome.filePath("tblglb.db"), otherHome.filePath("tblsys.db")).ok());
    // The second connection has its own program databases but shares the area file, as another
    // running program would.
    ASSERT_TRUE(other.attachArea(db().areaPath()).ok());
    auto* f = open();
    ASSERT_NE(f, nullptr);
    auto kinds = [f] {
        QStringList out;
        auto* list = f->findChild<QListWidget*>("lstArt1");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    };
    QStringList shown{"Alle", "2023", "2024"};
    QStringList kindList{"Barzahlung", "Mitgliedsbeitrag", "Umlage"};
    int year = 2024;
    // The last round has no writer: the lists have to come out the same as after the round before.
    for (engine::Database* writer : {&db(), &other, static_cast<engine::Database*>(nullptr)}) {
        SCOPED_TRACE(writer == &db() ? "this connection" : writer ? "another connection" : "no write");
        if (writer) {
            ++year;
            const QString kind = QStringLiteral("Zuschuss%1").arg(year);
            // The posting goes to member 2 in a year later than those so far, 2025 and then 2026.
            // Hence the one row for member 2 and none for member 1 in the newest year.
            ASSERT_TRUE(writer
                            ->exec("INSERT INTO area.mitglbu (mid, buchjahr, betragsart, betrag_s, betrag_h, "
                                   "offen) VALUES (2, ?, ?, 50000, 0, 1)",
                                   {Value(int64_t(year)), Value(kind)})
                            .ok());
            // Year and kind can simply be appended to the expected lists, since "Zuschuss2025"
            // sorts behind "Umlage" and the new year behind the old ones.
            shown << QString::number(year);
            kindList << kind;
        }
        // As the member editor re-points the form when it moves, twice over. The newest year's
        // postings: member 2's new one, none of member 1.
        for (const auto& [args, rows] : {std::pair{QVariantList{2, "Bernd", "Zettel"}, 1},
                                         std::pair{QVariantList{1, "Anna", "Ährlich"}, 0}}) {
            ASSERT_TRUE(f->Init(args));
            EXPECT_EQ(yearList(f), shown);
            EXPECT_EQ(years(f)->currentText(), QString::number(year));
            EXPECT_EQ(kinds(), kindList);
            EXPECT_EQ(grid(f)->model()->rowCount(), rows);
        }
    }
}

TEST_F(FrmEditMitglKtoTest, BadInputIsRefusedInOrderWithTheFocusInTheField) {
    auto* f = open();
    ASSERT_NE(f, nullptr);
    constexpr int Z = FrmEditMitglKto::Zahlung;
    toPage(f, Z);
    button(f, "cmdNeu", Z)->click();
    const QStringList before = snapshot();
    struct Case {
        const char* field;
        const char* text;
        const char* message;
        const char* valid;
    };
    // Each case leaves its field bad and every later one still bad.
    edit(f, "txtDatum", Z)->clear();
    edit(f, "txtJahr", Z)->clear();
    // The cases stand in the order in which the form checks: amount, kind, year, date. With the
    // later fields still bad, a single message shows that checking stops at the first error.
    for (const Case& c :
         {Case{"txtBetrag", "0,00", "Betrag fehlt.", "-7,50"}, Case{"txtArt", "", "Betragsart fehlt.", "Bar"},
          Case{"txtJahr", "", "Buchungsjahr fehlt.", "2024"},
          Case{"txtDatum", "", "Zahlungsdatum fehlt.", "01.02.2024"}}) {
        SCOPED_TRACE(c.message);
        edit(f, c.field, Z)->setText(c.text);
        dialogs.expectMessage(c.message, "Fehler").withIcon(ui::Icon::Information);
        // Called directly and not through the button, to see the result as well as the message.
        EXPECT_FALSE(f->_append_update_zahlung());
        dialogs.verifyAllConsumed();
        // The form's own focusWidget() is asked, which gives the right field even when the window
        // is not the active one.
        EXPECT_EQ(f->focusWidget(), edit(f, c.field, Z));
        EXPECT_EQ(snapshot(), before);
        // Repairs this field so that the next round gets as far as the following check.
        edit(f, c.field, Z)->setText(c.valid);
    }
    // A negative amount is taken.
    EXPECT_TRUE(f->_append_update_zahlung());
    // The new payment gets the id after the five fixture postings. -7,50 is stored as -75000, and
    // 01.02.2024 is read day first as 1 February.
    EXPECT_EQ(value("SELECT betrag_h FROM area.mitglbu WHERE id = 6").toInt(), -75000);
    EXPECT_EQ(value("SELECT zahldat FROM area.mitglbu WHERE id = 6").toText(), "2024-02-01");
}

TEST_F(FrmEditMitglKtoTest, AFailedStoreKeepsEntryAndPendingEditsAndStoresNothing) {
    auto* f = open();
    ASSERT_NE(f, nullptr);
    constexpr int Z = FrmEditMitglKto::Zahlung;
    // A pending edit of the grid's current row.
    auto* m = grid(f)->model();
    // Column 6 is the posting text. The row is not left, so the edit is still pending when the
    // payment is saved.
    ASSERT_TRUE(m->setData(m->index(0, 6), QStringLiteral("geändert")));
    // The payment brings the balance to 0; closing the postings is refused.
    sql("CREATE TRIGGER area.refuse BEFORE UPDATE OF offen ON mitglbu WHEN NEW.offen = 0 "
        "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    // Holds neither the payment nor the pending text, so equality after the failed save means that
    // neither was stored.
    const QStringList before = snapshot();
    toPage(f, Z);
    button(f, "cmdNeu", Z)->click();
    // -50 + 50 = 0, so saving also has to close postings 2 and 3, and that update is what the
    // trigger refuses.
    fill(f, Z, "Bar", "50,00", "2024");
    dialogs.expectMessage("", "Fehler").textContaining("gesperrt");
    button(f, "cmdSave", Z)->click();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(snapshot(), before);
    // The failed save must end its transaction, or later writes would land in one that nobody
    // finishes.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(edit(f, "txtBetrag", Z)->text(), "50,00");
    EXPECT_EQ(edit(f, "txtArt", Z)->text(), "Bar");
    EXPECT_TRUE(button(f, "cmdSave", Z)->isEnabled());
    // The edit is undone in the database but still shown in the grid, so the user loses nothing by
    // the failure.
    EXPECT_EQ(m->index(0, 6).data().toString(), "geändert");

    // Once the store works, the same click stores all of it.
    sql("DROP TRIGGER area.refuse");
    button(f, "cmdSave", Z)->click();
    dialogs.verifyAllConsumed();
    // Exactly one payment: the failed attempt left no row behind that the second click would
    // double.
    EXPECT_EQ(rows("SELECT count(*) FROM area.mitglbu WHERE id > 5"), QStringList{"1"});
    EXPECT_EQ(offen(), (QStringList{"1:1", "2:0", "3:0", "4:0", "5:1"}));
    EXPECT_EQ(value("SELECT buchtext FROM area.mitglbu WHERE id = 2").toText(), "geändert");
}

TEST_F(FrmEditMitglKtoTest, DeletingAskesFirstAndDeletesEvenACollectedPosting) {
    // Makes posting 2 a collected and fully paid one before the form reads it. It is row 0 of 2024
    // and thus the current row when the form opens.
    sql("UPDATE area.mitglbu SET einzug = 1, offen = 0, betrag_h = betrag_s WHERE id = 2");
    auto* f = open();
    ASSERT_NE(f, nullptr);
    dialogs.expectMessage("Aktuelle Buchung löschen?", "Löschen", ui::Answer::Cancel)
        .withIcon(ui::Icon::Question);
    f->findChild<QPushButton*>("cmdDelete")->click();
    EXPECT_EQ(value("SELECT count(*) FROM area.mitglbu").toInt(), 5);
    dialogs.expectMessage("Aktuelle Buchung löschen?", "Löschen", ui::Answer::Ok);
    dialogs.expectMessage("Buchung gelöscht.", "Löschen").withIcon(ui::Icon::Information);
    // The delete takes effect right after the confirmation, with no save in between, unlike the
    // delete in the form for the rates.
    f->findChild<QPushButton*>("cmdDelete")->click();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(rows("SELECT id FROM area.mitglbu ORDER BY id"), (QStringList{"1", "3", "4", "5"}));
    EXPECT_EQ(grid(f)->model()->rowCount(), 2);
    // What is left of the charges in 2024 is the levy of 10.
    EXPECT_EQ(sum(f, "txtSoll"), "10,00");
}

TEST_F(FrmEditMitglKtoTest, StatementPrintsThePostingsAsShown) {
    app().pdf_printer_treiber_ok = true;
    sql("INSERT INTO area.ve (venr, langbez) VALUES ('0815', 'Schützenverein Gößweinstein')");
    auto* f = open();
    ASSERT_NE(f, nullptr);
    const QString pdf = QDir(home()).filePath("konto.pdf");
    bool shown = false;
    // No PDF viewer here: the program says where the file went.
    platform::ScopedOpenHandler noViewer([](const QUrl&) { return false; });
    dialogs.expectMessage("Die Datei " + QDir::toNativeSeparators(pdf) + " wurde erstellt.",
                          "Create PDF-Dokument");
    // Must be queued before the click on print: the click does not return until the modal dialog
    // is closed, and the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<forms::PrintReport*>(QApplication::activeModalWidget());
        // Without the expected dialog shown stays false, and the assertion after the click reports
        // it.
        if (!d)
            return;
        shown = true;
        // The option's name is built from the enum value, so enum and widget names have to stay in
        // step.
        d->findChild<QRadioButton*>(QStringLiteral("Option%1").arg(int(forms::PrintReport::PdfDokument)))
            ->click();
        d->findChild<QLineEdit*>("txtFileName")->setText(pdf);
        d->findChild<QPushButton*>("cmdOK")->click();
    });
    f->findChild<QPushButton*>("cmdPrint")->click();
    // Checked before the file is read, because without the dialog there would be no PDF.
    ASSERT_TRUE(shown);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Kontoauszug")) << text.toStdString();
    EXPECT_TRUE(text.contains("Konto von Anna Ährlich")) << text.toStdString();
    EXPECT_TRUE(text.contains("Schützenverein Gößweinstein")) << text.toStdString();
    EXPECT_TRUE(text.contains("Umlage")) << text.toStdString();
    EXPECT_FALSE(text.contains("Beitrag 2023")) << text.toStdString(); // another year
}

} // namespace
