// The scripted dialogs that every form test relies on: answers, records, and the failures that
// must make a test red when the program shows something else than the script expects.
#include "common/ScriptedDialogs.h"

#include "ui/Dialogs.h"

#include <QPrinter>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using ui::Answer;
using ui::Buttons;
using ui::DialogKind;
using ui::Icon;

// The five expectations are queued first, then the dialogs are called in the same order.
TEST(ScriptedDialogs, AnswersFromTheScriptAndRecordsEveryDialog) {
    vtest::ScriptedDialogs dialogs;
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::No)
        .withIcon(Icon::Question)
        .withButtons(Buttons::YesNoCancel);
    dialogs.expectInput("Name:", "Neu", QStringLiteral("Schützenverein Müllheim"));
    // For a save dialog withText is compared with the suggested path, while the second argument is
    // the path handed back as the user's choice.
    dialogs.expectSaveFile("Speichern unter", QStringLiteral("/tmp/liste.pdf"))
        .withText("/tmp/vorschlag.pdf");
    // An empty optional plays the user cancelling. The caller gets std::nullopt and the record
    // reads "Cancel".
    dialogs.expectFolder("Ordner wählen", std::nullopt);
    // The font answer is one string of family and size: "Arial,14" comes back as family Arial with
    // 14 points, not as the Courier New 9 passed in.
    dialogs.expectFont("Schrift", QStringLiteral("Arial,14"));

    // The calls name no dialogs object. They reach the script because constructing ScriptedDialogs
    // makes it the current instance.
    EXPECT_EQ(ui::messageBox("Änderung speichern?", "Speichern", Icon::Question, Buttons::YesNoCancel),
              Answer::No);
    EXPECT_EQ(ui::inputBox("Name:", "Neu", "x"), QStringLiteral("Schützenverein Müllheim"));
    EXPECT_EQ(ui::Dialogs::instance().saveFile("Speichern unter", "/tmp/vorschlag.pdf", "PDF (*.pdf)"),
              QStringLiteral("/tmp/liste.pdf"));
    EXPECT_EQ(ui::Dialogs::instance().pickFolder("Ordner wählen", "/tmp"), std::nullopt);
    const auto font = ui::Dialogs::instance().chooseFont(QFont("Courier New", 9), "Schrift");
    // Must stop the test here, since the next lines dereference the optional.
    ASSERT_TRUE(font);
    EXPECT_EQ(font->family(), "Arial");
    EXPECT_EQ(font->pointSize(), 14);
    EXPECT_EQ(dialogs.pending(), 0u);

    const auto& shown = dialogs.shown();
    // Guards the indexing below: a shorter record ends the test instead of reading past the end.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].kind, DialogKind::Message);
    EXPECT_EQ(shown[0].caption, "Speichern");
    EXPECT_EQ(shown[0].text, "Änderung speichern?");
    EXPECT_EQ(shown[0].icon, Icon::Question);
    EXPECT_EQ(shown[0].buttons, Buttons::YesNoCancel);
    // Answers of different kinds are recorded as text: a button by its name, a file by its path.
    EXPECT_EQ(shown[0].answer, "No");
    EXPECT_EQ(shown[1].kind, DialogKind::Input);
    EXPECT_EQ(shown[1].text, "Name:");
    EXPECT_EQ(shown[2].kind, DialogKind::SaveFile);
    EXPECT_EQ(shown[2].text, "/tmp/vorschlag.pdf");
    EXPECT_EQ(shown[2].answer, "/tmp/liste.pdf");
    EXPECT_EQ(shown[3].kind, DialogKind::Folder);
    EXPECT_EQ(shown[3].answer, "Cancel");
}

// Addresses are compared, not contents. The nested scopes destroy the inner object first, so each
// one gives back the instance it found.
TEST(ScriptedDialogs, InstallsItselfAndRestoresThePreviousInstance) {
    ui::Dialogs& program = ui::Dialogs::instance();
    {
        vtest::ScriptedDialogs outer;
        EXPECT_EQ(&ui::Dialogs::instance(), &outer);
        {
            vtest::ScriptedDialogs inner;
            EXPECT_EQ(&ui::Dialogs::instance(), &inner);
        }
        EXPECT_EQ(&ui::Dialogs::instance(), &outer);
    }
    EXPECT_EQ(&ui::Dialogs::instance(), &program);
}

// Runs `body` with its own scripted dialogs while catching the test failures it raises.
struct Caught {
    testing::TestPartResultArray failures;
    // Starts as None, so a later Cancel proves that the dialog call really returned it.
    Answer answer = Answer::None;
};

// The results go into the caller's object because a TestPartResultArray cannot be copied.
void runCaught(Caught& caught, const std::function<void(vtest::ScriptedDialogs&)>& script,
               const std::function<Answer()>& show) {
    {
        // Declared before the dialogs and so destroyed after them, which means failures raised by
        // their destructor are caught too. Failures from other threads are not.
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &caught.failures);
        vtest::ScriptedDialogs dialogs;
        script(dialogs);
        caught.answer = show();
        // Run after the dialog so that leftover expectations count as failures too. A mismatched
        // expectation must therefore be used up by the box it met, or a case would report two
        // failures instead of one.
        dialogs.verifyAllConsumed();
    }
}

// `name` also becomes the suffix of the test name, so it must differ between cases.
struct FailureCase {
    const char* name;
    std::function<void(vtest::ScriptedDialogs&)> script;
    const char* failureText;
};

class ScriptedDialogsFailure : public testing::TestWithParam<FailureCase> {};

// The box is the same for every case and only the script varies. Neither the default button nor a
// scripted answer is Cancel, so Cancel can come only from the failure path.
TEST_P(ScriptedDialogsFailure, FailsTheTestOnceAndAnswersCancel) {
    const FailureCase& c = GetParam();
    Caught caught;
    runCaught(caught, c.script, [] {
        return ui::messageBox("Datensatz löschen?", "Löschen", Icon::Question, Buttons::YesNoCancel,
                              Answer::Yes);
    });
    // Must hold before result 0 is fetched, because googletest aborts on an index outside the
    // array.
    ASSERT_EQ(caught.failures.size(), 1) << c.name;
    const testing::TestPartResult& failure = caught.failures.GetTestPartResult(0);
    // Nonfatal, so the code that opened the dialog carries on with the answer it got.
    EXPECT_TRUE(failure.nonfatally_failed());
    EXPECT_NE(std::string(failure.message()).find(c.failureText), std::string::npos) << failure.message();
    // The box itself is quoted so that the author sees what was shown.
    EXPECT_NE(std::string(failure.message()).find("Datensatz löschen?"), std::string::npos)
        << failure.message();
    EXPECT_EQ(caught.answer, Answer::Cancel);
}

// Each script departs from the box in one respect. "Datensatz löschen ?" differs by a single
// space, which shows that the text is compared exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptedDialogsFailure,
    testing::Values(
        FailureCase{"nothing expected", [](vtest::ScriptedDialogs&) {}, "Unexpected dialog"},
        FailureCase{"other caption",
                    [](vtest::ScriptedDialogs& d) {
                        d.expectMessage("Datensatz löschen?", "Speichern", Answer::Yes);
                    },
                    "caption differs"},
        FailureCase{
            "other text",
            [](vtest::ScriptedDialogs& d) { d.expectMessage("Datensatz löschen ?", "Löschen", Answer::Yes); },
            "text differs"},
        FailureCase{
            "other icon",
            [](vtest::ScriptedDialogs& d) {
                d.expectMessage("Datensatz löschen?", "Löschen", Answer::Yes).withIcon(Icon::Information);
            },
            "icon differs"},
        FailureCase{
            "other buttons",
            [](vtest::ScriptedDialogs& d) {
                d.expectMessage("Datensatz löschen?", "Löschen", Answer::Yes).withButtons(Buttons::YesNo);
            },
            "buttons differ"},
        FailureCase{"other kind",
                    [](vtest::ScriptedDialogs& d) { d.expectSaveFile("Löschen", QStringLiteral("/tmp/a")); },
                    "kind differs"},
        FailureCase{
            "answer not offered",
            [](vtest::ScriptedDialogs& d) { d.expectMessage("Datensatz löschen?", "Löschen", Answer::Ok); },
            "not a button of the box"}),
    [](const testing::TestParamInfo<FailureCase>& info) {
        // Test names may hold only letters, digits and underscores, so "other caption" becomes
        // "other_caption".
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// The exact text is left empty and textContaining takes its place, so a part of the three-line
// message is enough. No answer is scripted either, and the result is Ok.
TEST(ScriptedDialogs, PartialTextMatchesOnlyWhenAskedFor) {
    Caught caught;
    runCaught(
        caught,
        [](vtest::ScriptedDialogs& d) { d.expectMessage({}, "Fehler").textContaining("disk I/O error"); },
        [] { return ui::messageBox("Fehler Nr.: 10\n...\ndisk I/O error", "Fehler"); });
    EXPECT_EQ(caught.failures.size(), 0);
    EXPECT_EQ(caught.answer, Answer::Ok);
}

// The inner block ends the dialogs first and the reporter second, so the failure is already in the
// array when the checks begin.
TEST(ScriptedDialogs, ExpectationNotShownFailsWhereItWasMade) {
    testing::TestPartResultArray failures;
    int line = 0;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        vtest::ScriptedDialogs dialogs;
        // __LINE__ + 1 means the source line directly below, so this assignment and the
        // expectMessage call must stay adjacent.
        line = __LINE__ + 1;
        dialogs.expectMessage("Daten gespeichert.", "Speichern");
        // The destructor reports what was never shown.
    }
    ASSERT_EQ(failures.size(), 1);
    const testing::TestPartResult& failure = failures.GetTestPartResult(0);
    EXPECT_NE(std::string(failure.message()).find("was not shown"), std::string::npos) << failure.message();
    EXPECT_NE(std::string(failure.message()).find("Daten gespeichert."), std::string::npos);
    // The failure has to point at the expectMessage call in this test, not into the helper, so
    // that the reader finds the expectation at once.
    EXPECT_EQ(failure.line_number(), line);
    EXPECT_NE(std::string(failure.file_name()).find("ScriptedDialogsTest.cpp"), std::string::npos);
}

// Both printer expectations carry the same caption, so only their order tells them apart: the
// first call is refused, the second accepted, which is also the default when no answer is given.
TEST(ScriptedDialogs, CancelledFileAndPrinterDialogs) {
    vtest::ScriptedDialogs dialogs;
    dialogs.expectOpenFile("Datei öffnen", std::nullopt);
    dialogs.expectPrinter("Drucken", false);
    dialogs.expectPrinter("Drucken");
    QPrinter printer;
    EXPECT_EQ(ui::Dialogs::instance().openFile("Datei öffnen", {}, {}), std::nullopt);
    EXPECT_FALSE(ui::Dialogs::instance().choosePrinter(printer, "Drucken", ui::PrintPages::Choosable));
    EXPECT_TRUE(ui::Dialogs::instance().choosePrinter(printer, "Drucken", ui::PrintPages::Choosable));
}

} // namespace
