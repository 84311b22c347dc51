// Deleting a member: the guards, the fourteen steps in one transaction, what stays, and the
// archive written before the question.
#include "members/members_fixture.h"
#include "members/mitgl_loeschen.h"
#include "members/test_mitgl_form.h"
#include "ui/Status.h"

#include <QDir>

namespace mtest {
namespace {

using engine::Value;
using ui::Answer;

// Deletes members through the form's m_delete_mitglied, and once through members::delete_member
// directly, then counts rows in SQL to see what went and what stayed. The form tests open the area
// with the kind or archive flag they need, make a member current and queue the dialogs with their
// answers before they delete. A refusal, a No and a failure all return false, so they are told
// apart by the dialogs, the rows and the files. footprint() turns a member's rows into
// "table=count" strings, so a whole state can be compared before and after.
const QStringList kMemberTables = {"mitglve",  "mitgldz", "mitgleh",  "mitglli", "mitglwk",
                                   "mitglfkt", "mitglak", "mitgltel", "mitglbh"};

class DeletionTest : public MembersTest {
protected:
    // The flag is cleared after the base set-up and the area opened again, so a deletion writes no
    // archive unless a test sets larchivflag to 1.
    void SetUp() override {
        MembersTest::SetUp();
        area.larchivflag = 0;
        openArea(area);
    }
    // Rows of every table that hangs on a member, by number or by mid.
    QStringList footprint(const QString& mkqnr, int64_t mid) {
        QStringList out;
        // These nine tables are matched by number, so an empty mkqnr counts the rows stored under
        // ''. The output keeps the order of the list, on which the literal comparison in
        // EveryRowOfTheMemberGoesAndNothingElse relies.
        for (const QString& t : kMemberTables)
            out << t + "=" +
                       QString::number(
                           count("SELECT count(*) FROM area." + t + " WHERE mkqnr = ?", {Value(mkqnr)}));
        for (const char* t : {"mldg", "mitglll", "mitglbu", "mitgl", "wa"})
            out << QString::fromLatin1(t) + "=" +
                       QString::number(count(
                           QStringLiteral("SELECT count(*) FROM area.%1 WHERE mid = ?").arg(QLatin1String(t)),
                           {Value(mid)}));
        // mkqnr_venr holds a member's number or a club's, so the footprint of a member numbered
        // '1234' would also count the cards of club 1234.
        out << "wbk=" + QString::number(
                            count("SELECT count(*) FROM area.wbk WHERE mkqnr_venr = ?", {Value(mkqnr)}));
        return out;
    }
};

// Each case ends with the member still there and false returned; what differs is the box that
// appears and the member that is current afterwards.
TEST_F(DeletionTest, GuardsByAreaKindAndLeavingReports) {
    struct Case {
        const char* kind;
        std::vector<std::pair<int, const char*>> reports; // status, erstellt of leaving reports
        bool asked;
    };
    // For kind VE the newest report whose status is not 9 must have status 1. With status 1 from
    // January and status 9 from February, February is skipped, the 1 decides and the question
    // comes. With 1 from 2023 and 0 from 2024 the 0 decides and the deletion is refused, as it is
    // without a report. KR without a report and LV with a status 0 report both reach the question.
    const Case cases[] = {
        {"VE", {}, false},
        {"VE", {{0, "2024-01-01"}}, false},
        {"VE", {{1, "2024-01-01"}}, true},
        {"VE", {{9, "2024-01-01"}}, false},
        {"VE", {{1, "2023-01-01"}, {0, "2024-01-01"}}, false}, // the newest decides
        {"VE", {{0, "2023-01-01"}, {1, "2024-01-01"}}, true},
        {"VE", {{1, "2024-01-01"}, {9, "2024-02-01"}}, true}, // an overridden one does not count
        {"KR", {}, true},
        {"LV", {{0, "2024-01-01"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.reports.size()));
        // The cases share one database, so the reports of the case before are removed; they would
        // otherwise take part in finding the newest.
        sql("DELETE FROM area.mldg WHERE grund_kz = 49");
        for (const auto& [status, erstellt] : c.reports)
            sql("INSERT INTO area.mldg (mid, status, grund, erstellt, grund_kz) VALUES (2, ?, 'Löschung (KA "
                "49)', "
                "?, 49)",
                {Value(status), Value(erstellt)});
        area.kind = QLatin1String(c.kind);
        openArea(area);
        TestMitglForm form(db());
        form.gotoMember(kBernd);
        // Answering No keeps Bernd for the cases that follow.
        if (c.asked)
            dialogs.expectMessage("Datensatz löschen?", "Löschen", Answer::No)
                .withButtons(ui::Buttons::YesNo);
        else
            dialogs.expectMessage("Verbandsmeldung noch nicht ausgeführt.\nLöschung nicht möglich.",
                                  "Löschen Mitglied");
        EXPECT_FALSE(form.m_delete_mitglied());
        EXPECT_EQ(count("SELECT count(*) FROM area.mitgl WHERE mid = 2"), 1);
        // After the question the first member is current; a refusal leaves the member current.
        EXPECT_EQ(form.c("MITGL").value("mkqnr").toText(), c.asked ? kAnna : kBernd);
        // Checked inside the loop, so a box that did not appear fails its own case.
        dialogs.verifyAllConsumed();
    }
}

// Members without a number share mkqnr '', so a deletion by that number could take the rows of
// several. Kind KR keeps the report guard out of the way.
TEST_F(DeletionTest, MemberWithoutNumberIsNotDeleted) {
    sql("INSERT INTO area.mitgl (mid, mkqnr, fname, vname) VALUES (9, '', 'Ohne', 'Nummer')");
    sql("INSERT INTO area.mitglve (mkqnr, venr, status) VALUES ('', '1234', 'A')");
    area.kind = "KR";
    openArea(area);
    TestMitglForm form(db());
    ASSERT_TRUE(form.c("MITGL").goTop().ok()); // '' sorts first
    ASSERT_EQ(form.c("MITGL").value("mid").toInt(), 9);
    dialogs.expectMessage("Mitglied ohne Mitglieds-Nr. kann nicht gelöscht werden.", "Löschen Mitglied");
    EXPECT_FALSE(form.m_delete_mitglied());
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgl WHERE mid = 9"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM area.mitglve WHERE mkqnr = ''"), 1);
}

// Anna's number KQ0000000001 stands between two that a loose match would also hit: KQ000000000 is
// a prefix of hers, and hers is a prefix of KQ00000000011.
TEST_F(DeletionTest, EveryRowOfTheMemberGoesAndNothingElse) {
    // Numbers that prefix each other, a member without number, club cards and a member whose
    // provisional number equals a club number.
    sql("INSERT INTO area.mitgl (mid, mkqnr, fname, vname) VALUES (7, 'KQ000000000', 'Kurz', 'Karl'), "
        "(8, 'KQ00000000011', 'Lang', 'Lena'), (9, '', 'Ohne', 'Nummer'), (1234, '1234', 'Provi', 'Paul')");
    for (const char* n : {"KQ000000000", "", "1234"}) {
        sql("INSERT INTO area.mitglve (mkqnr, venr, status) VALUES (?, '1234', 'A')", {Value(n)});
        sql("INSERT INTO area.mitglak (mkqnr, akprim) VALUES (?, '3000M')", {Value(n)});
        sql("INSERT INTO area.mitgltel (mkqnr, tel_email) VALUES (?, 'x')", {Value(n)});
    }
    sql("INSERT INTO area.wbk (wbknr, mkqnr_venr) VALUES ('WBK-VE', '1234'), ('WBK-LV', '0111'), "
        "('WBK-K', 'KQ000000000')");
    sql("INSERT INTO area.wbkeintr (wbk_id, lfdnr) SELECT id, 1 FROM area.wbk WHERE wbknr <> 'WBK-1'");
    sql("INSERT INTO area.mldg (mid, status, grund_kz) VALUES (2, 0, 43)");
    const QStringList others = {footprint("KQ000000000", 7).join(','), footprint("", 9).join(','),
                                footprint(kBernd, 2).join(',')};
    // The totals are taken after the inserts, so a later difference comes from the deletion alone.
    const int cards = count("SELECT count(*) FROM area.wbk"),
              entries = count("SELECT count(*) FROM area.wbkeintr");
    area.kind = "KR";
    openArea(area);

    TestMitglForm form(db());
    form.gotoMember(kAnna);
    form.type("ort", "Geändert"); // a pending change of the member goes with it
    dialogs.expectMessage("Datensatz löschen?", "Löschen", Answer::Yes);
    dialogs.expectMessage("Datensatz und alle Entsprechnungen gelöscht.", "Hinweis");
    EXPECT_TRUE(form.m_delete_mitglied());
    EXPECT_EQ(ui::Status::waitText(), "");
    // The counts fall to 0 except for mitglbh and wa, whose rows stay when the member goes.
    EXPECT_EQ(footprint(kAnna, 1).join(','),
              "mitglve=0,mitgldz=0,mitgleh=0,mitglli=0,mitglwk=0,mitglfkt=0,mitglak=0,mitgltel=0,mitglbh=1,"
              "mldg=0,mitglll=0,mitglbu=0,mitgl=0,wa=1,wbk=0");
    // Entries hang on the card's id and not on the member, so they are counted by the id of the
    // card that has gone.
    EXPECT_EQ(count("SELECT count(*) FROM area.wbkeintr WHERE wbk_id = 1"), 0);
    EXPECT_EQ((QStringList{footprint("KQ000000000", 7).join(','), footprint("", 9).join(','),
                           footprint(kBernd, 2).join(',')}),
              others);
    EXPECT_EQ(count("SELECT count(*) FROM area.wbk"), cards - 1);
    EXPECT_EQ(count("SELECT count(*) FROM area.wbkeintr"), entries - 1);
    EXPECT_FALSE(form.c("MITGL").hasChanges());
    // After the deletion the first member in number order is current, here the one with the empty
    // number.
    EXPECT_EQ(form.c("MITGL").value("mkqnr").toText(), "");

    // The provisional number equal to the club's keeps the club's card.
    ASSERT_TRUE(form.c("MITGL").seek("mkqnr", Value("1234")).value());
    dialogs.expectMessage("Datensatz löschen?", "Löschen", Answer::Yes);
    dialogs.expectMessage("Datensatz und alle Entsprechnungen gelöscht.", "Hinweis");
    EXPECT_TRUE(form.m_delete_mitglied());
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgl WHERE mid = 1234"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM area.mitglve WHERE mkqnr = '1234'"), 0);
    // The member's number equals the mkqnr_venr of WBK-VE, so a match on the number alone would
    // take the club's card as well.
    EXPECT_EQ(count("SELECT count(*) FROM area.wbk WHERE wbknr IN ('WBK-VE', 'WBK-LV')"), 2);
    EXPECT_EQ(
        count("SELECT count(*) FROM area.wbkeintr WHERE wbk_id IN (SELECT id FROM area.wbk WHERE wbknr IN "
              "('WBK-VE', 'WBK-LV'))"),
        2);
}

// Without the form no dialogs are needed; the callback receives the text of each step. MITGL comes
// last, after the tables whose rows refer to the member.
TEST_F(DeletionTest, StepsShowTheirWaitTexts) {
    QStringList seen;
    ASSERT_TRUE(members::delete_member(db(), 2, kBernd, [&](const QString& t) { seen << t; }).ok());
    EXPECT_EQ(seen, members::loeschSchritte());
    EXPECT_EQ(seen.size(), 14);
    EXPECT_EQ(seen.first(), "Bearbeite Tabelle WBK...");
    EXPECT_EQ(seen[3], "Bearbeite Tabelle VERLAUF...");
    EXPECT_EQ(seen.last(), "Bearbeite Tabelle MITGL...");
}

TEST_F(DeletionTest, AnErrorAtALateStepChangesNothing) {
    const QStringList before = footprint(kAnna, 1);
    const int wbkeintr = count("SELECT count(*) FROM area.wbkeintr");
    // RAISE(ABORT) undoes just the failing statement in SQLite and leaves the transaction open, so
    // the rows deleted by earlier steps come back only if the whole transaction is rolled back.
    sql("CREATE TRIGGER area.no_ak_delete BEFORE DELETE ON mitglak BEGIN SELECT RAISE(ABORT, 'gesperrt'); "
        "END");
    area.kind = "KR";
    openArea(area);
    TestMitglForm form(db());
    form.gotoMember(kAnna);
    dialogs.expectMessage("Datensatz löschen?", "Löschen", Answer::Yes);
    dialogs.expectMessage("", "Fehler beim Löschen").textContaining("gesperrt");
    EXPECT_FALSE(form.m_delete_mitglied());
    EXPECT_EQ(footprint(kAnna, 1), before);
    EXPECT_EQ(count("SELECT count(*) FROM area.wbkeintr"), wbkeintr);
    EXPECT_EQ(ui::Status::waitText(), "");
}

TEST_F(DeletionTest, ArchiveIsWrittenBeforeTheQuestionAndStaysAfterNo) {
    area.kind = "KR";
    area.larchivflag = 1;
    openArea(area);
    TestMitglForm form(db());
    form.gotoMember(kAnna);
    dialogs.expectMessage("Datensatz löschen?", "Löschen", Answer::No);
    EXPECT_FALSE(form.m_delete_mitglied());
    // The folder is named after name, first name and birth date, with the month unpadded: May 1980
    // gives 5_1980.
    const QDir folder(app().carchivfolder + "/Adler_Anna_15_5_1980");
    EXPECT_TRUE(folder.exists("mitgl.xml"));
    EXPECT_TRUE(folder.exists("curmitglve.xml"));
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgl WHERE mid = 1"), 1);

    // A second deletion never writes into the first folder.
    dialogs.expectMessage("Datensatz löschen?", "Löschen", Answer::Yes);
    dialogs.expectMessage("Datensatz und alle Entsprechnungen gelöscht.", "Hinweis");
    form.gotoMember(kAnna);
    EXPECT_TRUE(form.m_delete_mitglied());
    // The folder of the first attempt exists already, so the new one gets the suffix _2.
    EXPECT_TRUE(QDir(app().carchivfolder + "/Adler_Anna_15_5_1980_2").exists("mitgl.xml"));
}

TEST_F(DeletionTest, AFailedArchiveDeletesNothing) {
    area.kind = "KR";
    area.larchivflag = 1;
    openArea(area);
    // The archive folder's parent is a regular file: no folder can be made in it.
    QFile blocker(homeFile("Daten4711/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    app().carchivfolder = blocker.fileName() + "/Archiv";
    TestMitglForm form(db());
    form.gotoMember(kAnna);
    // The archive comes before the question, so its error is the only box queued.
    dialogs.expectMessage("Fehler beim Anlegen des Ordners\n\nAdler_Anna_15_5_1980\n\nim Verzeichnis\n\n" +
                              app().carchivfolder + "\n\naufgetreten.",
                          "Archivieren");
    EXPECT_FALSE(form.m_delete_mitglied());
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgl WHERE mid = 1"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM area.mitglve WHERE mkqnr = ?", {Value(kAnna)}), 1);
}

} // namespace
} // namespace mtest
