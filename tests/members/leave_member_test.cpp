// The member bar's actions that move off the member or read the set again (search, all records,
// filter, sort, the No of the delete question) ask the save question first, as the move buttons
// do; the pending report kind stays with the member it was recorded for.
#include "forms/report_direct.h"
#include "members/pages_fixture.h"

#include <functional>

namespace mtest {
namespace {

using engine::Value;
using ui::Answer;

class LeaveMemberTest : public PagesTest {
public:
    // Closes the next modal form `name` as soon as it shows.
    void closeNextModal(const QString& name) {
        QTimer::singleShot(0, [name] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d->objectName() != name) {
                ADD_FAILURE() << "no form " << name.toStdString();
                if (d)
                    d->reject();
                return;
            }
            d->reject();
        });
    }

protected:
    QString street(int mid) {
        return value("SELECT \"straße\" FROM area.mitgl WHERE mid = ?", {Value(mid)}).toText();
    }
    int reports(int mid) { return count("SELECT count(*) FROM area.mldg WHERE mid = ?", {Value(mid)}); }
};

TEST_F(LeaveMemberTest, EveryActionThatLeavesTheMemberAsksFirst) {
    Area a = area;
    a.larchivflag = 0;
    openArea(a);
    // Bernd's leaving was delivered, so the bar's deletion gets as far as its question.
    sql("INSERT INTO area.mldg (mid, status, grund, grund_kz) VALUES (2, 1, 'Löschung (KA 49)', 49)");
    const QString report =
        QStringLiteral("Verbandsmeldung mit dem Meldegrund\n\n> Änderung (KA 43) <\n\nerstellt.");

    struct Action {
        const char* button;
        std::function<void(LeaveMemberTest&, Answer)> afterQuestion; // what the action asks or opens next
        bool deleteAsksFirst = false; // the question comes after "Datensatz löschen?"
    };
    const Action actions[] = {
        {"cmdSearch", [](LeaveMemberTest& t, Answer) { t.closeNextModal("frm_search_mitgl"); }},
        {"cmdAllRecords", [](LeaveMemberTest&, Answer) {}},
        {"cmdFilter", [](LeaveMemberTest& t, Answer) { t.closeNextModal("_filterdialog"); }},
        {"cmdSort", [](LeaveMemberTest& t, Answer) { t.closeNextModal("_sort"); }},
        {"cmdDelete", [](LeaveMemberTest&, Answer) {}, true},
    };
    for (const Action& action : actions)
        for (Answer answer : {Answer::Yes, Answer::No, Answer::Cancel}) {
            SCOPED_TRACE(std::string(action.button) + " " + std::to_string(int(answer)));
            sql("UPDATE area.mitgl SET \"straße\" = 'Talweg 2', aendat = '' WHERE mid = 2");
            sql("UPDATE area.mitgl SET zusatz2 = '', aendat = '' WHERE mid = 3");
            sql("DELETE FROM area.mldg WHERE grund_kz = 43");
            open(2);
            click("cmdNext");
            ASSERT_EQ(field("mkqnr").toText(), kBernd);
            type("txtStrasse", "Neuweg 5");

            if (action.deleteAsksFirst)
                dialogs.expectMessage("Datensatz löschen?", "Löschen", Answer::No);
            dialogs.expectMessage("Änderung speichern?", "Speichern", answer)
                .withIcon(ui::Icon::Question)
                .withButtons(ui::Buttons::YesNoCancel);
            if (answer == Answer::Yes)
                dialogs.expectMessage(report, "Mitglied");
            if (answer != Answer::Cancel)
                action.afterQuestion(*this, answer);
            click(QString::fromUtf8(action.button));
            dialogs.verifyAllConsumed();

            if (answer == Answer::Cancel) {
                // The member stays with its change pending and its kind recorded.
                EXPECT_EQ(field("mkqnr").toText(), kBernd);
                EXPECT_EQ(field("straße").toText(), "Neuweg 5");
                EXPECT_EQ(street(2), "Talweg 2");
                EXPECT_EQ(form->_aenderung_status, 43);
                dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::No);
            }
            // The next member: only a second address line, which reports nothing.
            click("cmdBot");
            dialogs.verifyAllConsumed();
            ASSERT_EQ(field("mkqnr").toText(), kCarl);
            EXPECT_EQ(street(2), answer == Answer::Yes ? "Neuweg 5" : "Talweg 2");
            EXPECT_EQ(value("SELECT aendat FROM area.mitgl WHERE mid = 2").toText(),
                      answer == Answer::Yes ? "2024-06-14" : "");
            EXPECT_EQ(count("SELECT count(*) FROM area.mldg WHERE mid = 2 AND grund_kz = 43"),
                      answer == Answer::Yes ? 1 : 0);
            EXPECT_EQ(form->_aenderung_status, 0);

            type("txtZusatz2", "Hinterhaus");
            dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes);
            save();
            dialogs.verifyAllConsumed();
            EXPECT_EQ(value("SELECT zusatz2 FROM area.mitgl WHERE mid = 3").toText(), "Hinterhaus");
            EXPECT_EQ(reports(3), 0);
            EXPECT_EQ(count("SELECT count(*) FROM area.mitgl"), 3);
            form->release();
            form = nullptr;
            QCoreApplication::processEvents();
        }
}

TEST_F(LeaveMemberTest, AKindLeftOverFromAnotherMemberGivesWay) {
    // A change of Bernd recorded, then the cursor moved on by code that bypasses the bar: the kind
    // recorded for Bernd is not Carl's.
    open(2);
    click("cmdNext");
    type("txtStrasse", "Neuweg 5");
    EXPECT_EQ(form->_aenderung_status, 43);
    form->writeBindings();
    mitgl().revert();
    ASSERT_TRUE(mitgl().goBottom().ok());
    form->Refresh();
    type("txtZusatz2", "Hinterhaus");
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes);
    save();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(reports(3), 0);
    EXPECT_EQ(form->_aenderung_status, 0);
}

TEST_F(LeaveMemberTest, ACorrectedLeavingDateMovesTheMembershipsItEndedAndTheUndoRestoresThem) {
    // Bernd: his open membership in the own club, an older ended one, and one in another club.
    sql("INSERT INTO area.mitglve (mkqnr, venr, eindat, ausdat, status) VALUES "
        "(?, '1234', '1995-01-01', '1999-12-31', 'L'), (?, '1235', '2000-01-01', '', 'A')",
        {Value(kBernd), Value(kBernd)});
    auto memberships = [this] {
        return rows(
            "SELECT venr, eindat, ausdat, status FROM area.mitglve WHERE mkqnr = ? ORDER BY venr, eindat",
            {Value(kBernd)});
    };
    // The older ended membership shows the leavers' list when the editor opens.
    int previews = 0;
    forms::setDirectPreviewHook([&](const QString&, const report::Document&) { ++previews; });
    struct Unhook {
        ~Unhook() { forms::setDirectPreviewHook({}); }
    } unhook;
    const QString leaving =
        QStringLiteral("Verbandsmeldung mit dem Meldegrund\n\n> Löschung (KA 49) <\n\nerstellt.");
    open(2);
    click("cmdNext");
    ASSERT_EQ(field("mkqnr").toText(), kBernd);
    for (const auto& [typed, stored] :
         {std::pair{"31052024", "2024-05-31"}, std::pair{"10062024", "2024-06-10"}}) {
        SCOPED_TRACE(typed);
        type("txtAustritt", QString::fromLatin1(typed));
        dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes);
        dialogs.expectMessage(leaving, "Mitglied");
        save();
        dialogs.verifyAllConsumed();
        EXPECT_EQ(memberships(), (QStringList{"1234|1995-01-01|1999-12-31|L",
                                              "1234|2005-03-01|" + QString::fromLatin1(stored) + "|L",
                                              "1235|2000-01-01||A"}));
    }
    // The first leaving report was overridden by the correction's; the undo overrides that one.
    dialogs.expectMessage("Austritt zurücksetzen?", "Frage", Answer::Yes);
    dialogs.expectMessage("Autrittsdatum zurückgesetzt\nVerbandsmeldung...\n- Austritt (KA 49) aufgehoben",
                          "Hinweis");
    click("cmdResetAustritt");
    dialogs.verifyAllConsumed();
    EXPECT_EQ(memberships(),
              (QStringList{"1234|1995-01-01|1999-12-31|L", "1234|2005-03-01||A", "1235|2000-01-01||A"}));
    EXPECT_EQ(rows("SELECT status FROM area.mldg WHERE mid = 2 ORDER BY mldg"), (QStringList{"9", "9"}));
    EXPECT_EQ(previews, 1);
}

} // namespace
} // namespace mtest
