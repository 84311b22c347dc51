// The application object: creation and release, forms, toolbars, INI access, status bar, event loop.
#include "app/app.h"

#include "app/bars.h"
#include "app/constants.h"
#include "app/mainwindow.h"
#include "app/presence.h"
#include "platform/IniFile.h"
#include "platform/PathLookup.h"
#include "platform/VersionInfo.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"
#include "ui/Status.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

namespace app {

namespace {

// Not owned. The constructor does not set it; only setOApp() does, and the destructor clears it if
// it still points to the object being destroyed.
App* current = nullptr;

QString withSlash(QString path) {
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

// The window that stands for a form on the main window: its sub-window, else the form itself.
QWidget* frameOf(QWidget* form) {
    // A form without a parent gives a null cast result and is its own frame.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        return sub;
    return form;
}

// Takes a form away without asking it: no close event is sent. It is untracked first, so the
// registry no longer lists a form that is only waiting for deletion. deleteLater() lets a form's
// own slot trigger this, since the widget lives on until control is back in the event loop.
void release(QWidget* form) {
    ui::FormRegistry::instance().untrack(form);
    QWidget* window = frameOf(form);
    window->hide();
    window->deleteLater();
}

} // namespace

// State put aside for later: the locale to restore and whether do_() is inside the event loop. The
// locale starts as the default at construction, so reset() is harmless even if set() never ran.
struct App::Saved {
    QLocale locale;
    bool running = false;
};

// ok_ is set as the last step. If the databases do not open, the constructor returns early with no
// window, no program locks and ok_ untouched, and the destructor has to cope with that state.
App::App(const platform::AppPaths& paths)
    : paths_(paths), session_(std::make_unique<engine::DataSession>(db_)), saved_(std::make_unique<Saved>()) {
    cprogdir = withSlash(paths_.workingFolder());
    akt_tblglb = paths_.tblglb();
    akt_tblsys = paths_.tblsys();
    akt_report_dir = paths_.reports();

    const QString global = platform::paths::locate(akt_tblglb, QStringLiteral("tblglb.db"));
    const QString system = platform::paths::locate(akt_tblsys, QStringLiteral("tblsys.db"));
    const engine::Status opened = db_.open(global, system);
    if (!opened) {
        ui::showErrorBox(opened.error(), QStringLiteral("app.init"));
        return;
    }
    // The program is present in the installation (a restore of its global and system tables waits
    // for it), and leases of those tables hold across its programs; a presence file that cannot be
    // opened leaves them to this program.
    if (installationPresence_.open(installationPresenceFile(akt_tblsys)))
        (void)installationPresence_.enter();
    presenceLocks_ = std::make_unique<PresenceLocks>(areaPresence_, installationPresence_);
    // The registry gets a plain pointer to an object this App owns, so the destructor must take it
    // out again.
    engine::LeaseRegistry::instance().setProgramLocks(presenceLocks_.get());
    // A statement that waits for another program's lock shows the wait cursor until the program
    // is back in its event loop.
    db_.setBusyObserver([] {
        // Override cursors stack in Qt, so each call pushes one and schedules exactly one restore.
        // The zero timer fires only once the event loop runs again, which keeps the wait cursor up
        // for the whole blocked operation.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QTimer::singleShot(0, [] { QApplication::restoreOverrideCursor(); });
    });
    createscreen();
    set();
    _dobackup = 1;
    ok_ = true;
}

// The order follows the dependencies: forms go before the window that hosts them, and the session
// goes before the database it was built on.
App::~App() {
    closedb();
    closeallforms();
    restorescreen();
    reset();
    session_.reset();
    db_.close();
    // Compared first, so that locks another App has registered since stay in place.
    if (engine::LeaseRegistry::instance().programLocks() == presenceLocks_.get())
        engine::LeaseRegistry::instance().setProgramLocks(nullptr);
    if (current == this)
        current = nullptr;
}

// Null before createscreen() and after restorescreen(), hence the checks on window_ in many
// methods.
MainWindow* App::window() const {
    return window_.get();
}

QStringList& App::_aopenwindows() {
    return ui::FormRegistry::instance().openWindows();
}

// ---- main window ----------------------------------------------------------------------------

void App::createscreen() {
    // The program's own icon for every window that brings none of its own.
    if (const auto icon = platform::paths::resolve(paths_.graphics(), QStringLiteral("vareno.png"),
                                                   platform::paths::EntryKind::File))
        QApplication::setWindowIcon(QIcon(*icon));
    window_ = std::make_unique<MainWindow>();
    // Set before any form is opened, so that forms find the area they are placed in.
    ui::FormRegistry::instance().setHost(window_->formArea());
    loadMenu(QStringLiteral("mv_main"));
    window_->setWindowTitle(QStringLiteral("..."));
    if (const auto icon = platform::paths::resolve(cprogdir, QStringLiteral("graphics/misc28.ico"),
                                                   platform::paths::EntryKind::File))
        window_->setWindowIcon(QIcon(*icon));
    window_->formArea()->setBackground(QColor(128, 128, 128));
    window_->resize(1024, 768);
    window_->showMaximized();
    ui::Status::attach(window_.get());
    ui::Status::setDate(QDate::currentDate());
    createtoolbar();
    // Lets the new window appear now, before the event loop has started.
    QCoreApplication::processEvents();
}

// Status bar and form registry are detached before the window is destroyed, so neither keeps a
// pointer into it. A second call finds no window and does nothing.
void App::restorescreen() {
    if (!window_)
        return;
    ui::Status::clearWait();
    ui::Status::attach(nullptr);
    ui::FormRegistry::instance().setHost(nullptr);
    window_->setEnding(true);
    window_.reset();
}

void App::createtoolbar() {
    // The main toolbar starts under the member name oTlb, disabled; its own start loads mv_menu.
    QToolBar* bar = Bars::createToolbar(window_.get(), QStringLiteral("tlb_mv"), QStringLiteral("oTlb"));
    loadMenu(QStringLiteral("mv_menu"));
    // add_toolbar() finds the bar to replace through this name, so it must match the one the bar
    // was created with.
    c_akt_toolbar = QStringLiteral("oTlb");
    window_->addToolBar(Qt::TopToolBarArea, bar);
    bar->show();
    bar->setEnabled(false);
}

// Dates in the system's short form from the regional settings; put back at the end.
void App::set() {
    // QLocale() yields the current default, so it has to be saved before the next line replaces
    // it.
    saved_->locale = QLocale();
    QLocale::setDefault(QLocale::system());
}

void App::reset() {
    QLocale::setDefault(saved_->locale);
}

// An open area shows its number padded to ten places, so 42 is preceded by eight spaces, then the
// name and the database path. The number and path come from aktbereich and aktdb, which must be
// set before the call.
void App::setscreencaption(const QString& bereich, bool open) {
    QString caption = APPTITLE + QStringLiteral(" (") + m_get_version() + QStringLiteral(") - Bereich: ");
    if (open)
        caption += QString::number(aktbereich).rightJustified(10, ' ') + QStringLiteral(" - ") +
                   bereich.trimmed() + QStringLiteral(" / ") + QDir::toNativeSeparators(aktdb);
    else
        caption += bereich.trimmed();
    if (window_)
        window_->setWindowTitle(caption);
}

// Appends to whatever the title holds, so repeated calls add up until setscreencaption() writes it
// afresh.
void App::refreshscreencaption(const QString& text) {
    if (window_)
        window_->setWindowTitle(window_->windowTitle() + QStringLiteral(" - ") + text);
}

QString App::m_get_version() const {
    return platform::VersionInfo::current().value(u"ProductVersion");
}

// ---- forms ----------------------------------------------------------------------------------

void App::startup(int intro) {
    if (intro == 1)
        ShowAbout();
}

QWidget* App::doform(const QString& name, const QVariantList& args) {
    return ui::FormRegistry::instance().doform(name, args);
}

std::optional<QVariant> App::doformreturnvalue(const QString& name, const QVariantList& args) {
    return ui::FormRegistry::instance().doformreturnvalue(name, args);
}

QWidget* App::isformopen(const QString& name) const {
    return ui::FormRegistry::instance().find(name);
}

bool App::closeform(const QString& name) {
    QWidget* form = isformopen(name);
    if (!form)
        return false;
    release(form);
    return true;
}

// Forms get no chance to object here; closeallformsChecked() is the variant that asks.
void App::closeallforms() {
    for (QWidget* form : ui::FormRegistry::instance().openForms())
        release(form);
}

bool App::closeallformsChecked() {
    for (QWidget* form : ui::FormRegistry::instance().openForms()) {
        // close() may delete the form, and the guard then turns null. A form that was merely
        // hidden is still there and is released below.
        QPointer<QWidget> guard(form);
        // One refusal stops the loop, but the forms closed before it stay closed.
        if (!frameOf(form)->close())
            return false;
        if (guard)
            release(guard);
    }
    return true;
}

// True means that nothing stands in the way: every open form is either `besides` or one of the
// allowed names, compared trimmed and in upper case. With no open forms it is true as well.
bool App::formsopen(const QObject* besides) const {
    static const QStringList allowed{QStringLiteral("FRM_START"), QStringLiteral("FRMOPT"),
                                     QStringLiteral("A1_FORM")};
    for (QWidget* form : ui::FormRegistry::instance().openForms())
        if (form != besides && !allowed.contains(form->objectName().trimmed().toUpper()))
            return false;
    return true;
}

// ---- toolbars and menu bars -----------------------------------------------------------------

QToolBar* App::m_is_toolbar_loaded(const QString& name) const {
    if (!window_ || name.trimmed().isEmpty())
        return nullptr;
    // Only direct children of the window count, and case is ignored, so "TLB_VE" finds tlb_ve.
    for (QToolBar* bar : window_->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (bar->objectName().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return bar;
    return nullptr;
}

void App::loadMenu(const QString& name) {
    Bars::loadMenu(window_.get(), name);
}

void App::add_toolbar(const QString& name) {
    // Asking for the current toolbar again changes nothing, and the menu is not reloaded either.
    if (!window_ || c_akt_toolbar.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
        return;
    // The current mode toolbar goes; so does a stale member of the new name.
    if (QToolBar* old = m_is_toolbar_loaded(c_akt_toolbar)) {
        old->hide();
        delete old;
    }
    // Cleared because the bar it named is gone, and m_remove_toolbar() does not touch this field.
    c_akt_toolbar.clear();
    m_remove_toolbar(name);
    const QString member = name.trimmed();
    QToolBar* bar = Bars::createToolbar(window_.get(), member, member);
    c_akt_toolbar = member;
    window_->addToolBar(Qt::TopToolBarArea, bar);
    bar->setEnabled(true);
    bar->show();
    static const std::map<QString, QString> menuOf{{QStringLiteral("tlb_tbl"), QStringLiteral("mv_tbl")},
                                                   {QStringLiteral("tlb_mitgl"), QStringLiteral("mv_mitgl")},
                                                   {QStringLiteral("tlb_ve"), QStringLiteral("mv_ve")},
                                                   {QStringLiteral("tlb_fibu"), QStringLiteral("mv_fibu")}};
    // The keys are lower case, so the name is lowered for the lookup: "TLB_Fibu" loads mv_fibu. A
    // toolbar without an entry gets the general menu.
    const auto it = menuOf.find(member.toLower());
    loadMenu(it != menuOf.end() ? it->second : QStringLiteral("mv_menu"));
}

// Unlike add_toolbar(), this leaves the previous bar and the menu alone and only makes the new
// name the current one.
void App::m_add_toolbar(const QString& name) {
    if (!window_)
        return;
    const QString member = name.trimmed();
    Bars::createToolbar(window_.get(), member, member);
    c_akt_toolbar = member;
}

bool App::m_remove_toolbar(const QString& name) {
    if (!window_)
        return true;
    // An empty name means all toolbars of the window.
    if (name.trimmed().isEmpty()) {
        for (QToolBar* bar : window_->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
            delete bar;
        return true;
    }
    // An unknown name gives a null pointer, which delete ignores, so removing a missing bar also
    // counts as success.
    delete m_is_toolbar_loaded(name);
    return true;
}

// Enables or disables the second entry of the "Einstellungen" menu according to ilogin. The entry
// is found by position, not by text, so inserting another one ahead of it would shift the effect.
void App::skipmenu() {
    if (!window_)
        return;
    for (QAction* pad : window_->menuBar()->actions()) {
        QMenu* menu = pad->menu();
        // The ampersand marks the keyboard shortcut in the title and has to go before comparing.
        if (!menu || QString(pad->text()).remove('&').trimmed() != QLatin1String("Einstellungen"))
            continue;
        int entry = 0;
        for (QAction* action : menu->actions()) {
            // Separators are actions too, but they do not count towards the position.
            if (action->isSeparator())
                continue;
            if (++entry == 2) {
                action->setEnabled(ilogin);
                return;
            }
        }
        return;
    }
}

// ---- INI files ------------------------------------------------------------------------------

std::optional<QString> App::readini(const QString& section, const QString& key, const QString& file) const {
    // A missing argument or file gives nullopt, which a caller can tell apart from an empty text.
    if (section.isEmpty() || key.isEmpty() || file.isEmpty())
        return std::nullopt;
    const platform::IniFile ini(file);
    if (!ini.exists())
        return std::nullopt;
    return ini.read(section, key);
}

bool App::writeini(const QString& section, const QString& key, const QString& value,
                   const QString& file) const {
    // An empty value is refused as well, so a key cannot be blanked through this method.
    if (section.isEmpty() || key.isEmpty() || value.isEmpty() || file.isEmpty())
        return false;
    platform::IniFile ini(file);
    return ini.write(section, key, value);
}

// ---- status bar -----------------------------------------------------------------------------

void App::screen_statusbar_send_message(const QString& text) {
    ui::Status::message(text);
}

void App::screen_sb_send_msg(const QString& text) {
    ui::Status::message(text);
}

void App::screen_pb_visible(bool visible) {
    ui::Status::setProgressVisible(visible);
}

void App::screen_pb_min_max_value(int minimum, int maximum) {
    ui::Status::setProgressRange(minimum, maximum);
}

void App::screen_pb_value(int value) {
    ui::Status::setProgressValue(value);
}

// ---- event loop -----------------------------------------------------------------------------

int App::do_() {
    // If endRun() came before the loop started, the loop must not be entered: an exit request made
    // before exec() has no effect, and the program would keep running.
    if (ended_)
        return 0;
    saved_->running = true;
    const int code = QApplication::exec();
    saved_->running = false;
    return code;
}

bool App::running() const {
    return saved_->running;
}

// Works before and during the event loop. ended_ makes a later do_() return at once, while a loop
// already running is told to exit with code 0, which do_() passes on.
void App::endRun() {
    ended_ = true;
    if (window_)
        window_->setEnding(true);
    closedb();
    if (saved_->running)
        QCoreApplication::exit(0);
}

// ---- the one instance -----------------------------------------------------------------------

App& oApp() {
    // The assertion vanishes in builds without debug checks, so code that may run without an App
    // should ask hasOApp() first.
    Q_ASSERT(current);
    return *current;
}

bool hasOApp() {
    return current != nullptr;
}

// Returns the previous instance so that a caller can put it back later. Ownership does not change,
// and null is allowed.
App* setOApp(App* app) {
    App* before = current;
    current = app;
    return before;
}

} // namespace app
