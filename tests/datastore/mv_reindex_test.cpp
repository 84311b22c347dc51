// The start-up reorganisation: the clean-up over a small fixture (orphans removed, NULL keys and
// local members kept, a club's firearm cards kept), pack and zap, the member tags, re-created
// tables, and every refusal and message of the run.
#include "datastore/mv_reindex.h"
#include "reorg_fixture.h"

#include <QDate>
#include <QDir>
#include <functional>

using namespace datastore;
using engine::Value;

namespace {

// The helpers work in pairs: subRows and midRows write the rows that hang on a member by mkqnr or
// by mid, and subCount and midCount count them again. A member with a full set therefore counts 8
// and 3, and one whose data is gone counts 0 and 0.
class MvReindex : public vtest::AreaDb {
protected:
    // Runs the reorganisation on the fixture's database without asserting success, so that the
    // refusal cases can look at ok and refused themselves.
    ReindexResult run(bool lzap = false) {
        ReindexOptions o;
        // Each status text goes to two places: into texts, where a test can look for lines that
        // later ones replace on screen, and on to ui::Status.
        o.status = [this](const QString& t) {
            texts << t;
            ui::Status::message(t);
        };
        return mv_reindex_run(db, lzap, o);
    }
    // Dereferences the result directly, so the member must exist when this is called. A NULL
    // number cannot be looked up this way, because mkqnr = NULL matches no row in SQL.
    int64_t mid(const QString& mkqnr) {
        return db.queryValue("SELECT mid FROM area.mitgl WHERE mkqnr = ?", {Value(mkqnr)})->toInt();
    }
    // Rows of every member sub-table, a firearm card with one entry.
    void subRows(const QString& k) {
        exec("INSERT INTO area.mitglwk (mkqnr) VALUES (?)", {Value(k)});
        exec("INSERT INTO area.mitgltel (mkqnr, tel_email) VALUES (?, 'x@y.de')", {Value(k)});
        exec("INSERT INTO area.mitglli (mkqnr, li) VALUES (?, 1)", {Value(k)});
        exec("INSERT INTO area.mitglfkt (mkqnr, venr, fkt) VALUES (?, '0815', 3)", {Value(k)});
        exec("INSERT INTO area.mitgleh (mkqnr, eh, ehjahr) VALUES (?, 7, 2009)", {Value(k)});
        exec("INSERT INTO area.mitgldz (mkqnr, venr, dz) VALUES (?, '0815', 'LG')", {Value(k)});
        exec("INSERT INTO area.mitglak (mkqnr, akprim) VALUES (?, 'SK0M')", {Value(k)});
        exec("INSERT INTO area.wbk (wbknr, mkqnr_venr) VALUES ('W', ?)", {Value(k)});
        // The entry hangs on the card's id, not on the member number, so it is made by selecting
        // the card inserted just before. A second call for the same number would also give the
        // earlier card another entry.
        exec("INSERT INTO area.wbkeintr (wbk_id) SELECT id FROM area.wbk WHERE mkqnr_venr = ?", {Value(k)});
    }
    // Takes a Value rather than a number so that the fixture can also write rows whose mid is
    // NULL.
    void midRows(const Value& m) {
        exec("INSERT INTO area.mitglbu (mid, buchtext) VALUES (?, 'Beitrag')", {m});
        exec("INSERT INTO area.mitglll (mid, memo) VALUES (?, 'VERLAUF')", {m});
        exec("INSERT INTO area.mldg (mid, grund) VALUES (?, 'Neu')", {m});
    }
    // Seven tables keyed by mkqnr plus the cards in wbk, which use mkqnr_venr, give 8 after one
    // call of subRows. The card entries in wbkeintr are not part of the sum and have to be checked
    // separately.
    int64_t subCount(const QString& k) {
        int64_t n = 0;
        for (const char* t : {"mitglwk", "mitgltel", "mitglli", "mitglfkt", "mitgleh", "mitgldz", "mitglak"})
            n += count(t, QStringLiteral("mkqnr = '%1'").arg(k));
        return n + count("wbk", QStringLiteral("mkqnr_venr = '%1'").arg(k));
    }
    int64_t midCount(int64_t m) {
        const QString w = QStringLiteral("mid = %1").arg(m);
        return count("mitglbu", w) + count("mitglll", w) + count("mldg", w);
    }
    // Four members: one with a membership, one of the association without, one with a local number
    // and one with no number. KQ0000000009 has a membership and sub-rows but no member row, which
    // makes it the orphan.
    void fixture() {
        exec("INSERT INTO area.ve (venr) VALUES ('0815')");
        exec("INSERT INTO area.mitgl (mkqnr, fname, austritt) VALUES"
             " ('KQ0000000001', 'Aktiv', NULL), ('KQ0000000002', 'Ohne', ''),"
             " ('0000000003', 'Lokal', ''), (NULL, 'Ohne Nummer', '')");
        // Only the first row belongs to an existing member. The others cover an unknown member, a
        // club number in the member column and a NULL key.
        exec("INSERT INTO area.mitglve (mkqnr, venr, status) VALUES ('KQ0000000001', '0815', 'A'),"
             " ('KQ0000000009', '0815', 'A'), ('0815', '0815', 'A'), (NULL, '0815', 'A')");
        for (const char* k : {"KQ0000000001", "KQ0000000002", "0000000003", "KQ0000000009"})
            subRows(k);
        // The club's card shares the column mkqnr_venr with the members' cards, so a clean-up that
        // looked only for a matching member would take it too. It gets no entry in wbkeintr.
        exec("INSERT INTO area.wbk (wbknr, mkqnr_venr) VALUES ('Verein', '0815')");
        for (const char* k : {"KQ0000000001", "KQ0000000002", "0000000003"})
            midRows(Value(mid(k)));
        midRows(Value(999)); // no such member
        midRows(Value());    // no member number at all
    }
    // Builds the expected text with the function the product code offers for it, so the tests that
    // use it check when the message appears and for which table, not its wording.
    QString missingText(const QString& table) {
        return reindex_missing_file_text(QDir::toNativeSeparators(folder + "/" + table + ".dbf"), true);
    }
    // Removes the table together with its rows in _fields and _tags, so that the area no longer
    // describes it. The companion table with the suffix __del stays; a test that wants it gone as
    // well drops it itself.
    void dropTable(const QString& table) {
        exec(QStringLiteral("DROP TABLE area.%1").arg(engine::quoteIdent(table)));
        exec("DELETE FROM area._fields WHERE tbl = ?", {Value(table)});
        exec("DELETE FROM area._tags WHERE tbl = ?", {Value(table)});
    }
    QStringList texts;
};

TEST_F(MvReindex, TheCleanUpRemovesOrphansAndKeepsNullKeysLocalMembersAndClubCards) {
    fixture();
    // Read before the run, because the member's row is gone afterwards and its mid could not be
    // looked up any more.
    const int64_t ohne = mid("KQ0000000002");
    ASSERT_TRUE(run().ok);
    EXPECT_TRUE(dialogs.shown().empty());

    // A member with a membership keeps everything.
    EXPECT_EQ(subCount("KQ0000000001"), 8);
    // The mid is looked up after the run here, so this also shows that a kept member still has the
    // number its postings refer to.
    EXPECT_EQ(midCount(mid("KQ0000000001")), 3);
    // A member of the association without membership goes, with all that hangs on it.
    EXPECT_EQ(count("mitgl", "mkqnr = 'KQ0000000002'"), 0);
    EXPECT_EQ(subCount("KQ0000000002"), 0);
    // Four cards had one entry each; those of KQ0000000002 and KQ0000000009 go, which leaves 2.
    EXPECT_EQ(count("wbkeintr"), 2) << "the entries of the removed cards go with them";
    EXPECT_EQ(midCount(ohne), 0);
    // A member entered locally, and one without number, stay.
    EXPECT_EQ(count("mitgl", "mkqnr = '0000000003'"), 1);
    EXPECT_EQ(subCount("0000000003"), 8);
    EXPECT_EQ(count("mitgl", "mkqnr IS NULL"), 1);
    // An orphan membership goes with the sub-rows of its number.
    EXPECT_EQ(count("mitglve", "mkqnr = 'KQ0000000009'"), 0);
    EXPECT_EQ(subCount("KQ0000000009"), 0);
    // A membership under a club's number is an orphan too, but the club's firearm card stays.
    EXPECT_EQ(count("mitglve", "mkqnr = '0815'"), 0);
    EXPECT_EQ(count("wbk", "mkqnr_venr = '0815'"), 1);
    // Postings, notes and reports of a missing member go; NULL keys stay.
    EXPECT_EQ(midCount(999), 0);
    EXPECT_EQ(count("mitglve", "mkqnr IS NULL"), 1);
    // One row with a NULL mid in each of the three tables makes 3.
    EXPECT_EQ(
        count("mitglbu", "mid IS NULL") + count("mitglll", "mid IS NULL") + count("mldg", "mid IS NULL"), 3);
    // Leaving dates stored as NULL are empty dates now.
    EXPECT_EQ(count("mitgl", "austritt IS NULL"), 0);
    // The pack removed the deleted rows for good.
    for (const char* t : {"mitgl", "mitglve", "wbk", "wbkeintr", "mitglbu", "mldg"})
        EXPECT_EQ(count(QString(t) + "__del"), 0) << t;

    EXPECT_TRUE(texts.contains("Bearbeite Tabelle WBK..."));
    EXPECT_TRUE(texts.contains("Bearbeite Tabelle MITGLVE..."));
    EXPECT_TRUE(texts.contains("Bearbeite Tabelle MITGL..."));
    EXPECT_TRUE(texts.contains("Bearbeite Tabelle VERLAUF..."));
    EXPECT_TRUE(texts.contains("Tabelle mitgl wird reorganisiert."));
    // The run ends by setting the status line to a single blank.
    EXPECT_EQ(texts.last(), " ");
    const auto p = ui::Status::progress();
    EXPECT_EQ(p.maximum, 50);
    EXPECT_EQ(p.value, 1);
    EXPECT_FALSE(p.visible);
}

TEST_F(MvReindex, ARunThatReCreatedATableLeavesTheMembersAlone) {
    fixture();
    dropTable("mitglve");
    exec("DROP TABLE area.mitglve__del");
    // The expectation must be set before the run, which shows the message while it makes the table
    // again.
    dialogs.expectMessage(missingText("mitglve"), "Datenbank öffnen/prüfen").withIcon(ui::Icon::Information);
    ASSERT_TRUE(run().ok);
    ASSERT_TRUE(db.hasTable("area", "mitglve"));
    EXPECT_EQ(count("mitglve"), 0);
    // With the new table empty, KQ0000000001 and KQ0000000002 would both look like members without
    // membership.
    EXPECT_EQ(count("mitgl"), 4) << "no member is taken for one without membership";
    EXPECT_EQ(subCount("KQ0000000002"), 8);
    // Even the rows of a mid that has no member stay in this run, while the empty leaving dates
    // checked below are still filled in.
    EXPECT_EQ(midCount(999), 3);
    EXPECT_EQ(count("mitgl", "austritt IS NULL"), 0);
}

TEST_F(MvReindex, PackAndZapAndTheMemberTags) {
    fixture();
    // Put straight into the companion table, this stands for a row that was deleted but not yet
    // packed.
    exec("INSERT INTO area.abt__del (abt_id, abteilung) VALUES (5, 'weg')");
    ASSERT_TRUE(run().ok);
    EXPECT_EQ(count("abt__del"), 0);
    EXPECT_EQ(tagNames("mitgl").size(), 14);
    // Taken after the first run, which has already raised the member tags from 8 to 14, so the
    // comparison covers a run that has nothing left to add.
    const QString once = schemaSnapshot();
    ASSERT_TRUE(run().ok);
    EXPECT_EQ(schemaSnapshot(), once) << "a second run changes no tag";

    // A zap empties the tables in the list, their companions included, and asks nothing, although
    // every member goes.
    ASSERT_TRUE(run(true).ok);
    auto names = db.query("SELECT tblname FROM sys.mvtbls");
    ASSERT_TRUE(names.ok());
    for (const auto& r : *names) {
        EXPECT_EQ(count(r[0].toText()), 0) << r[0].toText().toStdString();
        EXPECT_EQ(count(r[0].toText() + "__del"), 0) << r[0].toText().toStdString();
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(MvReindex, ZapStillGivesAnEightTagMemberTableItsSixTags) {
    // Confirms the starting point: without 8 tags here, the 14 below would not show that the zap
    // run added six.
    ASSERT_EQ(tagNames("mitgl").size(), 8);
    ASSERT_TRUE(run(true).ok);
    EXPECT_EQ(tagNames("mitgl").size(), 14);
}

TEST_F(MvReindex, ADroppedTagIsMadeAgainAndTheLaterTablesArePackedToo) {
    exec("INSERT INTO area.abt__del (abt_id, abteilung) VALUES (5, 'vorher')"); // listed before mitgl
    exec("INSERT INTO area.ve__del (venr) VALUES ('9999')");                    // listed after mitgl
    // Only the index is dropped. The tag's row in _tags remains, which is how the run can tell
    // that fname is missing.
    exec("DROP INDEX area.mitgl__fname");
    ASSERT_TRUE(run().ok);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(texts.contains("Index fname der Tabelle mitgl fehlt und wird neu angelegt."));
    auto missing = db.missingTags("area", "mitgl");
    ASSERT_TRUE(missing.ok());
    EXPECT_TRUE(missing->isEmpty());
    EXPECT_EQ(count("abt__del"), 0);
    EXPECT_EQ(count("ve__del"), 0) << "the tables after the one with the dropped tag are packed as well";
    EXPECT_EQ(tagNames("mitgl").size(), 14);
    EXPECT_EQ(texts.last(), " ");
}

// The member clean-up after a lost membership table, and when it would take most members: it asks
// (default No) and keeps every member unless the answer is Yes. A headless run takes the default.
TEST_F(MvReindex, TheMemberCleanUpAsksBeforeItTakesMostMembersOrFollowsALostTable) {
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    const QString question = "\n\nSollen diese Mitglieder mit allen ihren Daten gelöscht werden?";
    // A first run makes the lost table again and spares the members; the question belongs to the
    // run after it. ASSERT failures in here end only the lambda, not the test.
    auto loseMemberships = [this] {
        fixture();
        dropTable("mitglve");
        exec("DROP TABLE area.mitglve__del");
        dialogs.expectMessage(missingText("mitglve"), "Datenbank öffnen/prüfen");
        ASSERT_TRUE(run().ok);
        ASSERT_EQ(count("mitgl"), 4);
    };
    // Two of three members have no membership and no table was lost, so the share alone triggers
    // the question.
    auto mostWithout = [this] {
        exec("INSERT INTO area.mitgl (mkqnr, fname) VALUES ('KQ0000000001', 'A'), ('KQ0000000002', 'B'),"
             " ('KQ0000000003', 'C')");
        exec("INSERT INTO area.mitglve (mkqnr, venr) VALUES ('KQ0000000001', '0815')");
        subRows("KQ0000000002");
    };
    // The total of 4 includes the local member and the one without number, but neither is among
    // the 2 at risk: only KQ0000000001 and KQ0000000002 are.
    const QString lostText = "Die Tabelle MITGLVE (Mitgliedschaften) wurde am " + today +
                             " leer neu angelegt. 2 von 4 Mitgliedern haben deshalb keine Mitgliedschaft." +
                             question;
    const QString mostText =
        "Die Reorganisation würde 2 von 3 Mitgliedern löschen, weil sie keine Mitgliedschaft haben." +
        question;
    struct Case {
        const char* name;
        std::function<void()> setup;
        QString question; // empty: none is asked
        ui::Answer answer;
        int64_t members; // after the run
        int64_t marks;   // rows left in the record of re-created tables
    };
    const std::vector<Case> cases = {
        {"lost memberships, the next run, No", loseMemberships, lostText, ui::Answer::No, 4, 1},
        {"lost memberships, the next run, Yes", loseMemberships, lostText, ui::Answer::Yes, 2, 0},
        {"lost memberships entered again",
         [&] {
             loseMemberships();
             // With this membership back, only KQ0000000002 is left without one. One of four
             // members goes without a question, which leaves 3, and the mark of the lost table is
             // cleared.
             exec("INSERT INTO area.mitglve (mkqnr, venr) VALUES ('KQ0000000001', '0815')");
         },
         {},
         ui::Answer::Ok,
         3,
         0},
        {"most members without membership, No", mostWithout, mostText, ui::Answer::No, 3, -1},
        {"most members without membership, Yes", mostWithout, mostText, ui::Answer::Yes, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp for this test and will call TearDown at its end,
        // so tearing down first keeps the calls paired and gives each case a fresh area.
        TearDown();
        SetUp();
        c.setup();
        // Counted after the setup and before the run: 8 rows in the cases that answer No.
        const int64_t subRowsBefore = subCount("KQ0000000002");
        if (!c.question.isEmpty())
            dialogs.expectMessage(c.question, "Reorg", c.answer)
                .withIcon(ui::Icon::Question)
                .withButtons(ui::Buttons::YesNo);
        ASSERT_TRUE(run().ok);
        dialogs.verifyAllConsumed();
        EXPECT_EQ(count("mitgl"), c.members);
        if (c.answer == ui::Answer::No) {
            EXPECT_EQ(subCount("KQ0000000002"), subRowsBefore) << "nothing of a kept member goes";
        }
        // A value of -1 skips the check for the cases in which no table was lost.
        if (c.marks >= 0) {
            EXPECT_EQ(count("_recreated"), c.marks);
        }
        // A second run asks again as long as the answer was No, and finds nothing left otherwise.
        if (c.answer == ui::Answer::No)
            dialogs.expectMessage(c.question, "Reorg", ui::Answer::No);
        // After No the mark and the members are unchanged, so the same text with the same numbers
        // is expected again. After Yes an unexpected question would show up here.
        ASSERT_TRUE(run().ok);
        dialogs.verifyAllConsumed();
        EXPECT_EQ(count("mitgl"), c.members);
    }
}

TEST_F(MvReindex, RefusalsAndMessages) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        QString text; // empty: starts with the standard error box
        QString caption;
        bool ok;
        bool refused;
    };
    // Declared outside the cases because the lock must outlive the setup lambda that takes it and
    // last through the run.
    engine::Database other;
    const std::vector<Case> cases = {
        {"list missing", [this] { exec("DROP TABLE sys.mvtbls"); },
         "Die Datei > MVTBLS.DBF < konnte nicht gefunden werden", "Reorg", false, true},
        {"unknown name",
         [this] {
             setList({"mitgl", "gibtsnicht", "mitglve"});
         },
         "Die Tabelle > gibtsnicht < ist unbekannt und wird übersprungen.", "Reorg", true, false},
        {"another process writes",
         [this, &other] {
             // It has global and system files of its own, so the area container is the only file
             // both connections share.
             ASSERT_TRUE(other.open(homeFile("g2.db"), homeFile("s2.db")).ok());
             ASSERT_TRUE(other.attachArea(container).ok());
             // BEGIN IMMEDIATE takes SQLite's write lock at once, and the open transaction keeps
             // it, so the run cannot write to the area.
             ASSERT_TRUE(other.exec("BEGIN IMMEDIATE").ok());
             ASSERT_TRUE(other.exec("INSERT INTO area.abt (abteilung) VALUES ('x')").ok());
         },
         "Reorganisation wegen Fehler abgebrochen.\nFehler bei Tabelle : wkmeldg", "Reorg", false, false},
        {"engine error in the clean-up",
         [this] {
             // The shortened list leaves out wbk, so the run does not make the dropped table
             // again. The orphan membership then gives the clean-up something to remove, and it
             // fails on the missing table.
             setList({"mitgl", "mitglve"});
             exec("INSERT INTO area.mitglve (mkqnr) VALUES ('KQ0000000009')");
             dropTable("wbk");
         },
         {},
         "Fehler",
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // texts belongs to this class and is not reset by the SetUp of the base, so lines of the
        // previous case would remain.
        texts.clear();
        c.setup();
        if (c.text.isEmpty())
            dialogs.expectMessage({}, c.caption).textContaining("Fehler Nr.: ");
        else
            dialogs.expectMessage(c.text, c.caption).withIcon(ui::Icon::Information);
        const ReindexResult r = run();
        EXPECT_EQ(r.ok, c.ok);
        // refused is expected only when the table list is missing; a run that breaks off later
        // gives ok as false and refused as false.
        EXPECT_EQ(r.refused, c.refused);
        dialogs.verifyAllConsumed();
        // Closing rolls back the uncommitted insert and frees the container before the next case
        // tears the area down.
        if (other.isOpen())
            other.close();
    }
}

} // namespace
