/*
 * Two maps lead from a normalised name to a builder, which then fills a cleared menu bar or a new
 * toolbar. A builder must be registered before the bar is loaded or created, because registering
 * one later leaves existing bars as they are. The name of the loaded menu is kept on the window
 * itself, not in shared state.
 */
#include "app/bars.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

#include <map>

namespace app {

namespace {

constexpr const char* kLoadedMenu = "loadedMenu";

// Built on first call, so builders can register even during static initialisation.
std::map<QString, Bars::MenuBuilder>& menus() {
    static std::map<QString, Bars::MenuBuilder> m;
    return m;
}

std::map<QString, Bars::ToolbarBuilder>& toolbars() {
    static std::map<QString, Bars::ToolbarBuilder> m;
    return m;
}

// Every store and lookup must go through this: " MV_Menu " and "mv_menu" both give "mv_menu".
QString key(const QString& name) {
    return name.trimmed().toLower();
}

} // namespace

void Bars::registerMenu(const QString& name, MenuBuilder builder) {
    menus()[key(name)] = std::move(builder);
}

void Bars::registerToolbar(const QString& className, ToolbarBuilder builder) {
    toolbars()[key(className)] = std::move(builder);
}

bool Bars::hasMenu(const QString& name) {
    return menus().count(key(name)) > 0;
}

bool Bars::hasToolbar(const QString& className) {
    return toolbars().count(key(className)) > 0;
}

void Bars::loadMenu(QMainWindow* window, const QString& name) {
    if (!window)
        return;
    QMenuBar* bar = window->menuBar();
    bar->clear();
    bar->setObjectName(key(name));
    window->setProperty(kLoadedMenu, key(name));
    const auto it = menus().find(key(name));
    // A registered but empty builder is skipped, as calling it would throw.
    if (it != menus().end() && it->second)
        it->second(bar);
}

QString Bars::loadedMenu(const QMainWindow* window) {
    return window ? window->property(kLoadedMenu).toString() : QString();
}

QToolBar* Bars::createToolbar(QMainWindow* window, const QString& className, const QString& memberName) {
    // The window, when given, owns the toolbar and deletes it.
    auto* bar = new QToolBar(window);
    bar->setObjectName(memberName);
    bar->setWindowTitle(className);
    bar->setProperty("toolbarClass", key(className));
    bar->hide();
    const auto it = toolbars().find(key(className));
    if (it != toolbars().end() && it->second)
        it->second(bar);
    return bar;
}

} // namespace app
