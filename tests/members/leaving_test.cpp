// Leaving a club and undoing it: which memberships a saved leaving ends, what the undo puts back,
// and the reports and summary of the undo.
#include "forms/report_direct.h"
#include "members/austritt.h"
#include "members/members_fixture.h"
#include "members/mitgl_duplikate.h"
#include "members/test_mitgl_form.h"

namespace mtest {
namespace {

using engine::Value;
using ui::Answer;

// Message boxes are scripted: a test queues the expected boxes with their answers in order and
// only then calls the form action that raises them. Results are read back from the tables with SQL
// and, where it matters, from the form's own cursor as well.
class LeavingTest : public MembersTest {
protected:
    // The base setup has to run first, since it supplies the members and Bernd's open membership
    // of 2005-03-01, which the insert below only adds to.
    void SetUp() override {
        MembersTest::SetUp();
        // Bernd: his open membership in the own club, an older ended one, and one in another club.
        sql("INSERT INTO area.mitglve (mkqnr, venr, eindat, ausdat, status) VALUES "
            "(?, '1234', '1995-01-01', '1999-12-31', 'L'), (?, '1235', '2000-01-01', '', 'A')",
            {Value(kBernd), Value(kBernd)});
    }
    // The order by club and entry date is fixed, so index 1 is the own-club membership of
    // 2005-03-01, the one a leaving ends and the undo opens again. An empty leaving date shows as
    // nothing between two bars.
    QStringList memberships() {
        return rows(
            "SELECT venr, eindat, ausdat, status FROM area.mitglve WHERE mkqnr = ? ORDER BY venr, eindat",
            {Value(kBernd)});
    }
    // Saves the leaving through the normal save path, which also records an open report of kind
    // 49. The ASSERT returns from this helper only, so after a failed save the calling test still
    // runs on.
    void leaveBernd(TestMitglForm& form) {
        form.gotoMember(kBernd);
        form.type("austritt", "30.06.2024");
        dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes);
        dialogs.expectMessage("Verbandsmeldung mit dem Meldegrund\n\n> Löschung (KA 49) <\n\nerstellt.",
                              "Mitglied");
        ASSERT_TRUE(form.checkdata());
    }
    // Must be called before the undo. The lines are joined with newlines because the summary
    // arrives as one box, not one box per step.
    void expectSummary(const QStringList& lines) {
        dialogs.expectMessage("Austritt zurücksetzen?", "Frage", Answer::Yes).withButtons(ui::Buttons::YesNo);
        dialogs.expectMessage(lines.join('\n'), "Hinweis");
    }
};

TEST_F(LeavingTest, SavedLeavingEndsOnlyTheOpenMembershipInTheOwnClub) {
    TestMitglForm form(db());
    leaveBernd(form);
    EXPECT_EQ(memberships(), (QStringList{"1234|1995-01-01|1999-12-31|L", "1234|2005-03-01|2024-06-30|L",
                                          "1235|2000-01-01||A"}));
    // The form's cursor still holds the three memberships after the save: ending one changes its
    // row and neither adds nor drops any.
    EXPECT_EQ(form.c("MITGLVE").rowCount(), 3);
}

TEST_F(LeavingTest, UndoByReportState) {
    // A row in reports reads kind, status, reason, created, delivered, note and member key. An
    // open leaving report is overridden in place (status 9 with a note); a delivered one stays at
    // status 1 and a new registration of kind 41 is added to counter it.
    struct Case {
        const char* name;
        bool deliver; // the leaving report was delivered before the undo
        QStringList reports;
        QStringList summary;
    };
    const Case cases[] = {
        {"open",
         false,
         {"49|9|Löschung (KA 49)|2024-06-14||zurückgesetzt am 14.06.2024|"},
         {"Autrittsdatum zurückgesetzt", "Verbandsmeldung...", "- Austritt (KA 49) aufgehoben"}},
        {"delivered",
         true,
         {"49|1|Löschung (KA 49)|2024-06-14|2024-06-14|*kein Vermerk*|" + kBernd,
          "41|0|Neumeldung (KA 41)|2024-06-14||*kein Vermerk*|"},
         {"Autrittsdatum zurückgesetzt", "Verbandsmeldung...", "- Austritt bereits gemeldet!",
          "- Neumeldung (KZ 41) hinzugefügt."}},
    };
    // The cases share one database, so the reports of the previous round are deleted and the
    // membership is opened again. Otherwise the overridden row of the first case would show up in
    // the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql("DELETE FROM area.mldg WHERE mid = 2");
        sql("UPDATE area.mitglve SET status = 'A', ausdat = '' WHERE mkqnr = ? AND eindat = '2005-03-01'",
            {Value(kBernd)});
        TestMitglForm form(db());
        leaveBernd(form);
        // Delivery has to fall between the leaving and the undo, because the undo chooses between
        // overriding and re-registering by the report's state.
        if (c.deliver)
            deliverOpenReports();
        form.type("ort", "Neustadt"); // pending: written by the undo without a question
        expectSummary(c.summary);
        form.cmdResetAustrittClick("30.06.2024");
        dialogs.verifyAllConsumed();
        EXPECT_EQ(
            rows("SELECT grund_kz, status, grund, erstellt, gemeldet, vermerk, coalesce(mkqnr, '') FROM "
                 "area.mldg WHERE mid = 2 ORDER BY mldg"),
            c.reports);
        EXPECT_EQ(memberships(),
                  (QStringList{"1234|1995-01-01|1999-12-31|L", "1234|2005-03-01||A", "1235|2000-01-01||A"}));
        EXPECT_EQ(rows("SELECT austritt, ort FROM area.mitgl WHERE mid = 2"), QStringList{"|Neustadt"});
        // The undo has written the typed town together with the cleared date, so nothing may be
        // left pending in the cursor.
        EXPECT_FALSE(form.c("MITGL").hasChanges());
        EXPECT_EQ(form.c("MITGL").value("austritt").toText(), "");
    }
}

TEST_F(LeavingTest, UndoWithoutLeavingReportAndOutsideAClub) {
    // The leaving is written straight to the tables, bypassing the form, so no report exists for
    // the undo to override or counter.
    sql("UPDATE area.mitgl SET austritt = '2024-06-30' WHERE mid = 2");
    sql("UPDATE area.mitglve SET status = 'L', ausdat = '2024-06-30' WHERE mkqnr = ? AND eindat = "
        "'2005-03-01'",
        {Value(kBernd)});
    {
        TestMitglForm form(db());
        form.gotoMember(kBernd);
        // With no leaving report the summary is the first line alone, and no registration of kind
        // 41 is created either.
        expectSummary({"Autrittsdatum zurückgesetzt"});
        form.cmdResetAustrittClick("30.06.2024");
        EXPECT_EQ(memberships()[1], "1234|2005-03-01||A");
        EXPECT_EQ(count("SELECT count(*) FROM area.mldg WHERE mid = 2"), 0);
    }
    // An empty box is refused; elsewhere than in a club the button does nothing.
    TestMitglForm form(db());
    form.gotoMember(kBernd);
    dialogs.expectMessage("Kein Austrittsdatum vorhanden.", "Hinweis");
    // This is the text of a date box with nothing typed: only the two dots of the mask. It is
    // refused before the question is asked.
    form.cmdResetAustrittClick("  .  .    ");
    openArea(Area{.kind = "KR"});
    EXPECT_FALSE(members::mv_edit_mitgl::resetAustrittEnabled());
    form.cmdResetAustrittClick("30.06.2024");
    // Queued only after the click, so the click cannot use it up. The area check sits in the click
    // handler; m_reset_austritt() called directly still asks, and No leaves the member as it is.
    dialogs.expectMessage("Austritt zurücksetzen?", "Frage", Answer::No);
    form.m_reset_austritt();
    EXPECT_EQ(rows("SELECT austritt FROM area.mitgl WHERE mid = 2"), QStringList{""});
}

// The undo touches the member, the membership and the report. When the report cannot be written,
// the other two must be rolled back with it.
TEST_F(LeavingTest, AFailedUndoKeepsEverythingAndShowsNoSummary) {
    TestMitglForm form(db());
    leaveBernd(form);
    const QStringList before = memberships();
    form.type("ort", "Neustadt");
    // Set only after leaveBernd(), whose own save has to write a report.
    failWrites("mldg");
    dialogs.expectMessage("Austritt zurücksetzen?", "Frage", Answer::Yes);
    dialogs.expectMessage("Änderung konnte nicht gespeichert werden.", "Speichern");
    form.cmdResetAustrittClick("30.06.2024");
    dialogs.verifyAllConsumed();
    EXPECT_EQ(memberships(), before);
    EXPECT_EQ(rows("SELECT austritt, ort FROM area.mitgl WHERE mid = 2"),
              QStringList{"2024-06-30|Rosenheim"});
    // The typed town stays pending in the form while the table keeps Rosenheim, so the user's
    // input survives the failure. The leaving date the undo wanted to clear is back in the cursor
    // too.
    EXPECT_EQ(form.c("MITGL").value("ort").toText(), "Neustadt");
    EXPECT_EQ(form.c("MITGL").value("austritt").toText(), "2024-06-30");
    EXPECT_EQ(rows("SELECT status FROM area.mldg WHERE mid = 2 AND grund_kz = 49"), QStringList{"0"});
}

TEST_F(LeavingTest, LeaversListOfTheClubInThePreview) {
    std::vector<QStringList> shown; // texts of each preview
    QString layout;
    // The hook receives the finished document instead of a window being checked. It captures
    // locals by reference, so it must be cleared before the test ends.
    forms::setDirectPreviewHook([&](const QString& file, const report::Document& d) {
        layout = file;
        QStringList texts;
        for (const report::Page& p : d.pages)
            for (const report::Item& i : p.items)
                if (const auto* t = std::get_if<report::TextItem>(&i))
                    texts << t->text;
        shown.push_back(texts);
    });
    {
        TestMitglForm form(db());
        EXPECT_TRUE(form.m_check_austritte()); // only an older ended membership: Bernd 1995-1999
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(layout.endsWith("reports/mitgl_austritt.json")) << layout.toStdString();
        EXPECT_TRUE(shown[0].contains("Schützengesellschaft Nord e.V."));
        EXPECT_TRUE(shown[0].contains("Berg, Bernd"));
        EXPECT_TRUE(shown[0].contains("31.12.1999"));
        EXPECT_FALSE(shown[0].contains("Adler, Anna"));
        // The check works on a cursor of its own; it has to close it and select the member cursor
        // again, or later code would act on the wrong alias.
        EXPECT_FALSE(form.session().isOpen("curAustr"));
        EXPECT_EQ(form.session().selectedAlias(), "MITGL");
    }
    // No left membership in the club (the one in another club does not count): no preview.
    sql("UPDATE area.mitglve SET status = 'A' WHERE venr = '1234'");
    // The own-club row of 1995 still has its leaving date but now status A, so it is the status
    // that puts a membership on the list, not the date.
    sql("UPDATE area.mitglve SET status = 'L' WHERE venr = '1235'");
    TestMitglForm form(db());
    EXPECT_TRUE(form.m_check_austritte());
    EXPECT_EQ(shown.size(), 1u);
    forms::setDirectPreviewHook({});
}

// The reverse order of failure: the member's date must not reach the table when the membership
// cannot be ended, and no report may be recorded.
TEST_F(LeavingTest, ALeavingWhoseMembershipsCannotBeEndedIsNotSaved) {
    TestMitglForm form(db());
    form.gotoMember(kBernd);
    const QStringList before = memberships();
    failWrites("mitglve");
    form.type("austritt", "30.06.2024");
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes);
    dialogs.expectMessage("Änderung konnte nicht gespeichert werden.", "Speichern");
    EXPECT_FALSE(form.checkdata());
    EXPECT_EQ(memberships(), before);
    EXPECT_EQ(rows("SELECT austritt FROM area.mitgl WHERE mid = 2"), QStringList{""});
    EXPECT_EQ(count("SELECT count(*) FROM area.mldg WHERE mid = 2"), 0);
    EXPECT_EQ(form.c("MITGL").value("austritt").toText(), "2024-06-30");
    // The pending kind survives the failed save, which is why the retry below still produces the
    // leaving report without the date being typed again.
    EXPECT_EQ(form._aenderung_status, 49);
    // Once the memberships can be written, the same save goes through.
    heal("mitglve");
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes);
    dialogs.expectMessage("Verbandsmeldung mit dem Meldegrund\n\n> Löschung (KA 49) <\n\nerstellt.",
                          "Mitglied");
    EXPECT_TRUE(form.checkdata());
    EXPECT_EQ(memberships()[1], "1234|2005-03-01|2024-06-30|L");
}

TEST_F(LeavingTest, PreviewOfAMissingLayoutShowsTheErrorBox) {
    TestMitglForm form(db());
    bool shown = false;
    forms::setDirectPreviewHook([&](const QString&, const report::Document&) { shown = true; });
    dialogs.expectMessage("", "Fehler").textContaining("gibt_es_nicht");
    EXPECT_FALSE(forms::previewReport("gibt_es_nicht", form.c("MITGL"), report::ReportContext{}));
    EXPECT_FALSE(shown);
    forms::setDirectPreviewHook({});
}

TEST(SoundexTest, Keys) {
    // Soundex: first letter plus three digits, padded with zeros. Neighbours with the same digit
    // count once, also across an h: Ashcraft gives s=2, c dropped, r=6, f=1, so A261. A vowel
    // separates them, as in Honeyman, H555. Umlauts count as their base vowel and ß as 2. The é is
    // skipped even at the start, and text without usable letters gives an empty key.
    const std::pair<const char*, const char*> cases[] = {
        {"Robert", "R163"},    {"Rupert", "R163"},
        {"Ashcraft", "A261"},  {"Tymczak", "T522"},
        {"Pfister", "P236"},   {"Honeyman", "H555"},
        {"  Lee ", "L000"},    {"Müller", "M460"},
        {"Mueller", "M460"},   {"Größer", "G626"},
        {"Straße", "S362"},    {"Ölberg", "O416"},
        {"Jäger-Łoś", "J260"}, {"", ""},
        {"   ", ""},           {"123 -", ""},
        {"éa", "A000"},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(members::mitgl_duplikate::dup_key(QString::fromUtf8(name)), QString::fromLatin1(key))
            << name;
}

TEST_F(LeavingTest, DuplicatesByKeysAndBirthDate) {
    using members::mitgl_duplikate;
    // The lookup compares stored keys. Adler and Adlar both give A346 (d=3, l=4, r=6), Anna and
    // Ana both A500, so the misspelt name still finds member 1.
    sql("UPDATE area.mitgl SET dup_fname = 'A346', dup_vname = 'A500' WHERE mid = 1");
    sql("INSERT INTO area.mitgl (mid, mkqnr, fname, vname, geboren, dup_fname, dup_vname) VALUES "
        "(5, '5', 'Ohne', 'Datum', '', 'O500', 'D350')");
    struct Case {
        const char* fname;
        const char* vname;
        engine::Date born;
        // The mid of the existing member, or 0 when there is none.
        int64_t found;
    };
    // Both keys and the birth date must agree. An empty and a null date alike match the member
    // stored without one, but a real date does not.
    const Case cases[] = {
        {"Adler", "Anna", engine::Date::of(1980, 5, 15), 1},
        {"Adlar", "Ana", engine::Date::of(1980, 5, 15), 1},
        {"Adler", "Anna", engine::Date::of(1980, 5, 16), 0},
        {"Adler", "Berta", engine::Date::of(1980, 5, 15), 0},
        {"Ohne", "Datum", engine::Date::empty(), 5},
        {"Ohne", "Datum", engine::Date::null(), 5},
        {"Ohne", "Datum", engine::Date::of(2000, 1, 1), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mitgl_duplikate::dup_mitglied(db(), mitgl_duplikate::dup_key(c.fname),
                                                mitgl_duplikate::dup_key(c.vname), c.born),
                  c.found)
            << c.fname << " " << c.vname;

    // The save of a new member refuses the duplicate and shows the existing member.
    TestMitglForm form(db());
    form.addMember("Adlar", "Ana", "15.05.1980", "W");
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes);
    dialogs.expectMessage("Mitglied bereits vorhanden.", "Mitglied");
    EXPECT_FALSE(form.checkdata());
    // The refused record is gone and the cursor stands on the existing member. The count of 4 is
    // the fixture's three members plus the one inserted above.
    EXPECT_EQ(form.c("MITGL").value("mid").toInt(), 1);
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgl"), 4);
}

} // namespace
} // namespace mtest
