/*
 * Runs the whole program inside a test and operates it through its windows. start wires and starts
 * a session, shows the main window and closes the start screen; menus, toolbars, boxes and buttons
 * are then used through the methods here, and stop takes the session down. Actions end in settle,
 * so that the program has handled its events before the next step looks at it. Modal windows block
 * the step that opens them, so their answers are armed beforehand with whenModal or dialogs, and a
 * watchdog closes those nobody answers. Results are read from the database files, not from the
 * program's memory.
 */
#include "roads/road.h"

#include "app/app.h"
#include "app/mainwindow.h"
#include "common/ProgramWiring.h"
#include "platform/Shell.h"
#include "program/translations.h"
#include "roads/readers.h"
#include "ui/FormRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace road {

namespace {

// A static inside a function exists on first use, so steps can be added during static
// initialisation whatever the order of the source files.
std::vector<Step>& registry() {
    static std::vector<Step> all;
    return all;
}

// A caption without its access-key marks ("&Daten" → "Daten", "A && B" → "A & B").
QString plain(QString caption) {
    // The doubled marks are parked as a control character first; removing single marks at once
    // would take both of them and lose the real "&".
    caption.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

} // namespace

// Returns the number so that a call can initialise a variable at namespace scope and so register
// its step.
int addStep(int number, const char* title, StepFunction run) {
    registry().push_back(Step{number, title, run});
    return number;
}

// Sorts a copy by number; steps with the same number keep the order in which they were added.
std::vector<Step> steps() {
    std::vector<Step> all = registry();
    std::stable_sort(all.begin(), all.end(),
                     [](const Step& a, const Step& b) { return a.number < b.number; });
    return all;
}

// The session ends first, while the watchdog can still close a window that opens on the way down.
// The open handler captures this object and must not outlive it.
Road::~Road() {
    stop();
    delete watchdog_;
    platform::Shell::setOpenHandler({});
}

// Called every 500 ms by the watchdog. The first sight of a window only notes it; the count then
// runs as long as the same one stays in front, and a change of window starts it again.
void Road::watchModals() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal != watched_) {
        watched_ = modal;
        watchedTicks_ = 0;
        return;
    }
    if (++watchedTicks_ < 40) // 20 seconds
        return;
    ADD_FAILURE() << "the window " << modal->objectName().toStdString() << " ("
                  << modal->windowTitle().toStdString() << ") stayed open with nobody to answer it";
    // A window that withstands the closing gets another full wait before the next failure.
    watchedTicks_ = 0;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

// Ends a running session first, so it also serves as a restart. Returns what the session's own
// start answered.
int Road::start() {
    stop();
    // Set before the session starts, so that what the program wants to show is noted in shownFiles
    // from the beginning and not opened on the desktop.
    platform::Shell::setOpenHandler([this](const QUrl& url) {
        shownFiles << (url.isLocalFile() ? url.toLocalFile() : url.toString());
        return true;
    });
    // Made once and kept over restarts. It has to tick before the session starts, since a modal
    // window may already come up in there.
    if (!watchdog_) {
        watchdog_ = new QTimer;
        watchdog_->setInterval(500);
        QObject::connect(watchdog_, &QTimer::timeout, [this] { watchModals(); });
        watchdog_->start();
    }
    // The translations are loaded once per process, however many Road objects there are;
    // wireProgram runs at each start.
    static bool wired = false;
    if (!wired) {
        program::load_qt_translations();
        wired = true;
    }
    vtest::wireProgram();
    session_ = std::make_unique<program::Session>();
    const int answer = session_->start();
    // A start that gave up may leave no application or no window.
    if (session_->app() && session_->app()->window())
        showMainWindow();
    settle();
    // The start screen closes with its OK, as the user closes it.
    if (QWidget* screen = form(QStringLiteral("frm_start"))) {
        if (auto* ok = screen->findChild<QAbstractButton*>(QStringLiteral("cmdOK")))
            ok->click();
        settle();
    }
    return answer;
}

// Does nothing without a session, so both start and the destructor may call it. Settling
// afterwards lets deferred deletions of the old session finish before a new one begins.
void Road::stop() {
    if (!session_)
        return;
    session_.reset();
    settle();
}

// The given steps are queued and run once do_ is turning the event loop. The guard is a local
// timer, so a run that ends in time takes it along when the function returns.
int Road::runEventLoop(const std::function<void()>& inside) {
    QTimer::singleShot(0, inside);
    // A run that does not end is ended after a while, with a failure.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [this] {
        ADD_FAILURE() << "the run did not end";
        app().endRun();
    });
    guard.start(30000);
    return app().do_();
}

// Needs a started session that has an application; callers that cannot be sure check both first.
app::App& Road::app() const {
    return *session_->app();
}

// Goes down one menu level per caption, comparing captions without access-key marks. An entry
// without a submenu leaves no actions for the next level, so a path that is too long gives
// nullptr. Disabled entries are found as well; menu judges those.
QAction* Road::menuEntry(const QStringList& path) const {
    if (!session_ || !session_->app() || path.isEmpty())
        return nullptr;
    QList<QAction*> actions = app().window()->menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& caption : path) {
        found = nullptr;
        for (QAction* a : actions)
            if (!a->isSeparator() && plain(a->text()) == caption) {
                found = a;
                break;
            }
        if (!found)
            return nullptr;
        actions = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
}

// On a missing entry the failure lists the whole bar with its items, which shows whether a caption
// changed or the menu belongs to another form.
bool Road::menu(const QStringList& path) {
    QAction* entry = menuEntry(path);
    if (!entry) {
        QStringList bar;
        if (session_ && session_->app())
            for (QAction* pad : app().window()->menuBar()->actions()) {
                QStringList items;
                if (pad->menu())
                    for (QAction* a : pad->menu()->actions())
                        if (!a->isSeparator())
                            items << plain(a->text());
                bar << plain(pad->text()) + QStringLiteral(" (") + items.join(QStringLiteral(", ")) + u')';
            }
        ADD_FAILURE() << "no menu entry " << path.join(QStringLiteral(" > ")).toStdString()
                      << "; the menu bar holds " << bar.join(QStringLiteral("; ")).toStdString();
        return false;
    }
    // trigger does nothing on a disabled action, so without this check the step would seem to have
    // worked.
    if (!entry->isEnabled()) {
        ADD_FAILURE() << "menu entry " << path.join(QStringLiteral(" > ")).toStdString() << " is disabled";
        return false;
    }
    entry->trigger();
    settle();
    return true;
}

// A button is found by object name, caption or tooltip, on visible toolbars only. The first match
// decides: if it is disabled the step fails, and no further toolbar is tried.
bool Road::toolbar(const QString& text) {
    for (QToolBar* bar : app().window()->findChildren<QToolBar*>()) {
        if (!bar->isVisible())
            continue;
        for (QAction* a : bar->actions()) {
            if (a->isSeparator() ||
                (a->objectName() != text && plain(a->text()) != text && a->toolTip() != text))
                continue;
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            if (!button || !button->isEnabled()) {
                ADD_FAILURE() << "toolbar button " << text.toStdString() << " is disabled";
                return false;
            }
            // The button is clicked with the mouse instead of triggering its action, so the click
            // takes the user's way through the widget.
            QTest::mouseClick(button, Qt::LeftButton);
            settle();
            return true;
        }
    }
    QStringList offered;
    for (QToolBar* bar : app().window()->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (!a->isSeparator())
                offered << bar->objectName() + (bar->isVisible() ? QString() : QStringLiteral(" (hidden)")) +
                               u':' + plain(a->text());
    ADD_FAILURE() << "no toolbar button " << text.toStdString() << "; the toolbars hold "
                  << offered.join(QStringLiteral(", ")).toStdString();
    return false;
}

// Returns whether the preview came up. The callback captures locals by reference and is meant to
// run while the click on the form's button is still in progress.
bool Road::printThroughPreview(QWidget* form, const QString& button) {
    // An earlier print is removed so that it cannot be mistaken for the new one.
    QFile::remove(printed());
    bool previewed = false;
    whenModal(QStringLiteral("ReportPreview"), [&](QWidget* preview) {
        previewed = true;
        // The printer dialog is announced before the click that opens it and checked off while the
        // preview is still open.
        dialogs.expectPrinter(QStringLiteral("Drucken"));
        click(preview, QStringLiteral("cmdPrint"));
        dialogs.verifyAllConsumed();
        click(preview, QStringLiteral("cmdClose"));
    });
    click(form, button);
    settle();
    return previewed;
}

// Arms a one-time answer and returns at once. Call it before the action that opens the window: the
// timer also fires inside the modal window's own event loop, where the calling step is stuck.
void Road::whenModal(const QString& objectName, std::function<void(QWidget*)> drive) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(5);
    // Captured by value, because the callback runs after this function has returned. Timer and
    // clock live on the heap and are released in whichever branch ends the wait.
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == objectName && modal->isVisible()) {
            // Stopped before drive is called, since drive handles events itself and the timer
            // would otherwise fire again and start a second answer. The timer is still sending its
            // signal, hence deleteLater.
            timer->stop();
            timer->deleteLater();
            delete clock;
            drive(modal);
            return;
        }
        if (clock->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            ADD_FAILURE() << "the window " << objectName.toStdString() << " did not show";
        }
    });
    timer->start();
}

// Asks the registry first, then the application, then the MDI area, and the top-level windows
// last. Among those only visible ones count, so a closed window that still exists is not returned.
QWidget* Road::form(const QString& objectName) const {
    if (QWidget* registered = ui::FormRegistry::instance().find(objectName))
        return registered;
    if (session_ && session_->app()) {
        if (QWidget* open = app().isformopen(objectName))
            return open;
        for (QMdiSubWindow* sub : app().window()->formArea()->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == objectName)
                return sub->widget();
    }
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == objectName && top->isVisible())
            return top;
    return nullptr;
}

void Road::type(QWidget* parent, const QString& box, const QString& text, bool leaveIt) {
    if (auto* edit = child<QLineEdit>(parent, box))
        type(edit, text, leaveIt);
}

void Road::type(QLineEdit* box, const QString& text, bool leaveIt) {
    // The user types into the window he sees in front: the box's window is the active one.
    if (!box->window()->isActiveWindow()) {
        QApplication::setActiveWindow(box->window());
        settle();
    }
    // The box is emptied by key strokes, as a user would do it. With an input mask the fixed
    // characters stay and the cursor may stand behind them, so it is put back to the start before
    // typing.
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    box->setCursorPosition(0);
    vtest::typeText(box, text);
    if (leaveIt)
        leave();
}

// A box with an input mask is taken to supply the dots itself: 5 January 2025 is typed as 05012025
// there and as 05.01.2025 elsewhere.
void Road::typeDate(QWidget* parent, const QString& box, const QDate& date, bool leaveIt) {
    if (auto* edit = child<QLineEdit>(parent, box))
        type(edit,
             date.toString(edit->inputMask().isEmpty() ? QStringLiteral("dd.MM.yyyy")
                                                       : QStringLiteral("ddMMyyyy")),
             leaveIt);
}

// Tab moves the focus on, which makes a line edit report that editing is finished. If nothing has
// the focus, this only settles.
void Road::leave() {
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClick(focus, Qt::Key_Tab);
    settle();
}

void Road::click(QWidget* parent, const QString& button) {
    auto* b = child<QAbstractButton>(parent, button);
    if (!b)
        return;
    // A mouse click on a disabled button would pass without effect and the test would go on, so it
    // is reported here.
    if (!b->isEnabled()) {
        ADD_FAILURE() << "button " << button.toStdString() << " is disabled";
        return;
    }
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
}

void Road::closeWindow(QWidget* form) {
    if (!form) {
        ADD_FAILURE() << "no window to close";
        return;
    }
    // A form in the MDI area is closed through its subwindow; closing the form alone would leave
    // the frame behind. Other forms are closed through their top-level window.
    QWidget* window =
        qobject_cast<QMdiSubWindow*>(form->parentWidget()) ? form->parentWidget() : form->window();
    window->close();
    settle();
}

// Deferred deletions are delivered before and after the wait. A window that closed and gave itself
// to deleteLater may therefore be gone on return, so look it up again with form instead of keeping
// its pointer.
void Road::settle(int ms) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window must be active, because Qt gives keyboard focus within the active window and both
// type and leave work through the focus.
void Road::showMainWindow() {
    app().window()->show();
    QApplication::setActiveWindow(app().window());
    (void)QTest::qWaitForWindowActive(app().window());
}

// Creates an area through the options form and switches to it. A failed assertion leaves only this
// function, with bid unchanged; the caller has to check for fatal failures itself.
void Road::addClubArea(int areaNumber, const QString& name, const QString& venr) {
    ASSERT_TRUE(menu({QStringLiteral("Datenbank"), QStringLiteral("Bereich bearbeiten")}));
    QWidget* opt = form(QStringLiteral("frmopt"));
    ASSERT_NE(opt, nullptr);
    click(opt, QStringLiteral("cmdAdd"));
    type(opt, QStringLiteral("txt_o_bid"), QString::number(areaNumber));
    type(opt, QStringLiteral("ebereich"), name);
    auto* kind = child<QComboBox>(opt, QStringLiteral("lstNutzer"));
    ASSERT_NE(kind, nullptr);
    // Setting index 0 is silent if it is already current, so activated is sent as well to make the
    // form take the choice.
    kind->setCurrentIndex(0);
    kind->activated(0);
    type(opt, QStringLiteral("eanwNr"), venr);
    // Each area gets a data directory of its own: area 7 uses Daten7.
    type(opt, QStringLiteral("txt_o_datendir"), homeFile(QStringLiteral("Daten%1").arg(areaNumber)));
    // Both messages are queued before the click on cmdSave, in the order in which they come up,
    // because the click does not return until they are answered.
    dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"),
                          ui::Answer::Yes);
    dialogs.expectMessage(QStringLiteral("Datenbank erfolgreich angelegt."),
                          QStringLiteral("Mitgliderverwaltung"));
    click(opt, QStringLiteral("cmdSave"));
    dialogs.expectMessage(QStringLiteral("Bereich %1 eingebunden.").arg(name),
                          QStringLiteral("Bereich wechseln"));
    click(opt, QStringLiteral("cmd_activate"));
    click(opt, QStringLiteral("cmdClose"));
    dialogs.verifyAllConsumed();
    // Only when the program itself reports the new club number is the area taken over as the
    // current one.
    ASSERT_EQ(app().venr, venr);
    bid = areaNumber;
}

// The login answer keeps its own copies of user and password, since it runs later from a timer.
void Road::activateArea(int areaNumber, const QString& name, const QString& user, const QString& password) {
    activate(areaNumber, name, [this, user, password](QWidget* login) {
        type(login, QStringLiteral("txtBenutzer"), user, false);
        type(login, QStringLiteral("txtKennwort"), password, false);
        click(login, QStringLiteral("cmdOK"));
    });
}

// The empty function tells activate that no login window is expected.
void Road::activateArea(int areaNumber, const QString& name) {
    activate(areaNumber, name, {});
}

void Road::activate(int areaNumber, const QString& name, const std::function<void(QWidget*)>& login) {
    ASSERT_TRUE(menu({QStringLiteral("Datenbank"), QStringLiteral("Bereich bearbeiten")}));
    QWidget* opt = form(QStringLiteral("frmopt"));
    ASSERT_NE(opt, nullptr);
    auto* grid = child<QTableView>(opt, QStringLiteral("grdUser"));
    ASSERT_NE(grid, nullptr);
    bool found = false;
    // The area number is read from the first column; the search ends at the first row that carries
    // it.
    for (int r = 0; r < grid->model()->rowCount() && !found; ++r)
        if (grid->model()->index(r, 0).data().toInt() == areaNumber) {
            grid->setCurrentIndex(grid->model()->index(r, 0));
            found = true;
        }
    ASSERT_TRUE(found) << "no area " << areaNumber;
    // Armed only when a login is due; otherwise whenModal would record a failure after ten seconds
    // without the window.
    if (login)
        whenModal(QStringLiteral("frmLogin"), login);
    dialogs.expectMessage(QStringLiteral("Bereich %1 eingebunden.").arg(name),
                          QStringLiteral("Bereich wechseln"));
    click(opt, QStringLiteral("cmd_activate"));
    click(opt, QStringLiteral("cmdClose"));
    bid = areaNumber;
}

// Reads the area's file through a separate connection, so it sees what the program has committed,
// not changes still open in a transaction.
QStringList Road::area(const QString& sql) const {
    return readers::sqlRows(areaFile(), sql);
}

// The first row as one text, with several columns joined by "|". No row gives an empty string, a
// null value the text "NULL".
QString Road::areaValue(const QString& sql) const {
    return area(sql).value(0);
}

QStringList Road::global(const QString& sql) const {
    return readers::sqlRows(globalFile(), sql);
}

} // namespace road
