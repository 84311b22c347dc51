// Bookings written through the journal form: both entries by kind, edits that change the kind,
// deletions, identical transfers, and a store that fails half-way.
#include "dues/fibu_fixture.h"

#include "dues/fibu_journal.h"

#include <QTableView>

namespace {

using dues::FrmBuchen;
using engine::Value;
using fibu::FibuTest;

// id, konto, gkonto, buchtyp, buchart, betrag, stbetrag, st_id of every entry in table order
const char* const kEntries =
    "SELECT id, konto, gkonto, buchtyp, buchart, betrag, stbetrag, st_id FROM area.buchung ORDER BY id";

// Starts each test with the standard master data and an open journal form, then drives that form
// through its fields and buttons and checks the result in area.buchung by SQL.
class FibuBookingTest : public FibuTest {
protected:
    void SetUp() override {
        FibuTest::SetUp();
        standardMasterData();
        f = openJournal();
        ASSERT_NE(f, nullptr);
    }
    // Selects the grid row of the main entry with this id.
    void selectMain(int64_t id) {
        // Moves the form's own cursor, because the edit and delete buttons work on its current
        // record. The scan relies on recNo() being the entry's id; an id that is not among the
        // cursor's rows runs to the end and fails the last assertion.
        engine::Cursor* c = f->session().cursor("buchung");
        ASSERT_TRUE(c->goTop().ok());
        while (!c->eof() && c->recNo() != id)
            ASSERT_TRUE(c->skip().ok());
        ASSERT_EQ(c->recNo(), id);
    }
    // Every main entry has the counter entry its kind needs (accounts swapped, amount positive,
    // same voucher), and no counter entry is left without its main entry.
    void expectPairsConsistent() {
        // Counts main entries without a partner. Income and expense are linked by id, the counter
        // entry's buchtyp holding the id of its main entry. A transfer has no such link: its 'U'
        // entry also has buchtyp 0 and is matched by swapped accounts, amount, voucher and date.
        // abs() is needed because expenses and transfers are stored negative in the main entry.
        EXPECT_EQ(
            value("SELECT count(*) FROM area.buchung m WHERE m.buchtyp = 0 AND m.buchart IN ('E', 'A', 'T') "
                  "AND NOT EXISTS (SELECT 1 FROM area.buchung c WHERE c.konto = m.gkonto AND c.gkonto = "
                  "m.konto "
                  "AND c.betrag = abs(m.betrag) AND c.belegnr = m.belegnr AND c.belegdat = m.belegdat AND "
                  "((m.buchart = 'T' AND c.buchart = 'U' AND c.buchtyp = 0) OR "
                  "(m.buchart <> 'T' AND c.buchart = m.buchart AND c.buchtyp = m.id)))")
                .toInt(),
            0);
        // A carry-forward stands alone, so a counter entry that points to one is left over from an
        // earlier kind.
        EXPECT_EQ(value("SELECT count(*) FROM area.buchung m WHERE m.buchart = 'V' AND EXISTS "
                        "(SELECT 1 FROM area.buchung c WHERE c.buchtyp = m.id)")
                      .toInt(),
                  0);
        // Finds counter entries whose main entry is gone; buchtyp above 0 is the id of that main
        // entry.
        EXPECT_EQ(value("SELECT count(*) FROM area.buchung c WHERE c.buchtyp > 0 AND NOT EXISTS "
                        "(SELECT 1 FROM area.buchung m WHERE m.id = c.buchtyp)")
                      .toInt(),
                  0);
        // The orphan query cannot see 'U' entries, as their buchtyp is 0. Equal counts close that
        // gap and also catch two transfers that match the same 'U' row in the first query.
        EXPECT_EQ(value("SELECT count(*) FROM area.buchung WHERE buchart = 'U'").toInt(),
                  value("SELECT count(*) FROM area.buchung WHERE buchart = 'T'").toInt());
    }
    // Set by SetUp and borrowed here; this class does not delete it.
    FrmBuchen* f = nullptr;
};

// Balances by hand: account 1000 gets 119,00 and gives 50,00, leaving 69,00 (690000); account 1200
// pays 119,00, receives 50,00 and carries 500,00 forward, giving 431,00 (4310000). Summing the
// counter entries too would distort this, which is why the query filters on buchtyp 0.
TEST_F(FibuBookingTest, EachKindWritesItsEntriesAndTheMoneyAccountsAddUp) {
    book(f, {"E", "02.01.2024", "1", 1000, 4000, "119,00", ""}); // USt. voll from the account
    book(f, {"A", "03.01.2024", "2", 1200, 6000, "119,00", ""}); // VSt. voll
    book(f, {"T", "04.01.2024", "0", 1000, 1200, "50,00", ""});  // transfer, no number
    book(f, {"V", "05.01.2024", "4", 1200, 0, "500,00", ""});    // carry-forward
    // Amounts are stored times 10000. 119,00 gross at 19 % contains 19,00 tax, hence 1190000 and
    // 190000. Entry 2 carries buchtyp 1, the id of its main entry; the expense is negative in its
    // main entry and positive in its counter entry, tax included.
    EXPECT_EQ(rows(kEntries),
              (QStringList{"1|1000|4000|0|E|1190000|190000|1", "2|4000|1000|1|E|1190000|190000|1",
                           "3|1200|6000|0|A|-1190000|-190000|1", "4|6000|1200|3|A|1190000|190000|1",
                           // the transfer keeps the rate it last looked up: none
                           "5|1000|1200|0|T|-500000|0|0", "6|1200|1000|0|U|500000|0|0",
                           // the carry-forward keeps the counter account the field showed
                           "7|1200|1200|0|V|5000000|0|0"}));
    // Year and month are taken from the voucher date, and both entries carry the same voucher and
    // tax data.
    EXPECT_EQ(
        rows("SELECT buchjahr, buchmonat, belegdat, belegnr, buchtext, stsatz, steuerart FROM area.buchung "
             "WHERE id IN (1, 2)"),
        (QStringList{"2024|1|2024-01-02|1|Buchung|190000|USt. voll",
                     "2024|1|2024-01-02|1|Buchung|190000|USt. voll"}));
    // buchtyp 0 entries are the movements of the money accounts.
    EXPECT_EQ(
        rows("SELECT konto, sum(betrag) FROM area.buchung WHERE buchtyp = 0 GROUP BY konto ORDER BY konto"),
        (QStringList{"1000|690000", "1200|4310000"}));
    // The grid shows the main entries only.
    EXPECT_EQ(child<QTableView>(f, "grdBuchung")->model()->rowCount(), 4);
}

TEST_F(FibuBookingTest, EditsKeepMainAndCounterEntriesInStep) {
    struct Case {
        const char* what;
        Entry before;
        Entry after;
        const char* entries; // after the edit, in table order, without ids
    };
    // The cases cover the ways a counter entry can change: rewritten (E to A), switched between id
    // link and 'U' (A to T, T to E), created (V to E) and removed (E to V). In the last one the
    // counter account 4000 stays from the earlier entry. 11,90 gross contains 1,90 tax, stored as
    // 19000.
    const std::vector<Case> cases = {
        {"E to A",
         {"E", "02.01.2024", "1", 1000, 4000, "119,00", ""},
         {"A", "02.01.2024", "1", 1000, 6100, "20,00", ""},
         "1000|6100|0|A|-200000|0;6100|1000|M|A|200000|0"},
        {"A to T",
         {"A", "02.01.2024", "1", 1000, 6100, "20,00", ""},
         {"T", "02.01.2024", "1", 1000, 1200, "30,00", ""},
         "1000|1200|0|T|-300000|0;1200|1000|0|U|300000|0"},
        {"T to T with a new amount",
         {"T", "02.01.2024", "1", 1000, 1200, "30,00", ""},
         {"T", "02.01.2024", "1", 1200, 1000, "45,00", ""},
         "1200|1000|0|T|-450000|0;1000|1200|0|U|450000|0"},
        {"T to E",
         {"T", "02.01.2024", "1", 1000, 1200, "30,00", ""},
         {"E", "02.01.2024", "1", 1000, 4000, "11,90", ""},
         "1000|4000|0|E|119000|19000;4000|1000|M|E|119000|19000"},
        {"V to E",
         {"V", "02.01.2024", "1", 1000, 0, "500,00", ""},
         {"E", "02.01.2024", "1", 1000, 4000, "11,90", ""},
         "1000|4000|0|E|119000|19000;4000|1000|M|E|119000|19000"},
        {"E to V",
         {"E", "02.01.2024", "1", 1000, 4000, "11,90", ""},
         {"V", "02.01.2024", "1", 1200, 0, "100,00", ""},
         "1200|4000|0|V|1000000|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql("DELETE FROM area.buchung");
        // The rows were deleted past the form, so its cursor has to be read again before the next
        // booking.
        ASSERT_TRUE(f->session().cursor("buchung")->refresh().ok());
        book(f, c.before);
        // 'U' has to be excluded because it shares buchtyp 0 with main entries and has the higher
        // id of its pair.
        const int64_t mainId =
            value("SELECT max(id) FROM area.buchung WHERE buchtyp = 0 AND buchart <> 'U'").toInt();
        selectMain(mainId);
        click(f, "cmdEdit");
        ASSERT_TRUE(f->editMode());
        // The same helper now stores into the selected entry, since the form is in edit mode.
        book(f, c.after);
        EXPECT_FALSE(f->editMode());
        QStringList got;
        for (const QString& line :
             rows("SELECT konto, gkonto, buchtyp, buchart, betrag, stbetrag FROM area.buchung "
                  "ORDER BY id")) {
            QStringList parts = line.split('|');
            // The id of the main entry differs from case to case, so a reference to it is replaced
            // by "M". Main entries and 'U' keep their 0, as no id is 0.
            if (parts[2].toLongLong() == mainId)
                parts[2] = "M";
            got << parts.join('|');
        }
        EXPECT_EQ(got.join(';'), QString::fromUtf8(c.entries));
        // The lowest id must still be the main entry's: an edit changes the row in place instead
        // of deleting it and writing a new one.
        EXPECT_EQ(value("SELECT id FROM area.buchung ORDER BY id LIMIT 1").toInt(), mainId)
            << "the main entry stays";
        expectPairsConsistent();
    }
}

TEST_F(FibuBookingTest, DeletingEachKindRemovesAllItsEntries) {
    book(f, {"E", "02.01.2024", "1", 1000, 4000, "119,00", ""});
    book(f, {"A", "03.01.2024", "2", 1200, 6000, "119,00", ""});
    book(f, {"T", "04.01.2024", "0", 1000, 1200, "50,00", ""});
    book(f, {"V", "05.01.2024", "4", 1200, 0, "500,00", ""});
    for (const char* kind : {"T", "E", "V", "A"}) {
        SCOPED_TRACE(kind);
        // For 'E' and 'A' the counter entry has the same kind, so two rows match. The main one is
        // wanted, which was written first and has the lower id.
        const int64_t id = value("SELECT id FROM area.buchung WHERE buchart = ?", {Value(kind)}).toInt();
        const int before = value("SELECT count(*) FROM area.buchung").toInt();
        selectMain(id);
        dialogs.expectMessage("Aktuelle Buchung löschen?", "Löschen", ui::Answer::Ok)
            .withButtons(ui::Buttons::OkCancel)
            .withIcon(ui::Icon::Question);
        dialogs.expectMessage("Buchung gelöscht.", "Löschen");
        click(f, "cmdDelete");
        // The seven entries shrink to 5, 3, 2 and 0: a carry-forward takes one row with it, the
        // other kinds two.
        EXPECT_EQ(value("SELECT count(*) FROM area.buchung").toInt(),
                  before - (QString(kind) == "V" ? 1 : 2));
        expectPairsConsistent();
    }
    EXPECT_EQ(value("SELECT count(*) FROM area.buchung").toInt(), 0);
    // Cancel deletes nothing; an empty grid gives no question at all.
    click(f, "cmdDelete");
    // With no current record the edit button must leave the form out of edit mode.
    click(f, "cmdEdit");
    EXPECT_FALSE(f->editMode());
}

// Both pairs agree in accounts, amount, voucher and date, so nothing stored says which 'U' belongs
// to which 'T'. What must hold is that each 'T' still finds a matching 'U', not that the
// neighbouring rows stay together.
TEST_F(FibuBookingTest, TwoIdenticalTransfersStayPairedWhenOneIsEditedOrDeleted) {
    const Entry transfer{"T", "04.01.2024", "7", 1000, 1200, "50,00", ""};
    book(f, transfer);
    book(f, transfer);
    const QStringList mains = rows("SELECT id FROM area.buchung WHERE buchart = 'T' ORDER BY id");
    ASSERT_EQ(mains.size(), 2);
    selectMain(mains[1].toLongLong());
    click(f, "cmdEdit");
    book(f, {"T", "04.01.2024", "7", 1000, 1200, "80,00", ""});
    // The second transfer was edited, yet the first 'U' row took the 80,00: the first match by
    // content is used. The pairs now lie crosswise, rows 1 and 4 at 50,00 and rows 2 and 3 at
    // 80,00.
    EXPECT_EQ(rows("SELECT buchart, betrag FROM area.buchung ORDER BY id"),
              (QStringList{"T|-500000", "U|800000", "T|-800000", "U|500000"}));
    expectPairsConsistent();

    dialogs.expectMessage("Aktuelle Buchung löschen?", "Löschen", ui::Answer::Ok);
    dialogs.expectMessage("Buchung gelöscht.", "Löschen");
    selectMain(mains[0].toLongLong());
    click(f, "cmdDelete");
    // Deleting the first transfer has to take the 'U' with 50,00, the last row, and not the one
    // next to it, which now belongs to the 80,00.
    EXPECT_EQ(rows("SELECT buchart, betrag FROM area.buchung ORDER BY id"),
              (QStringList{"U|800000", "T|-800000"}));
    expectPairsConsistent();
}

TEST_F(FibuBookingTest, AnEditWithoutCounterEntryDeletesTheMainEntry) {
    book(f, {"E", "02.01.2024", "1", 1000, 4000, "119,00", ""});
    // Takes the counter entry away behind the form's back; the main entry, with buchtyp 0, stays
    // selectable.
    sql("DELETE FROM area.buchung WHERE buchtyp > 0");
    selectMain(1);
    click(f, "cmdEdit");
    // The fields are filled separately from the click so that the two messages of this path can be
    // queued in between.
    fill(f, {"A", "02.01.2024", "1", 1000, 6000, "10,00", ""});
    dialogs.expectMessage("Gegenbuchung nicht gefunden.\n\nBuchung wird gelöschet.", "Hinweis");
    // The usual success message still follows, although the edit ended in a deletion.
    dialogs.expectMessage("Buchung ausgeführt", "Buchen");
    click(f, "cmdBuchen");
    EXPECT_EQ(value("SELECT count(*) FROM area.buchung").toInt(), 0);
}

// The triggers let the main entry through and refuse its counter entry. RAISE(ABORT) undoes just
// the refused statement, so the main entry disappears only if the form rolls back the whole
// booking.
TEST_F(FibuBookingTest, AStoreThatFailsHalfWayChangesNothingAndKeepsTheFields) {
    book(f, {"E", "02.01.2024", "1", 1000, 4000, "119,00", ""});
    const QStringList before = rows("SELECT * FROM area.buchung ORDER BY id");
    // Every counter entry is refused by the store once the main entry is written.
    sql("CREATE TRIGGER area.refuse_counter BEFORE INSERT ON buchung WHEN NEW.buchtyp > 0 OR NEW.buchart = "
        "'U' "
        "BEGIN SELECT RAISE(ABORT, 'Gegenbuchung abgelehnt'); END");
    // Editing an income updates its existing counter entry, which an insert trigger would not
    // notice. The date limits the refusal to the last step, the one booking dated 6 January.
    sql("CREATE TRIGGER area.refuse_counter_update BEFORE UPDATE ON buchung WHEN NEW.buchtyp > 0 AND "
        "NEW.belegdat = '2024-01-06' BEGIN SELECT RAISE(ABORT, 'Gegenbuchung abgelehnt'); END");
    struct Step {
        const char* what;
        bool edit;
        Entry entry;
    };
    for (const Step& s :
         {Step{"new income", false, {"E", "05.01.2024", "2", 1000, 4000, "20,00", ""}},
          Step{"new transfer", false, {"T", "05.01.2024", "3", 1000, 1200, "20,00", ""}},
          Step{"edit from carry-forward", false, {"V", "05.01.2024", "4", 1000, 0, "20,00", ""}},
          Step{"edit of the income", true, {"E", "06.01.2024", "1", 1000, 4000, "77,77", ""}}}) {
        SCOPED_TRACE(s.what);
        if (QString(s.what) == "edit from carry-forward") {
            sql("DROP TRIGGER area.refuse_counter");
            book(f, s.entry); // the carry-forward itself has no counter entry
            // Back in place before the edit, which turns the carry-forward into an income and so
            // has to insert a counter entry. Refusing buchtyp above 0 is enough, as no transfer
            // follows.
            sql("CREATE TRIGGER area.refuse_counter BEFORE INSERT ON buchung WHEN NEW.buchtyp > 0 "
                "BEGIN SELECT RAISE(ABORT, 'Gegenbuchung abgelehnt'); END");
            // The highest id is the carry-forward just booked, as no counter entry was written
            // after it.
            selectMain(value("SELECT max(id) FROM area.buchung").toInt());
            click(f, "cmdEdit");
        } else if (s.edit) {
            selectMain(1);
            click(f, "cmdEdit");
        }
        // Taken after the preparation, so the carry-forward of the third step belongs to the state
        // that has to survive.
        const QStringList stored = rows("SELECT * FROM area.buchung ORDER BY id");
        Entry changed = s.entry;
        if (QString(s.what) == "edit from carry-forward")
            changed = {"E", "05.01.2024", "4", 1000, 4000, "20,00", ""};
        fill(f, changed);
        // The trigger's own text must reach the user in the error message.
        dialogs.expectMessage("", "Fehler").textContaining("Gegenbuchung abgelehnt");
        click(f, "cmdBuchen");
        EXPECT_EQ(rows("SELECT * FROM area.buchung ORDER BY id"), stored) << "no one-sided booking";
        // The fields keep what was typed, edit mode included.
        EXPECT_EQ(child<QLineEdit>(f, "txt_belegdat")->text(), changed.belegdat);
        // The field shows the amount reformatted with two decimals, so the typed text goes through
        // the same parsing and formatting before the comparison.
        EXPECT_EQ(child<QLineEdit>(f, "txt_betrag")->text(),
                  engine::Money::parse(changed.betrag)->toString(2));
        // A failed edit stays in edit mode so that it can be tried again; a failed new booking was
        // not in it.
        EXPECT_EQ(f->editMode(), s.edit || QString(s.what) == "edit from carry-forward");
        click(f, "cmdVerwerfen");
    }
    // The carry-forward was stored on purpose and has a higher id; the check is limited to the two
    // entries of the first income.
    EXPECT_EQ(rows("SELECT * FROM area.buchung WHERE id <= 2 ORDER BY id"), before);
}

} // namespace
