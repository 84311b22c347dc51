// The program's menus as data: eleven menu bars and one shortcut menu. A menu bar is an ordered list
// of pads; a pad has a caption with its access key and either opens a popup or runs an action
// itself. A popup (named, at most 10 characters) is an ordered list of bars numbered from 1: items,
// separator lines (which take a number too) and items that open a further popup. Every action
// opens a form by name, runs a procedure by name, or calls a dispatcher with a code.
#pragma once

#include <QChar>
#include <QString>
#include <QVariantList>

#include <vector>

namespace frame::menus {

struct MenuAction {
    enum class Kind { None, Form, Procedure };
    Kind kind = Kind::None;
    QString target; // form name, or procedure / dispatcher name
    QVariantList args;

    static MenuAction none() { return {}; }
    static MenuAction form(const QString& name, const QVariantList& args = {}) {
        return {Kind::Form, name, args};
    }
    // Procedures and dispatchers are both run by name.
    static MenuAction call(const QString& name, const QVariantList& args = {}) {
        return {Kind::Procedure, name, args};
    }
    bool operator==(const MenuAction&) const = default;
};

struct Popup;

struct MenuBarEntry {
    enum class Kind { Item, Separator, Submenu };
    Kind kind = Kind::Item;
    QString caption;
    QChar key;                         // access key of the caption; null when none
    MenuAction action;                 // items only
    std::vector<MenuBarEntry> entries; // bars of the sub-popup
    QString popupName;                 // name of the sub-popup

    static MenuBarEntry item(const QString& caption, MenuAction action, QChar key = QChar()) {
        MenuBarEntry e;
        e.caption = caption;
        e.key = key;
        e.action = std::move(action);
        return e;
    }
    static MenuBarEntry separator() {
        MenuBarEntry e;
        e.kind = Kind::Separator;
        return e;
    }
    static MenuBarEntry submenu(const QString& caption, const QString& popupName,
                                std::vector<MenuBarEntry> entries, QChar key = QChar()) {
        MenuBarEntry e;
        e.kind = Kind::Submenu;
        e.caption = caption;
        e.key = key;
        e.popupName = popupName;
        e.entries = std::move(entries);
        return e;
    }
};

struct Pad {
    QString caption;
    QChar key;                         // Alt + this letter
    QString popupName;                 // empty: the pad has no popup
    std::vector<MenuBarEntry> entries; // its popup's bars
    MenuAction action;                 // runs when a pad without popup is chosen
};

struct MenuDef {
    QString name;
    bool shortcut = false; // a shortcut menu: one popup (named like the menu) in `entries`
    std::vector<Pad> pads;
    std::vector<MenuBarEntry> entries;
};

// A readable form of an action: "form frm_import (V)", "menu_allgem (4)", "" for none.
QString describe(const MenuAction& action);

// All twelve definitions, in the order of their roles.
const std::vector<MenuDef>& all();
// The definition of that name (ignoring case); nullptr when none.
const MenuDef* find(const QString& name);

} // namespace frame::menus
