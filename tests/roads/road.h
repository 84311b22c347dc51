// The road: a club's year walked through the program as its secretary walks it, one step after the
// other on one working folder. Each step is a function of its own file, registered with ROAD_STEP
// under a number that gives its place in the year; road_test.cpp runs them in that order and stops
// at the first step that fails, naming it.
//
// A step reaches the program only as a user does: menus, toolbars, the forms' own controls and
// the answers to its dialogs (scripted in `dialogs`, exactly). It checks what came out with a
// reader of its own (readers.h): SQL on the area file, pdftotext, python3's csv and xlrd, unrtf,
// the DTAUS reader.
#pragma once

#include "common/AppTest.h"
#include "common/TypeText.h"
#include "program/start.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace app {
class App;
}
class QAction;
class QDate;
class QLineEdit;
class QTimer;

namespace road {

class Road;
using StepFunction = void (*)(Road&);

struct Step {
    int number = 0;
    const char* title = "";
    StepFunction run = nullptr;
};

// Registers a step (done by ROAD_STEP before main runs); answers its number.
int addStep(int number, const char* title, StepFunction run);
// Every registered step in the order of their numbers.
std::vector<Step> steps();

class Road : public vtest::AppTest {
public:
    using vtest::AppTest::home;
    using vtest::AppTest::homeFile;

    ~Road() override;

    // ---- the program -----------------------------------------------------------------------
    // Starts the program as main does (the working folder made good, oApp, the start sequence up
    // to the start screen, which is closed as a user closes it); answers the opening's answer.
    int start();
    // Ends the run as the end of main's event loop does: oApp released with its forms.
    void stop();
    // Runs the program's event loop while `inside` runs from it (the way the menus' "Beenden"
    // ends a run); answers the loop's exit code.
    int runEventLoop(const std::function<void()>& inside);
    bool started() const { return session_ && session_->running(); }
    app::App& app() const;

    // ---- what a user does --------------------------------------------------------------------
    // The menu entry of the main window by its captions ("Daten", "Mitglied"; submenus in between),
    // triggered; answers false (and fails) when the entry is missing or disabled.
    bool menu(const QStringList& path);
    QAction* menuEntry(const QStringList& path) const;
    // The button of a toolbar of the main window by its tool tip or text, clicked.
    bool toolbar(const QString& text);
    // Runs `drive` on the modal window named `objectName` as soon as the next one shows (a
    // dialog opened by the following action); fails when none shows within a few seconds.
    void whenModal(const QString& objectName, std::function<void(QWidget*)> drive);
    // Clicks `button` of `form`, which shows a print preview; the preview's "Drucken" prints on the
    // road's PDF printer (`printed()`, removed first) and the preview is closed. Answers whether a
    // preview showed.
    bool printThroughPreview(QWidget* form, const QString& button);
    // An open form (a form of the window list, a top-level widget or a sub-window) by name.
    QWidget* form(const QString& objectName) const;
    template <class T = QWidget> T* child(QWidget* parent, const QString& name) const {
        T* found = parent ? parent->findChild<T*>(name) : nullptr;
        if (!found)
            ADD_FAILURE() << "no control " << name.toStdString() << " in "
                          << (parent ? parent->objectName().toStdString() : std::string("(no form)"));
        return found;
    }
    // Replaces the text of a box keystroke by keystroke, leaving it with Tab when `leave`.
    void type(QWidget* parent, const QString& box, const QString& text, bool leave = true);
    void type(QLineEdit* box, const QString& text, bool leave = true);
    // Types a date as a user types it into that box: its digits where the box has a mask that
    // places the dots, else "dd.MM.yyyy".
    void typeDate(QWidget* parent, const QString& box, const QDate& date, bool leave = true);
    // Leaves the focused control with Tab.
    void leave();
    // Clicks a button (any QAbstractButton) of the form.
    void click(QWidget* parent, const QString& button);
    // Closes a form's window as its title bar's close box does.
    void closeWindow(QWidget* form);
    // Lets posted events and deferred deletions run.
    void settle(int ms = 5);
    // Shows the main window active, as a user sees it (the focus moves as it does for him).
    void showMainWindow();
    // "Datenbank" > "Bereich bearbeiten" > "Bereich anlegen": a new club area `areaNumber` named
    // `name` for the club `venr` in the folder Daten<areaNumber>, saved and activated; `bid` follows.
    void addClubArea(int areaNumber, const QString& name, const QString& venr);
    // "Datenbank" > "Bereich bearbeiten": the area `areaNumber` (named `name`) activated again with
    // the login of `user`; `bid` follows.
    void activateArea(int areaNumber, const QString& name, const QString& user, const QString& password);
    // The same for an area without login.
    void activateArea(int areaNumber, const QString& name);

    // ---- where things are --------------------------------------------------------------------
    int bid = 9999;
    QString dataFolder() const { return homeFile(QStringLiteral("Daten%1").arg(bid)); }
    QString areaFile() const { return dataFolder() + QStringLiteral("/mv%1.dbc").arg(bid); }
    QString globalFile() const { return homeFile(QStringLiteral("tblglb/tblglb.db")); }

    // SQL of the test's own on the area file (a connection of its own): the rows with their
    // columns joined by "|", NULL as "NULL".
    QStringList area(const QString& sql) const;
    QString areaValue(const QString& sql) const;
    QStringList global(const QString& sql) const;

    // The files the program handed to the desktop to show (a PDF, a list), in order: the road's
    // desktop records them and shows nothing.
    QStringList shownFiles;

    // Every dialog of the road, answered from the steps' scripts; the printer dialog prints into
    // the PDF file `printed()` (the road's "PDF printer").
    QString printed() const { return homeFile(QStringLiteral("Druck.pdf")); }
    vtest::PdfPrinterDialogs dialogs{printed()};

    // What one step leaves for the later ones (member numbers, file names, counts).
    std::map<QString, QString> memo;

private:
    // Fails and closes a modal window that stays open unanswered (a dialog no step expected), so
    // that a broken road ends with a message instead of waiting for ever.
    void watchModals();
    void activate(int areaNumber, const QString& name, const std::function<void(QWidget*)>& login);
    std::unique_ptr<program::Session> session_;
    QTimer* watchdog_ = nullptr;
    QPointer<QWidget> watched_;
    int watchedTicks_ = 0;
};

} // namespace road

#define ROAD_STEP_CONCAT2(a, b) a##b
#define ROAD_STEP_CONCAT(a, b) ROAD_STEP_CONCAT2(a, b)
// ROAD_STEP(40, "Sollstellung und Lastschrift") { ... uses `road` ... }
#define ROAD_STEP(number, title)                                                                             \
    static void ROAD_STEP_CONCAT(roadStep, number)(road::Road & road);                                       \
    [[maybe_unused]] static const int ROAD_STEP_CONCAT(roadStepRegistered, number) =                         \
        road::addStep(number, title, &ROAD_STEP_CONCAT(roadStep, number));                                   \
    static void ROAD_STEP_CONCAT(roadStep, number)(road::Road & road)
