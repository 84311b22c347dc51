/*
 * Turns menu definitions into Qt menus and finds their entries again later. build fills a menu bar
 * and buildPopup a free-standing menu; both rely on addEntries, which names each popup and
 * connects its items. A chosen item reaches run through a timer, and run opens a form or calls a
 * procedure. barOf finds an entry by popup name and position, and the skip and mark functions rest
 * on it, so object names and entry order must stay as built.
 */
#include "frame/menu_builder.h"

#include "app/app.h"
#include "app/bars.h"
#include "app/mainwindow.h"
#include "app/procedures.h"
#include "ui/FormRegistry.h"
#include "ui/WindowFit.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea> // completes the form registry's host pointer
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace frame::menus {

namespace {

constexpr const char* kPopupName = "popupName";
constexpr const char* kBarNumber = "barNumber";
constexpr const char* kMark = "mark";
constexpr const char* kAction = "menuAction";

// Runs the action after the menu's own event handling has finished.
void connectAction(QAction* action, const MenuAction& what) {
    action->setProperty(kAction, describe(what));
    if (what.kind == MenuAction::Kind::None)
        return;
    QObject::connect(action, &QAction::triggered, action, [action, what](bool) {
        // A mark changes only by code: undo the toggle of the click.
        if (action->isCheckable())
            action->setChecked(action->property(kMark).toBool());
        // The timer holds its own copy of the action description and has no context object, so the
        // call still comes when the QAction has been deleted in the meantime.
        QTimer::singleShot(0, [what] { run(what); });
    });
}

// The captions of a list of entries or pads with their access keys: the keys the definition gives,
// and for every other caption a letter that none of the list uses yet.
template <typename Entry>
std::vector<QString> captionsWithKeys(const std::vector<Entry>& entries, bool (*skip)(const Entry&)) {
    std::vector<QString> captions;
    QSet<QChar> used;
    // The first pass collects the keys given by the definition and the second fills the gaps. In a
    // single pass an early caption could take the letter that a later one is defined with, such as
    // the 'e' of "Beenden" at the end of its popup.
    for (const Entry& entry : entries) {
        // A skipped entry gets an empty caption, which keeps captions and entries at the same
        // index.
        captions.push_back(skip(entry) ? QString() : withAccessKey(entry.caption, entry.key));
        if (const QChar key = ui::accessKey(captions.back()); !key.isNull())
            used.insert(key);
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!skip(entries[i]) && ui::accessKey(captions[i]).isNull())
            captions[i] = ui::withFreeAccessKey(captions[i], used);
    return captions;
}

bool isSeparator(const MenuBarEntry& entry) {
    return entry.kind == MenuBarEntry::Kind::Separator;
}
bool noSkip(const Pad&) {
    return false;
}

void addEntries(QMenu* menu, const QString& popupName, const std::vector<MenuBarEntry>& entries) {
    menu->setObjectName(popupName);
    const std::vector<QString> captions = captionsWithKeys(entries, &isSeparator);
    // Counts from 1 and includes separators: in "datenbank" of mv_main, "Bereich bearbeiten..." is
    // 1, the separator 2 and "Beenden" 3.
    int number = 0;
    for (const MenuBarEntry& entry : entries) {
        const QString& caption = captions[number];
        ++number;
        QAction* action = nullptr;
        switch (entry.kind) {
        case MenuBarEntry::Kind::Separator:
            action = menu->addSeparator();
            break;
        // The submenu numbers its own entries from 1 again, while the action that opens it takes
        // its name and number from the outer popup.
        case MenuBarEntry::Kind::Submenu: {
            QMenu* sub = menu->addMenu(caption);
            addEntries(sub, entry.popupName, entry.entries);
            action = sub->menuAction();
            break;
        }
        case MenuBarEntry::Kind::Item:
            action = menu->addAction(caption);
            connectAction(action, entry.action);
            break;
        }
        action->setProperty(kPopupName, popupName);
        action->setProperty(kBarNumber, number);
    }
}

// Gives nullptr without an application object or window; barOf passes that on, so setSkip and
// setMark then answer false.
QMenuBar* mainMenuBar() {
    if (!app::hasOApp() || !app::oApp().window())
        return nullptr;
    return app::oApp().window()->menuBar();
}

} // namespace

QString withAccessKey(const QString& caption, QChar key) {
    QString text = caption;
    text.replace('&', QStringLiteral("&&"));
    if (key.isNull())
        return text;
    // An exact match wins over one in the other case: 'x' turns "Export" into "E&xport", and 'd'
    // would turn "Datenbank" into "&Datenbank". A key that does not occur leaves the caption
    // unmarked, and captionsWithKeys then looks for a free letter.
    qsizetype at = text.indexOf(key, 0, Qt::CaseSensitive);
    if (at < 0)
        at = text.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    text.insert(at, '&');
    return text;
}

void build(const MenuDef& menu, QMenuBar* bar) {
    if (!bar)
        return;
    bar->clear();
    // clear() leaves the popups the bar owns; they go too, nameless at once so that no lookup
    // finds a popup of the bar before.
    for (QMenu* old : bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Submenus hang below their popup and barOf searches at every depth, so their names are
        // cleared as well; the old menus live on until the event loop deletes them.
        for (QMenu* inner : old->findChildren<QMenu*>())
            inner->setObjectName(QString());
        old->setObjectName(QString());
        old->deleteLater();
    }
    const std::vector<QString> titles = captionsWithKeys(menu.pads, &noSkip);
    for (std::size_t i = 0; i < menu.pads.size(); ++i) {
        const Pad& pad = menu.pads[i];
        const QString& title = titles[i];
        if (pad.popupName.isEmpty()) {
            QAction* action = bar->addAction(title);
            connectAction(action, pad.action);
            continue;
        }
        QMenu* popup = bar->addMenu(title);
        addEntries(popup, pad.popupName, pad.entries);
    }
}

QMenu* buildPopup(const QString& popupName, const std::vector<MenuBarEntry>& entries, QWidget* parent) {
    auto* menu = new QMenu(parent);
    addEntries(menu, popupName, entries);
    return menu;
}

void run(const MenuAction& action) {
    switch (action.kind) {
    case MenuAction::Kind::None:
        return;
    case MenuAction::Kind::Form:
        ui::FormRegistry::instance().doform(action.target, action.args);
        return;
    case MenuAction::Kind::Procedure:
        app::Procedures::call(action.target, action.args);
        return;
    }
}

void popupShortcutMenu(const QString& name, const QPoint& globalPos, QWidget* parent) {
    const MenuDef* def = find(name);
    if (!def || !def->shortcut)
        return;
    QMenu* menu = buildPopup(def->name, def->entries, parent);
    // popup() returns at once, so the menu must outlive this function; the attribute frees it when
    // it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

QAction* barOf(QMenuBar* bar, const QString& popupName, int number) {
    if (!bar || number < 1)
        return nullptr;
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        // The first popup of that name decides: a number past its end gives nullptr and no further
        // popup is tried.
        if (menu->objectName().compare(popupName.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        const QList<QAction*> actions = menu->actions();
        return number <= actions.size() ? actions.at(number - 1) : nullptr;
    }
    return nullptr;
}

QAction* barOf(const QString& popupName, int number) {
    return barOf(mainMenuBar(), popupName, number);
}

bool setSkip(const QString& popupName, int number, bool skipped) {
    QAction* action = barOf(popupName, number);
    if (!action)
        return false;
    action->setEnabled(!skipped);
    return true;
}

bool isSkipped(const QString& popupName, int number) {
    QAction* action = barOf(popupName, number);
    // A bar that does not exist counts as not skipped, so false does not prove that it is there.
    return action && !action->isEnabled();
}

bool setMark(const QString& popupName, int number, bool marked) {
    QAction* action = barOf(popupName, number);
    if (!action)
        return false;
    // The click handler restores the check state from this property, so both must change together.
    // setChecked() does not emit triggered, so marking by code never runs the entry's action.
    action->setProperty(kMark, marked);
    action->setCheckable(true);
    action->setChecked(marked);
    return true;
}

bool isMarked(const QString& popupName, int number) {
    QAction* action = barOf(popupName, number);
    return action && action->isChecked();
}

void registerAll() {
    for (const MenuDef& def : all()) {
        if (def.shortcut)
            continue;
        // The builder keeps a pointer into the static list that all() returns, which stays in
        // place until the program ends.
        const MenuDef* menu = &def;
        app::Bars::registerMenu(def.name, [menu](QMenuBar* bar) { build(*menu, bar); });
    }
}

} // namespace frame::menus
