// The start sequence as the program runs it, up to the start screen: the screen takes the keyboard
// focus with OK, Enter closes it, and its whole frame goes, so the main window's form area is empty.
#include "FrameTest.h"

#include "app/constants.h"
#include "app/mainwindow.h"
#include "program/start.h"
#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace {

class StartSequence : public vtest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        program::register_program_parts();
        installStandIns();
    }
};

TEST_F(StartSequence, EnterOnTheStartScreenClosesItAndLeavesNoFrameBehind) {
    app().window()->show();
    dialogs.expectMessage(QStringLiteral("Datenbank erfolgreich angelegt."),
                          QStringLiteral("Mitgliderverwaltung"));
    ASSERT_EQ(program::start_program(app()), app::DB_OK);

    QMdiArea* area = app().window()->formArea();
    ASSERT_EQ(area->subWindowList().size(), 1);
    QWidget* screen = app().isformopen(QStringLiteral("frm_start"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(area->activeSubWindow(), area->subWindowList().constFirst());
    auto* ok = screen->findChild<QPushButton*>(QStringLiteral("cmdOK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(screen->focusWidget(), ok);
    // No update server is set up: the screen says that no check was made.
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("lblUpdate"))->text(),
              QStringLiteral("Keine Prüfung auf Update: kein Update-Server eingestellt."));

    QTest::keyClick(screen->focusWidget(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_EQ(app().isformopen(QStringLiteral("frm_start")), nullptr);
    EXPECT_TRUE(app().formsopen());
}

} // namespace
