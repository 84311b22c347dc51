// Menu bars and toolbars by name. The menu bars (mv_menu, mv_main, mv_mitgl, ...) and the toolbar
// classes (tlb_mv, tlb_tbl, ...) register a builder under their name; the application object loads
// them by that name. A name without a builder gives an empty menu bar or toolbar that carries the
// name, so switching modes works before every bar has its entries.
#pragma once

#include <QString>

#include <functional>

class QMainWindow;
class QMenuBar;
class QToolBar;

namespace app {

class Bars {
public:
    // Fills a freshly cleared menu bar with its pads, popups and entries.
    using MenuBuilder = std::function<void(QMenuBar* bar)>;
    // Fills a new toolbar with its buttons.
    using ToolbarBuilder = std::function<void(QToolBar* bar)>;

    // Registers (or replaces) the builder of a menu bar / toolbar class; names compare ignoring case.
    static void registerMenu(const QString& name, MenuBuilder builder);
    static void registerToolbar(const QString& className, ToolbarBuilder builder);
    static bool hasMenu(const QString& name);
    static bool hasToolbar(const QString& className);

    // Defines the main window's menu bar afresh as the named one (every entry enabled). The menu
    // bar's object name is the menu's name in lower case.
    static void loadMenu(QMainWindow* window, const QString& name);
    // Name of the menu bar loaded last on the window ("" when none).
    static QString loadedMenu(const QMainWindow* window);

    // A new toolbar of the named class, object name `memberName`, property "toolbarClass" = the
    // class name; not yet docked or shown.
    static QToolBar* createToolbar(QMainWindow* window, const QString& className, const QString& memberName);
};

} // namespace app
