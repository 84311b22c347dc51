// Builds the menu definitions onto the main window's menu bar and addresses their bars from code.
//
// A pad becomes a QMenu titled with its caption (the access key marked with '&'; a pad or entry
// whose definition gives no key gets a letter of its caption that no other of its bar or popup
// uses, so every entry can be chosen by keyboard); a pad without a
// popup becomes a plain action of the menu bar. Every popup is a QMenu whose object name is the
// popup's name; bar n of a popup is its n-th action (separators count). Each item action carries
// the properties "popupName", "barNumber" and "menuAction" (the action described). Choosing an item runs its
// action once control is back in the event loop, so an action may rebuild the very menu bar it came from.
#pragma once

#include "frame/menu_defs.h"

#include <QPoint>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace frame::menus {

// The caption with '&' before its access key (the first occurrence of the key, else the first
// occurrence ignoring case; any '&' of the caption itself doubled).
QString withAccessKey(const QString& caption, QChar key);

// Clears `bar` and builds the definition onto it.
void build(const MenuDef& menu, QMenuBar* bar);
// Builds a shortcut menu (or any popup list) as a new QMenu named `popupName`.
QMenu* buildPopup(const QString& popupName, const std::vector<MenuBarEntry>& entries, QWidget* parent);

// Runs an action now: opens the form through the form registry or calls the procedure.
void run(const MenuAction& action);

// Opens the shortcut menu of that name at a screen position and runs the chosen entry; the menu bar
// stays as it is. Nothing happens for a name that is not a shortcut menu.
void popupShortcutMenu(const QString& name, const QPoint& globalPos, QWidget* parent = nullptr);

// Bar `number` of the popup named `popupName` on the menu bar (nullptr when there is none).
QAction* barOf(QMenuBar* bar, const QString& popupName, int number);
// The same on the main window's menu bar.
QAction* barOf(const QString& popupName, int number);

// Skip state (disabled) and check mark of a bar; the setters answer whether the bar exists.
bool setSkip(const QString& popupName, int number, bool skipped);
bool isSkipped(const QString& popupName, int number);
bool setMark(const QString& popupName, int number, bool marked);
bool isMarked(const QString& popupName, int number);

// Registers a menu-bar builder for every menu bar definition.
void registerAll();

} // namespace frame::menus
