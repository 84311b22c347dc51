// The association reports a save raises: area kind × recorded kind × the member's reports ×
// leaving date.
#include "members/members_fixture.h"
#include "members/test_mitgl_form.h"
#include "members/texts.h"

namespace mtest {
namespace {

using engine::Value;
using ui::Answer;

// The tests here work on TestMitglForm without going through the pages: they type into fields,
// queue the expected boxes and call checkdata, which asks, saves and raises the report. The boxes
// come in a fixed order: the save question, the report box if a report is raised, and for a new
// member the confirmation last.
class ReportRulesTest : public MembersTest {
protected:
    void expectSave(Answer a = Answer::Yes) {
        dialogs.expectMessage("Änderung speichern?", "Speichern", a)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::YesNoCancel);
    }
    // Expected only where a report is raised; a change covered by an open report brings no box.
    void expectReport(const char* grund) {
        dialogs.expectMessage(members::text::reportRaised(QString::fromUtf8(grund)), "Mitglied")
            .withIcon(ui::Icon::Information);
    }
    // The member's reports: "grund_kz|status|grund|erstellt|gemeldet|vermerk" in the order raised.
    QStringList reports(int64_t mid) {
        return rows(
            "SELECT grund_kz, status, grund, erstellt, gemeldet, vermerk FROM area.mldg WHERE mid = ? "
            "ORDER BY mldg",
            {Value(mid)});
    }
};

// The reports from before carry 2024-01-10, while a save in these tests writes 2024-06-14, so the
// date tells an old report from a new one.
const char* kOpen41 = "41|0|Neumeldung (KA 41)|2024-01-10||*kein Vermerk*";
const char* kOpen43 = "43|0|Änderung (KA 43)|2024-01-10||*kein Vermerk*";
// Status 0 is open, with an empty delivery date; 1 is delivered and has one. A leaving sets open
// reports to 9.
const char* kDelivered41 = "41|1|Neumeldung (KA 41)|2024-01-10|2024-02-01|*kein Vermerk*";

TEST_F(ReportRulesTest, StoredMemberByAreaKindChangeAndOpenReports) {
    struct Case {
        const char* area;
        std::vector<std::pair<const char*, const char*>> typed; // field, text
        std::vector<const char*> before;                        // the member's reports before
        std::vector<const char*> after;                         // and after the save
        const char* box;                                        // reason of the report box, or none
    };
    // An open 41 or 43 already covers a further change, so none is added; a delivered one does
    // not, and a new 43 follows. A leaving date always adds a 49 in a "VE" area and closes what is
    // open: "43|0" becomes "43|9" with today as its delivery date, while a delivered 41 stays as
    // it is. A change to zusatz2 is not reportable, and in "KR" and "LV" areas reports are neither
    // raised nor closed.
    const Case cases[] = {
        {"VE",
         {{"straße", "Neuer Weg 5"}},
         {},
         {"43|0|Änderung (KA 43)|2024-06-14||*kein Vermerk*"},
         "Änderung (KA 43)"},
        {"VE", {{"straße", "Neuer Weg 5"}}, {kOpen41}, {kOpen41}, nullptr},
        {"VE", {{"ort", "Kolbermoor"}}, {kOpen43}, {kOpen43}, nullptr},
        {"VE",
         {{"geboren", "01.03.1990"}},
         {kDelivered41},
         {kDelivered41, "43|0|Änderung (KA 43)|2024-06-14||*kein Vermerk*"},
         "Änderung (KA 43)"},
        {"VE",
         {{"austritt", "30.06.2024"}},
         {},
         {"49|0|Löschung (KA 49)|2024-06-14||*kein Vermerk*"},
         "Löschung (KA 49)"},
        {"VE",
         {{"austritt", "30.06.2024"}},
         {kOpen43, kDelivered41},
         {"43|9|Änderung (KA 43)|2024-01-10|2024-06-14|*kein Vermerk*", kDelivered41,
          "49|0|Löschung (KA 49)|2024-06-14||*kein Vermerk*"},
         "Löschung (KA 49)"},
        // A reportable change first, then the leaving date: the leaving decides.
        {"VE",
         {{"straße", "Neuer Weg 5"}, {"austritt", "30.06.2024"}},
         {kOpen41},
         {"41|9|Neumeldung (KA 41)|2024-01-10|2024-06-14|*kein Vermerk*",
          "49|0|Löschung (KA 49)|2024-06-14||*kein Vermerk*"},
         "Löschung (KA 49)"},
        {"VE", {{"zusatz2", "Hinterhaus"}}, {}, {}, nullptr},
        {"KR", {{"straße", "Neuer Weg 5"}}, {}, {}, nullptr},
        {"LV", {{"austritt", "30.06.2024"}}, {kOpen43}, {kOpen43}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.area) + " " + c.typed.front().first);
        sql("DELETE FROM area.mldg WHERE mid = 2");
        // All cases share member 2, so each field they type into is put back first. aendat is
        // emptied too, so that today's date in it afterwards must come from this save.
        sql("UPDATE area.mitgl SET \"straße\" = 'Talweg 2', ort = 'Rosenheim', geboren = '1990-02-28', "
            "austritt = '', zusatz2 = '', aendat = '' WHERE mid = 2");
        for (const char* r : c.before) {
            // split keeps empty parts, so an open report still yields six fields, with an empty
            // delivery date at f[4]. Inserting in the listed order matches the ORDER BY in
            // reports().
            const QStringList f = QString::fromUtf8(r).split(u'|');
            sql("INSERT INTO area.mldg (mid, grund_kz, status, grund, erstellt, gemeldet, vermerk) "
                "VALUES (2, ?, ?, ?, ?, ?, ?)",
                {Value(f[0].toInt()), Value(f[1].toInt()), Value(f[2]), Value(f[3]), Value(f[4]),
                 Value(f[5])});
        }
        // The area is opened before the form is created, so the form starts out with this kind of
        // area.
        openArea(Area{.kind = QLatin1String(c.area)});
        TestMitglForm form(db());
        form.gotoMember(kBernd);
        for (const auto& [field, text] : c.typed)
            form.type(QString::fromUtf8(field), QString::fromUtf8(text));
        // The save question comes in every case, also where no report follows.
        expectSave();
        if (c.box)
            expectReport(c.box);
        EXPECT_TRUE(form.checkdata());
        dialogs.verifyAllConsumed();
        QStringList after;
        for (const char* r : c.after)
            after << QString::fromUtf8(r);
        EXPECT_EQ(reports(2), after);
        // The change date is written whether or not the change was reportable.
        EXPECT_EQ(value("SELECT aendat FROM area.mitgl WHERE mid = 2").toText(), "2024-06-14");
        // The recorded kind is used up by the save; left standing, it would count for the next
        // one.
        EXPECT_EQ(form._aenderung_status, 0);
        EXPECT_EQ(form.c("MITGL").value("mkqnr").toText(), kBernd);
    }
}

TEST_F(ReportRulesTest, NewMemberInEachAreaKind) {
    struct Case {
        const char* area;
        bool reported;
    };
    // Each case enters a member of its own: the same one again would be refused as a duplicate.
    const char* firstNames[] = {"Dora", "Greta", "Paula", "Emma"};
    int n = 0;
    for (const Case& c : {Case{"VE", true}, Case{"KR", false}, Case{"LV", false}}) {
        SCOPED_TRACE(c.area);
        openArea(Area{.kind = QLatin1String(c.area)});
        TestMitglForm form(db());
        form.addMember("Dorn", firstNames[n++], "02.03.1990", "W");
        // The number exists before the save, and its text is also the mkqnr by which the dependent
        // rows are looked up.
        const int64_t mid = form.c("MITGL").value("mid").toInt();
        const QString mkqnr = QString::number(mid);
        expectSave();
        if (c.reported)
            expectReport("Neumeldung (KA 41)");
        // Comes after the report box, not before it.
        dialogs.expectMessage("Mitgliedschaft hinzugefügt.", "Mitglied");
        EXPECT_TRUE(form.checkdata());
        dialogs.verifyAllConsumed();
        EXPECT_EQ(reports(mid), c.reported ? QStringList{"41|0|Neumeldung (KA 41)|2024-06-14||*kein Vermerk*"}
                                           : QStringList{});
        // The club, wk and ak rows are created in all three kinds of area; only the report depends
        // on the kind.
        EXPECT_EQ(
            rows("SELECT venr, status, eindat, mibuch FROM area.mitglve WHERE mkqnr = ?", {Value(mkqnr)}),
            QStringList{"1234|A|2024-06-14|0"});
        EXPECT_EQ(rows("SELECT wk_aktiv, wkpass FROM area.mitglwk WHERE mkqnr = ?", {Value(mkqnr)}),
                  QStringList{"0|0"});
        // Three rows are created, and just the first of them has both flags set.
        EXPECT_EQ(rows("SELECT akprim, hauptak, wahlak FROM area.mitglak WHERE mkqnr = ? ORDER BY akprim",
                       {Value(mkqnr)}),
                  (QStringList{"3100W|1|1", "4100W|0|0", "4200W|0|0"}));
        // A new member has an entry date but no change date yet, unlike the stored member above.
        EXPECT_EQ(rows("SELECT fname, erfdat, aendat FROM area.mitgl WHERE mid = ?", {Value(mid)}),
                  QStringList{"Dorn|2024-06-14|NULL"});
        // The new member stays current, its rows shown by the form.
        EXPECT_EQ(form.c("MITGL").value("mid").toInt(), mid);
        EXPECT_EQ(form.c("MITGLVE").rowCount(), 1);
        EXPECT_FALSE(form.StatusAddNew);
        EXPECT_EQ(form._aenderung_status, 0);
    }
}

TEST_F(ReportRulesTest, ADeliveredReportLetsTheNextChangeRaiseOne) {
    TestMitglForm form(db());
    form.addMember("Dorn", "Dora", "02.03.1990", "W");
    const int64_t mid = form.c("MITGL").value("mid").toInt();
    expectSave();
    expectReport("Neumeldung (KA 41)");
    dialogs.expectMessage("Mitgliedschaft hinzugefügt.", "Mitglied");
    ASSERT_TRUE(form.checkdata());
    // The open new-member report covers a change made before it is delivered.
    form.type("straße", "Am Anger 3");
    // No report box is queued here: the 41 is still open and stands for this change too.
    expectSave();
    ASSERT_TRUE(form.checkdata());
    EXPECT_EQ(reports(mid), QStringList{"41|0|Neumeldung (KA 41)|2024-06-14||*kein Vermerk*"});

    deliverOpenReports();
    // The report was raised before the street was changed, yet it holds "Am Anger 3": the member's
    // data in it are those at delivery, not those of the first save.
    EXPECT_EQ(
        rows("SELECT fname, vname, \"straße\", geboren, geschlecht, nation, mkqnr, aktiv, mitglbuch, wkpass "
             "FROM area.mldg WHERE mid = ?",
             {Value(mid)}),
        QStringList{"Dorn|Dora|Am Anger 3|02.03.1990|W|D|" + QString::number(mid) + "|0|0|0"});
    // With the 41 delivered nothing open covers the member, so this change raises a 43 of its own
    // and leaves the 41 at status 1.
    form.type("ort", "Kolbermoor");
    expectSave();
    expectReport("Änderung (KA 43)");
    ASSERT_TRUE(form.checkdata());
    dialogs.verifyAllConsumed();
    EXPECT_EQ(reports(mid), (QStringList{"41|1|Neumeldung (KA 41)|2024-06-14|2024-06-14|*kein Vermerk*",
                                         "43|0|Änderung (KA 43)|2024-06-14||*kein Vermerk*"}));
}

} // namespace
} // namespace mtest
