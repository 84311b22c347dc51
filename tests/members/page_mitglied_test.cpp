// Page "Mitglied" of the member editor: which changes are reportable, the checks on leaving a box
// (the focus stays, nothing else can be reached), the postcode look-up and picker, the duplicate
// keys, the country, the age, and the required-field checks of the save button.
#include "pages_fixture.h"

#include "members/mitgl_duplikate.h"
#include "members/texts.h"

#include <QCheckBox>

namespace mtest {
namespace {

using engine::Value;

const QString kHinweis = QStringLiteral("Hinweis");
const QString kZukunft = QStringLiteral("Datum in der Zukunft nicht erlaubt.");

// Adds nothing to PagesTest; it only gives these tests a name of their own. The tests drive the
// real form with keystrokes and mouse clicks, then read the boxes, the mitgl cursor and the
// database. A message or input box appears inside the very call that leaves a control or clicks a
// button, so its answer has to be queued on dialogs before that call, in the order in which the
// boxes will come up.
class PageMitgliedTest : public PagesTest {};

TEST_F(PageMitgliedTest, UserChangesMarkTheReportKindOfTheirField) {
    ASSERT_NE(open(), nullptr);
    struct Case {
        const char* control;
        int kind; // 0 none, 43 change, 49 leaving
    };
    // The kind depends on the control, not on the typed text: every edit gets the same "1".
    // txtAustritt is the one control with 49, and the controls with 0 can be edited without
    // anything becoming reportable.
    const Case cases[] = {{"txtTitel", 43},     {"txtVname", 43},      {"txtFname", 43},
                          {"txtStrasse", 43},   {"txtLand", 43},       {"txtPlz", 43},
                          {"txtOrt", 43},       {"txtGeboren", 43},    {"txtAlter", 43},
                          {"txtAustritt", 49},  {"cboGeschlecht", 43}, {"cboNation", 43},
                          {"chkMitglBuch", 43}, {"chkWkPass", 43},     {"txtAnrede", 0},
                          {"txtZusatz1", 0},    {"txtZusatz2", 0},     {"txtMnr", 0},
                          {"txtGebort", 0},     {"txtEintritt", 0},    {"cboStatus", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // Cleared for each control, because a kind left by the one before would pass for this
        // one's: cboGeschlecht expects 43 right after txtAustritt has set 49.
        form->_aenderung_status = 0;
        QWidget* control = w(QString::fromLatin1(c.control));
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->selectAll();
            vtest::typeText(edit, QStringLiteral("1")); // keystrokes, without leaving the box
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // Starting on the first entry leaves Key_Down a next one to move to, so the key press
            // is a real change by the user.
            combo->setCurrentIndex(0);
            QTest::keyClick(combo, Qt::Key_Down);
        } else {
            static_cast<QCheckBox*>(control)->click();
        }
        EXPECT_EQ(form->_aenderung_status, c.kind);
    }
    // Showing another member changes the controls, not the kind.
    form->_aenderung_status = 0;
    // Refresh writes to the same controls that were just typed into, so this shows that a change
    // made by the program is told apart from one made by the user.
    form->Refresh();
    EXPECT_EQ(form->_aenderung_status, 0);
}

TEST_F(PageMitgliedTest, ChangesByTheLookUpAndThePickerAreReportable) {
    ASSERT_NE(open(), nullptr);
    // The look-up leaves a filled place alone while the postcode is as stored, so the place is
    // emptied to give it something to write.
    ASSERT_TRUE(mitgl().set("ort", Value(QString())).ok());
    form->Refresh();
    // Reset only after set and Refresh. The box is then entered and left without a keystroke, so a
    // 43 can come from nothing but the look-up.
    form->_aenderung_status = 0;
    box("txtPlz")->setFocus();
    leave();
    EXPECT_EQ(field("ort").toText(), "Rosenheim");
    EXPECT_EQ(form->_aenderung_status, 43);

    form->_aenderung_status = 0;
    // pickNext only starts a timer, which fires once the picker runs its own event loop. It must
    // come before the click, which does not return until the picker is closed.
    pickNext("frm_sel_plz", "83022");
    click("cmdPlz");
    EXPECT_EQ(form->_aenderung_status, 43);
}

// Leaving a date box or the nationality list: the message, the focus that stays, and the button
// and page tab that cannot be reached meanwhile.
TEST_F(PageMitgliedTest, LeaveChecksKeepTheFocusAndBlockButtonsAndTabs) {
    ASSERT_NE(open(), nullptr);
    // Eight digits without dots, as they are typed into a date box: with today at 14.06.2024 these
    // are "14062024" and "15062024".
    const QString today = kToday.toString("ddMMyyyy");
    const QString tomorrow = kToday.addDays(1).toString("ddMMyyyy");
    struct Case {
        const char* box;
        QString typed;
        QString message; // empty: accepted
    };
    // Both boxes take today and refuse the day after, which pins the limit to the day. They differ
    // when empty: the date of birth may be left blank here, the entry date may not.
    const Case cases[] = {{"txtGeboren", today, {}},
                          {"txtGeboren", tomorrow, kZukunft},
                          {"txtGeboren", {}, {}},
                          {"txtEintritt", today, {}},
                          {"txtEintritt", tomorrow, kZukunft},
                          {"txtEintritt", {}, QStringLiteral("Eintrittsdatum fehlt.")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed.toStdString());
        const QString name = QString::fromLatin1(c.box);
        type(name, c.typed);
        if (c.message.isEmpty()) {
            leave();
            EXPECT_NE(QApplication::focusWidget(), box(name));
            continue;
        }
        // A refused case meets the same message three times, on Tab, on the button and on the page
        // tab, and each one needs its own queued answer.
        dialogs.expectMessage(c.message, kHinweis).withIcon(ui::Icon::Information);
        leave();
        EXPECT_EQ(QApplication::focusWidget(), box(name));
        // A button or a tab asks the check again and does nothing while it refuses.
        dialogs.expectMessage(c.message, kHinweis);
        click("cmdNext");
        dialogs.expectMessage(c.message, kHinweis);
        QTabBar* tabs = form->pgf->tabBar();
        // A real click on the third tab, since setCurrentIndex would not go the way a user's click
        // does. The index checked below stays 1, the page that open() shows by default.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        settle();
        dialogs.verifyAllConsumed();
        EXPECT_EQ(form->pgf->currentIndex(), 1);
        // Still the first member, so cmdNext did not move on.
        EXPECT_EQ(field("mkqnr").toText(), kAnna);
        EXPECT_EQ(QApplication::focusWidget(), box(name));
        // Without a valid date the box would go on refusing, and the next case could not move the
        // focus to its own box.
        type(name, today); // passes: the box may be left again
        leave();
    }

    // An imported code missing from the list is a value: leaving asks nothing.
    ASSERT_TRUE(mitgl().set("nation", Value(QStringLiteral("XX"))).ok());
    form->Refresh();
    auto* nation = w<QComboBox>("cboNation");
    ASSERT_EQ(nation->currentIndex(), -1);
    nation->setFocus();
    leave();
    EXPECT_NE(QApplication::focusWidget(), nation);

    // The nationality list without a value.
    ASSERT_TRUE(mitgl().set("nation", Value(QString())).ok());
    form->Refresh();
    ASSERT_EQ(nation->currentIndex(), -1);
    nation->setFocus();
    dialogs.expectMessage(QStringLiteral("Nationalität muss angegeben werden."), kHinweis);
    leave();
    EXPECT_EQ(QApplication::focusWidget(), nation);
}

TEST_F(PageMitgliedTest, SoundexKeysCountryInUpperCaseAndAge) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(box("txtAlter")->text(), "44"); // 15.05.1980 on 14.06.2024
    EXPECT_EQ(box("txtAlterBeitrag")->text(), "44");
    // The blanks around the name are typed on purpose: the stored key must equal that of the bare
    // name.
    typeAndLeave("txtVname", QStringLiteral(" Jürgen "));
    typeAndLeave("txtFname", QStringLiteral("Weiß"));
    // The expected key comes from dup_key itself, so this pins that leaving the box stores the
    // key, not how the key is built.
    EXPECT_EQ(field("dup_vname").toText(), members::mitgl_duplikate::dup_key("Jürgen"));
    EXPECT_EQ(field("dup_fname").toText(), members::mitgl_duplikate::dup_key("Weiß"));
    typeAndLeave("txtLand", "at");
    EXPECT_EQ(field("land").toText(), "AT");
    // The 24th birthday would be 15.06.2024, one day after today, so the age is still 23;
    // subtracting the years alone would give 24.
    typeAndLeave("txtGeboren", "15062000");
    EXPECT_EQ(box("txtAlter")->text(), "23") << "from the date in the box, on leaving it";
}

// The look-up on leaving the postcode box.
TEST_F(PageMitgliedTest, PostcodeLookUp) {
    // A second row beside 83022, with another country than the member's "D", so that a land of "A"
    // shows that the country was taken from the row found.
    sql("INSERT INTO area.plz (plz, plzort, la) VALUES ('83024', 'Kolbermoor', 'A')");
    struct Case {
        const char* name;
        QString ort;   // place before the postcode is typed
        QString typed; // postcode typed
        std::function<void(vtest::ScriptedDialogs&)> answers;
        QString wantOrt, wantLand;
        bool focusStays;
        int plzRows; // rows of plz afterwards
    };
    const QString ask =
        QStringLiteral("Postleitzahl nicht in Tabelle verfügbar.\nSoll sie aufgenommen werden?");
    const QString title = QStringLiteral("Postleitzahl aufnehmen");
    // Queues the whole "Yes" conversation: the question, then the country, then the place. An
    // answer of nullopt cancels that input box. The inner lambda copies its captures because la
    // and ort are gone by the time a case calls it.
    auto yesWith = [&](std::optional<QString> la, std::optional<QString> ort) {
        return [=](vtest::ScriptedDialogs& d) {
            d.expectMessage(ask, "Mitglied", ui::Answer::Yes).withButtons(ui::Buttons::YesNo);
            d.expectInput("Geben Sie den Landescode ein.", title, la).withProposed("D");
            d.expectInput("Geben Sie den Ortsname ein.", title, ort).withProposed("< Ortsname >");
        };
    };
    auto none = [](vtest::ScriptedDialogs&) {};
    // The member's stored postcode is 83022. A postcode that is found replaces a filled place only
    // if it differs from the stored one: 83024 turns "Irgendwo" into "Kolbermoor", 83022 leaves
    // it. Answers are trimmed (" A " becomes "A"), and the proposed "< Ortsname >" is accepted as
    // a place. Answering No lets the user leave the box, while a "Yes" without a complete answer
    // keeps the focus there.
    const Case cases[] = {
        {"empty postcode", "Rosenheim", "", none, "Rosenheim", "D", false, 2},
        {"found, place empty", "", "83024", none, "Kolbermoor", "A", false, 2},
        {"found, place filled, postcode changed", "Irgendwo", "83024", none, "Kolbermoor", "A", false, 2},
        {"found, place filled, postcode as stored", "Irgendwo", "83022", none, "Irgendwo", "D", false, 2},
        {"not found, No", "Irgendwo", "99999",
         [&](vtest::ScriptedDialogs& d) { d.expectMessage(ask, "Mitglied", ui::Answer::No); }, "Irgendwo",
         "D", false, 2},
        {"not found, Yes with answers", "Irgendwo", "6020", yesWith(" A ", " Innsbruck "), "Innsbruck", "A",
         false, 3},
        {"not found, proposed place kept", "Irgendwo", "99998", yesWith("D", "< Ortsname >"), "< Ortsname >",
         "D", false, 3},
        {"not found, place cancelled", "Irgendwo", "99997",
         [&](vtest::ScriptedDialogs& d) {
             yesWith("D", std::nullopt)(d);
             d.expectMessage("Posleitzahl wurde nicht aufgenommen.", "Mitglied")
                 .withIcon(ui::Icon::Information);
         },
         "Irgendwo", "D", true, 2},
        {"not found, country cleared", "Irgendwo", "99996",
         [&](vtest::ScriptedDialogs& d) {
             // A cleared country does not end the conversation: the place is still asked for, and
             // the refusal comes after both.
             yesWith("", "Ort")(d);
             d.expectMessage("Posleitzahl wurde nicht aufgenommen.", "Mitglied");
         },
         "Irgendwo", "D", true, 2},
    };
    ASSERT_NE(open(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes back the previous case's changes, so that the postcode is 83022 and the country
        // "D" again. The case "postcode as stored" relies on this.
        click("cmdUndo");
        // Removes the rows that earlier cases added. Every case starts from two, so a count of 3
        // means that this one added a row.
        sql("DELETE FROM area.plz WHERE plz NOT IN ('83022', '83024')");
        ASSERT_TRUE(mitgl().set("ort", Value(c.ort)).ok());
        form->Refresh();
        type("txtPlz", c.typed);
        c.answers(dialogs);
        leave();
        dialogs.verifyAllConsumed();
        EXPECT_EQ(field("ort").toText(), c.wantOrt);
        EXPECT_EQ(field("land").toText(), c.wantLand);
        EXPECT_EQ(QApplication::focusWidget() == box("txtPlz"), c.focusStays);
        EXPECT_EQ(count("SELECT count(*) FROM area.plz"), c.plzRows);
        // Where the focus was kept, a known postcode is entered so that the box can be left before
        // the next case begins.
        if (c.focusStays) {
            type("txtPlz", "83022");
            leave();
        }
    }
    // The new postcode was written on its own: the member's undo leaves it.
    EXPECT_EQ(rows("SELECT plz, plzort, la FROM area.plz WHERE plz = '6020'"), QStringList{});
    type("txtPlz", "6020");
    yesWith("A", "Innsbruck")(dialogs);
    leave();
    click("cmdUndo");
    EXPECT_EQ(rows("SELECT plz, plzort, la FROM area.plz WHERE plz = '6020'"),
              QStringList{"6020|Innsbruck|A"});
    EXPECT_EQ(field("plz").toText(), "83022");
}

TEST_F(PageMitgliedTest, RefusedNewPostcodeIsReportedAndTheTypedValueStays) {
    ASSERT_NE(open(), nullptr);
    // Makes writing to plz fail after both answers have been given, which is the last point at
    // which taking up the postcode can go wrong.
    failWrites("plz");
    type("txtPlz", "6020");
    dialogs.expectMessage("Postleitzahl nicht in Tabelle verfügbar.\nSoll sie aufgenommen werden?",
                          "Mitglied", ui::Answer::Yes);
    dialogs.expectInput("Geben Sie den Landescode ein.", "Postleitzahl aufnehmen", "A");
    dialogs.expectInput("Geben Sie den Ortsname ein.", "Postleitzahl aufnehmen", "Innsbruck");
    dialogs.expectMessage(members::text::kNotSaved, "Mitglied");
    leave();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(QApplication::focusWidget(), box("txtPlz"));
    EXPECT_EQ(box("txtPlz")->text(), "6020");
    // Only the row that was there from the start.
    EXPECT_EQ(count("SELECT count(*) FROM area.plz"), 1);
    // The refused row must not stay pending in the plz cursor, and the member's place keeps its
    // old value.
    EXPECT_FALSE(form->cursor("plz")->hasChanges());
    EXPECT_EQ(field("ort").toText(), "Rosenheim");
}

TEST_F(PageMitgliedTest, PickerTakesTheChosenRowAmongEqualPostcodes) {
    // Two rows now share the postcode 83022, and it is also the member's own, so only the chosen
    // row itself can tell which place and country are meant.
    sql("INSERT INTO area.plz (plz, plzort, la) VALUES ('83022', 'Westerndorf', 'A')");
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(mitgl().set("ort", Value(QString("Alt"))).ok());
    // nth counts from 0, so 1 picks the second row with this postcode.
    pickNext("frm_sel_plz", "83022", 1);
    click("cmdPlz");
    EXPECT_EQ(field("ort").toText(), "Westerndorf");
    EXPECT_EQ(field("land").toText(), "A");
    EXPECT_EQ(box("txtOrt")->text(), "Westerndorf");
    // Closed without a choice: nothing changes.
    pickNext("frm_sel_plz", "");
    click("cmdPlz");
    EXPECT_EQ(field("ort").toText(), "Westerndorf");
}

// The checks of the save button, in their order; the bar's save runs only when they pass.
TEST_F(PageMitgliedTest, RequiredFieldChecksOfTheSaveButton) {
    ASSERT_NE(open(), nullptr);
    const QString missing = QStringLiteral("Pflichtfelder nicht vollständig ausgefüllt.");
    struct Case {
        const char* field;
        Value value;
        QString message;
    };
    // The last two cases separate the checks: an empty nationality is a missing field, while "XX"
    // is filled but not in the list and gets a message of its own.
    const Case cases[] = {{"vname", Value(QString()), missing},
                          {"fname", Value(QString()), missing},
                          {"straße", Value(QString()), missing},
                          {"plz", Value(QString()), missing},
                          {"ort", Value(QString()), missing},
                          {"geboren", Value(engine::Date::empty()), missing},
                          {"geschlecht", Value(QString()), missing},
                          {"nation", Value(QString()), missing},
                          {"nation", Value(QString("XX")), QStringLiteral("Nationalität fehlt.")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Set on the cursor and not typed, so the checks on leaving a box do not step in before
        // the save button is reached.
        ASSERT_TRUE(mitgl().set(QString::fromUtf8(c.field), c.value).ok());
        box("txtAnrede")->setFocus();
        dialogs.expectMessage(c.message, kHinweis).withIcon(ui::Icon::Information);
        save();
        dialogs.verifyAllConsumed();
        EXPECT_TRUE(mitgl().hasChanges()) << "nothing saved, the change stays";
        // Restores the field, so that the next case has exactly one thing wrong.
        click("cmdUndo");
    }
    // Both wrong at once: the first check speaks.
    ASSERT_TRUE(mitgl().set("vname", Value(QString())).ok());
    ASSERT_TRUE(mitgl().set("nation", Value(QString("XX"))).ok());
    dialogs.expectMessage(missing, kHinweis);
    save();
    // Moving on saves through the save question without the checks.
    dialogs.expectMessage(members::text::kSaveQuestion, members::text::kSaveCaption, ui::Answer::Yes);
    click("cmdNext");
    dialogs.verifyAllConsumed();
    EXPECT_EQ(value("SELECT vname FROM area.mitgl WHERE mid = 1").toText(), "");
}

TEST_F(PageMitgliedTest, UndoLeavingNeedsAClubAreaAndALeavingDate) {
    openArea(Area{.kind = QStringLiteral("KR")});
    ASSERT_NE(open(), nullptr);
    EXPECT_FALSE(w("cmdResetAustritt")->isEnabled());
    // The form is released and the pointer cleared before the other area is opened, so that open()
    // finds a form made for the new area and TearDown does not release the old one again.
    form->release();
    form = nullptr;
    QCoreApplication::processEvents();
    openArea(Area{});
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(w("cmdResetAustritt")->isEnabled());
    // The button is enabled by the kind of area alone; that the member has no leaving date is only
    // reported on the click.
    dialogs.expectMessage(members::text::kKeinAustritt, kHinweis);
    click("cmdResetAustritt");
}

TEST_F(PageMitgliedTest, MenuEntriesShowTheFilledPages) {
    // Starts on the first page, so the first entry has to switch pages as well.
    ASSERT_NE(open(1), nullptr);
    // Goes two levels down, from "Daten" through its submenus to their entries. The "&" of the
    // keyboard shortcuts is removed before comparing, and an unknown text gives nullptr.
    auto entry = [&](const QString& text) -> QAction* {
        for (QAction* pad : app().window()->menuBar()->actions())
            if (pad->text().remove(u'&') == u"Daten" && pad->menu())
                for (QAction* a : pad->menu()->actions())
                    if (a->menu())
                        for (QAction* sub : a->menu()->actions())
                            if (sub->text().remove(u'&') == text)
                                return sub;
        return nullptr;
    };
    const std::pair<const char*, const char*> entries[] = {{"Adresse, pers. Daten", "txtVname"},
                                                           {"Telefon, EMail...", "grdTel"},
                                                           {"Mitgliedsbeitrag", "txtBetragges"}};
    for (const auto& [text, control] : entries) {
        SCOPED_TRACE(text);
        QAction* a = entry(QString::fromUtf8(text));
        ASSERT_NE(a, nullptr);
        a->trigger();
        settle();
        // A control on a page that is not in front is not visible, so this proves that the entry
        // switched pages.
        EXPECT_TRUE(w(QString::fromLatin1(control))->isVisible());
    }
    EXPECT_EQ(box("txtVname")->text(), "Anna");
}

} // namespace
} // namespace mtest
