/*
 * Fills the test database with a small booking year and turns cursor rows into text lines that
 * tests can compare. SetUp builds on the base fixture, adds accounts and the club's row, then
 * sends a table of bookings through the journal. One last posting goes in by plain SQL, as it
 * names an account that does not exist. The accounts are created before the bookings that refer to
 * them, and dump only reads, though it moves the cursor it is given.
 */
#include "fibu_year_fixture.h"

#include "dues/fibu_journal.h"

namespace fibu {

using engine::Money;
using engine::Value;

void FibuYearTest::SetUp() {
    FibuTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function; without this check the
    // inserts would run on a half-built fixture.
    if (HasFatalFailure())
        return;
    standardMasterData();
    addAccount(4100, "Spenden", "E", "USt. ohne");
    addAccount(4200, "Verkauf", "E", "USt. ermäßigt");
    addAccount(4300, "Zinsen", "E", "Ohne");
    addAccount(6200, "Material", "A", "VSt. ermäßigt");
    addAccount(6300, "Gebühren", "A", "VSt. ohne");
    addAccount(4000, "Beiträge alt", "E", "USt. voll"); // old data: a second account of one number
    sql("INSERT INTO area.ve (venr, langbez) VALUES ('0001', 'SV Tell')");

    struct B {
        const char* kind;
        int month, day, belegnr, konto, gkonto;
        const char *betrag, *stsatz, *stbetrag, *steuerart;
    };
    // Tax amounts are contained in the gross: 21,40 at 7 holds 21,40 * 7 / 107 = 1,40. Voucher 12
    // is dated before voucher 11, so ordering by date and ordering by number give different
    // results.
    const B bookings[] = {
        {"V", 1, 1, 1, 1000, 0, "500", "0", "0", "Ohne"},
        {"E", 1, 15, 2, 1000, 4000, "119", "19", "19", "USt. voll"},
        {"A", 2, 20, 3, 1200, 6000, "119", "19", "19", "VSt. voll"},
        {"T", 3, 5, 0, 1000, 1200, "100", "0", "0", "Ohne"},
        {"T", 3, 10, 0, 1200, 1000, "30", "0", "0", "Ohne"},
        {"E", 4, 12, 4, 1000, 4100, "50", "0", "0", "USt. ohne"},
        {"E", 5, 3, 5, 1200, 4200, "107", "7", "7", "USt. ermäßigt"},
        {"A", 5, 18, 6, 1000, 6200, "21,40", "7", "1,40", "VSt. ermäßigt"},
        {"A", 6, 7, 7, 1000, 6100, "30", "0", "0", "Ohne"},
        {"A", 7, 9, 8, 1200, 6300, "12", "0", "0", "VSt. ohne"},
        {"E", 7, 20, 9, 1200, 4300, "5", "0", "0", "Ohne"},
        {"E", 10, 2, 10, 1000, 4000, "238", "19", "38", "USt. voll"},
        {"A", 11, 15, 12, 1200, 6100, "20", "0", "0", "Ohne"},
        {"A", 12, 15, 11, 1000, 6000, "11,90", "19", "1,90", "VSt. voll"},
    };
    auto money = [](const char* t) { return *Money::parse(QString::fromLatin1(t)); };
    auto write = [&](int year, const B& b) {
        dues::Journal journal(db(), year);
        dues::Booking e;
        e.kind = QString::fromLatin1(b.kind);
        e.belegdat = engine::Date::of(year, b.month, b.day);
        e.belegnr = b.belegnr;
        e.buchtext = QStringLiteral("Buchung %1").arg(b.belegnr);
        e.konto = b.konto;
        e.gkonto = b.gkonto;
        e.betrag = money(b.betrag);
        e.stsatz = money(b.stsatz);
        e.stbetrag = money(b.stbetrag);
        e.steuerart = QString::fromUtf8(b.steuerart);
        // A failed ASSERT leaves only this lambda, so the loop goes on to the next booking while
        // the test is already marked as failed.
        ASSERT_TRUE(journal.book(e, engine::Date::of(2024, 12, 31)).ok());
    };
    for (const B& b : bookings)
        write(2024, b);
    // The tax in 99 gross is 99 * 19 / 119 = 15.807, stored as 15,81.
    write(2023, {"E", 6, 1, 40, 1000, 4000, "99", "19", "15,81", "USt. voll"});
    // A posting on a number that names no account, its tax kind stored with blanks around it.
    sql("INSERT INTO area.buchung (konto, gkonto, buchjahr, buchmonat, belegdat, belegnr, buchtyp, "
        "buchtext, stsatz, stbetrag, betrag, buchart, steuerart) VALUES (9999, 1000, 2024, 10, "
        "'2024-10-20', 13, 999, 'verwaist', 190000, 4800, 30000, 'E', '  USt. voll')");
}

// A null cursor and one without rows both give an empty list. The cursor is left at its end.
QStringList FibuYearTest::dump(engine::Cursor* c, const QStringList& fields) {
    QStringList out;
    if (!c)
        return out;
    EXPECT_TRUE(c->goTop().ok());
    for (; !c->eof(); (void)c->skip()) {
        QStringList parts;
        for (const QString& f : fields) {
            const Value v = c->value(f);
            // Amount fields are recognised by name alone: the second test catches names such as
            // stbetrag. A money field named otherwise would come out as its plain text.
            parts << (f.startsWith(QLatin1String("betrag")) || f.endsWith(QLatin1String("etrag"))
                          ? v.toMoney().toString(2, false)
                          : v.toText().trimmed());
        }
        out << parts.join(u'|');
    }
    return out;
}

} // namespace fibu
