// The VAT of journal bookings made one after the other through the form: the rate always follows
// the tax kind shown, a booking read back shows its stored kind, rate and tax, and an edit that
// changes no amount, kind or account keeps them. Each sequence is checked in the stored entries
// (main and counter entry) and in the VAT evaluation of the month.
#include "dues/fibu_fixture.h"
#include "dues/fibu_listen_queries.h"
#include "engine/DataSession.h"

namespace {

using dues::FrmBuchen;
using fibu::FibuTest;

class FibuJournalVatTest : public FibuTest {
protected:
    struct Step {
        enum What { New, Next, Edit } what;
        Entry entry;       // New: the whole booking
        QString betrag;    // Next, Edit: the amount typed (Edit: empty keeps it)
        QString text;      // Edit: the booking text typed (empty keeps it)
        QString steuerart; // Edit: the tax kind picked (empty keeps it)
    };

    void run(FrmBuchen* f, const Step& s) {
        switch (s.what) {
        case Step::New:
            book(f, s.entry);
            return;
        case Step::Next:
            // Only the booking's own values: the kind, the accounts and the tax kind stay.
            type(f, "txt_belegdat", "20.03.2024");
            type(f, "txt_belegnr", "2");
            type(f, "txt_buchtext", "Buchung 2");
            type(f, "txt_betrag", s.betrag);
            leave(f, "txt_betrag");
            break;
        case Step::Edit:
            click(f, "cmdEdit");
            if (!s.text.isEmpty())
                type(f, "txt_buchtext", s.text);
            if (!s.steuerart.isEmpty())
                chooseText(child<QComboBox>(f, "lst_steuerart"), s.steuerart);
            if (!s.betrag.isEmpty()) {
                type(f, "txt_betrag", s.betrag);
                leave(f, "txt_betrag");
            }
            break;
        }
        dialogs.expectMessage(QStringLiteral("Buchung ausgeführt"), QStringLiteral("Buchen"));
        click(f, "cmdBuchen");
    }

    // The March row of the VAT evaluation: net and tax at the full and the reduced USt. rate,
    // then the input tax.
    QString evaluationOfMarch() {
        engine::DataSession session(db());
        dues::ListChoice choice;
        choice.type = 10;
        choice.buchjahr = 2024;
        auto cursor = dues::openListCursor(session, choice);
        EXPECT_TRUE(cursor.ok());
        if (!cursor.ok() || !(*cursor)->goTo(3).ok())
            return {};
        QStringList sums;
        for (const char* name : {"betrag_v", "betrag_stv", "betrag_e", "betrag_ste", "betrag_vst"})
            sums << (*cursor)->value(QString::fromLatin1(name)).toMoney().toString(2);
        return (*cursor)->value("monatbez").toText().trimmed() + "|" + sums.join("|");
    }
};

TEST_F(FibuJournalVatTest, RateAndTaxOfBookingSequences) {
    standardMasterData();
    const Entry income{"E", "02.03.2024", "1", 1000, 4000, "119,00", ""};               // USt. voll
    const Entry reduced{"A", "02.03.2024", "1", 1000, 6000, "119,00", "VSt. ermäßigt"}; // by hand
    struct Case {
        const char* name;
        std::vector<Step> steps;
        QStringList entries; // counter entry?|buchtext|betrag|stsatz|stbetrag|steuerart
        const char* march;
    };
    const std::vector<Case> cases{
        {"the next booking keeps the kind and its rate",
         {{Step::New, income, {}, {}, {}}, {Step::Next, {}, "238,00", {}, {}}},
         {"0|Buchung|119.00|19.00|19.00|USt. voll", "1|Buchung|119.00|19.00|19.00|USt. voll",
          "0|Buchung 2|238.00|19.00|38.00|USt. voll", "1|Buchung 2|238.00|19.00|38.00|USt. voll"},
         "März|300,00|57,00|0,00|0,00|0,00"},
        {"a kind chosen by hand stays with its rate",
         {{Step::New, reduced, {}, {}, {}}, {Step::Next, {}, "107,00", {}, {}}},
         {"0|Buchung|-119.00|7.00|-7.79|VSt. ermäßigt", "1|Buchung|119.00|7.00|7.79|VSt. ermäßigt",
          "0|Buchung 2|-107.00|7.00|-7.00|VSt. ermäßigt", "1|Buchung 2|107.00|7.00|7.00|VSt. ermäßigt"},
         "März|0,00|0,00|0,00|0,00|14,79"},
        {"editing only the text keeps kind, rate and tax",
         {{Step::New, reduced, {}, {}, {}}, {Step::Edit, {}, {}, "Porto März", {}}},
         {"0|Porto März|-119.00|7.00|-7.79|VSt. ermäßigt", "1|Porto März|119.00|7.00|7.79|VSt. ermäßigt"},
         "März|0,00|0,00|0,00|0,00|7,79"},
        {"editing the amount keeps the stored kind and its rate",
         {{Step::New, reduced, {}, {}, {}}, {Step::Edit, {}, "214,00", {}, {}}},
         {"0|Buchung|-214.00|7.00|-14.00|VSt. ermäßigt", "1|Buchung|214.00|7.00|14.00|VSt. ermäßigt"},
         "März|0,00|0,00|0,00|0,00|14,00"},
        {"editing the kind takes its rate and tax",
         {{Step::New, income, {}, {}, {}}, {Step::Edit, {}, {}, {}, "USt. ermäßigt"}},
         {"0|Buchung|119.00|7.00|7.79|USt. ermäßigt", "1|Buchung|119.00|7.00|7.79|USt. ermäßigt"},
         "März|0,00|0,00|111,21|7,79|0,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql("DELETE FROM area.buchung");
        FrmBuchen* f = openJournal();
        ASSERT_NE(f, nullptr);
        for (const Step& s : c.steps)
            run(f, s);
        dialogs.verifyAllConsumed();
        EXPECT_EQ(rows("SELECT buchtyp > 0, trim(buchtext), printf('%.2f', betrag / 10000.0), "
                       "printf('%.2f', stsatz / 10000.0), printf('%.2f', stbetrag / 10000.0), steuerart "
                       "FROM area.buchung ORDER BY belegnr, buchtyp > 0, id"),
                  c.entries);
        EXPECT_EQ(evaluationOfMarch(), QString::fromUtf8(c.march));
        delete f;
    }
}

} // namespace
