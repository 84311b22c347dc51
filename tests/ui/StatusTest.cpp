// Wait window, status bar message, date panel and progress bar.
#include "common/AppTest.h"

#include "ui/Status.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTest>

namespace {

// The state behind ui::Status is static and outlives a test, so the fixture clears it after each
// one. It shares its name with that class, hence the full ui::Status in the tests.
class Status : public vtest::AppTest {
protected:
    // The windows are locals of the test bodies and already gone here. Detaching keeps the next
    // test from inheriting one.
    void TearDown() override {
        ui::Status::attach(nullptr);
        ui::Status::reset();
        // Done here rather than in the headless test, so that it also happens when an assertion
        // leaves that test early.
        qunsetenv("VARENO_HEADLESS");
        AppTest::TearDown();
    }
};

TEST_F(Status, KeepsTextsAndProgressWithoutAMainWindow) {
    ui::Status::wait("Tabelle mitgl wird geprüft");
    ui::Status::message("Reorganisation");
    ui::Status::setProgressRange(1, 50);
    ui::Status::setProgressValue(7);
    ui::Status::setProgressVisible(true);
    EXPECT_EQ(ui::Status::waitText(), "Tabelle mitgl wird geprüft");
    EXPECT_EQ(ui::Status::messageText(), "Reorganisation");
    EXPECT_EQ(ui::Status::progress().minimum, 1);
    EXPECT_EQ(ui::Status::progress().maximum, 50);
    EXPECT_EQ(ui::Status::progress().value, 7);
    EXPECT_TRUE(ui::Status::progress().visible);
    ui::Status::clearWait();
    EXPECT_EQ(ui::Status::waitText(), "");
}

TEST_F(Status, ShowsMessageDateAndProgressOnTheMainWindow) {
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    ui::Status::attach(&window);
    // A bare QMainWindow has none of these widgets; attach has to supply them under these object
    // names.
    auto* message = window.findChild<QLabel*>("lblStatusMessage");
    auto* date = window.findChild<QLabel*>("lblStatusDate");
    auto* bar = window.findChild<QProgressBar*>("pbStatus");
    ASSERT_TRUE(message && date && bar);

    ui::Status::message("Sicherung läuft");
    EXPECT_EQ(message->text(), "Sicherung läuft");
    ui::Status::setDate(QDate(2025, 3, 3));
    EXPECT_EQ(date->text(), "Montag, 3. März 2025");

    // isVisibleTo asks about the bar relative to the window, whatever the state of the window
    // itself.
    EXPECT_FALSE(bar->isVisibleTo(&window));
    ui::Status::setProgressRange(1, 50);
    ui::Status::setProgressVisible(true);
    ui::Status::setProgressValue(60); // past the end: a full bar
    EXPECT_TRUE(bar->isVisibleTo(&window));
    // QProgressBar ignores a value outside its range, so 60 must be cut to 50 before it reaches
    // the bar. The stored progress keeps the 60.
    EXPECT_EQ(bar->value(), 50);
    EXPECT_EQ(ui::Status::progress().value, 60);
}

TEST_F(Status, WaitWindowStaysUntilTheNextTextOrItsTimeout) {
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    ui::Status::attach(&window);

    ui::Status::wait("Sichere Daten...", 100);
    auto* wait = window.findChild<QLabel*>("waitWindow");
    ASSERT_TRUE(wait);
    EXPECT_TRUE(wait->isVisible());
    EXPECT_EQ(wait->text(), "Sichere Daten...");
    // Keeps the event loop running, without which the 100 ms timeout could not fire, and gives up
    // after 2 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(wait->isVisible(), false, 2000);
    EXPECT_EQ(ui::Status::waitText(), "");

    // A new text ends the earlier timeout: it stays.
    ui::Status::wait("Kopiere Dateien", 50);
    ui::Status::wait("Wiederherstellen läuft");
    // 150 ms is well past the first text's 50 ms, so a timer still running would have hidden the
    // window by now.
    QTest::qWait(150);
    EXPECT_TRUE(wait->isVisible());
    EXPECT_EQ(wait->text(), "Wiederherstellen läuft");
}

TEST_F(Status, HeadlessShowsNothingButKeepsTheTexts) {
    // Set before attach, so the whole sequence runs headless.
    qputenv("VARENO_HEADLESS", "1");
    QMainWindow window;
    window.show();
    ui::Status::attach(&window);
    ui::Status::wait("Bitte warten");
    ui::Status::setProgressVisible(true);
    auto* wait = window.findChild<QLabel*>("waitWindow");
    // The wait window may be absent or merely hidden, whereas the progress bar is expected to
    // exist and stay hidden.
    EXPECT_TRUE(wait == nullptr || !wait->isVisible());
    EXPECT_FALSE(window.findChild<QProgressBar*>("pbStatus")->isVisibleTo(&window));
    EXPECT_EQ(ui::Status::waitText(), "Bitte warten");
}

} // namespace
