// `form_edit_no_nav`: the base of the small edit forms of single lookup tables that the table
// explorer `frmtblview` opens beside its tree. The form shows one row (the explorer decides which)
// and keeps the explorer's tree in step when a row is added, changed or deleted; it checks typed
// keys, proposes the next number and prints the table's short list.
//
// Explorer node keys end with "_": "S" + table number (a table), "D" + table node key without
// "_" + row key (a row), "U" + parent row key without "_" + "#" + row key (a row below a row of
// another table), "V" + circle node key without "_" + "X" + club number (a club below its circle).
#pragma once

#include "engine/Value.h"
#include "forms/edit_no_nav_host.h"

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace forms {

class FormEditNoNav : public EditNoNavHost {
    Q_OBJECT
public:
    // Works in `session` (the explorer's), so both see the same tables and current rows.
    explicit FormEditNoNav(engine::DataSession& session, QWidget* parent = nullptr);
    explicit FormEditNoNav(engine::Database& db, QWidget* parent = nullptr);

    QString _primary_key;
    QString _primary_key_typ = QStringLiteral("A"); // "N": a number whose next value is proposed
    QString _primary_txt_control;                   // control whose value is the node's text
    int _count_checkalias = 1;
    bool _do_fill_listfield = false;
    QString _nodekey = QStringLiteral("0");
    QPointer<QWidget> _omainform; // the explorer, when it was open as the form started
    std::vector<engine::Value> _aindexvalues;

    // Node key, aliases as "<a><b>…", and the key of the row to show (none: the whole table).
    // False (after the error box) when the table cannot be opened.
    bool Init(const QString& nodeKey, const QString& aliasList,
              const std::optional<engine::Value>& rowKey = std::nullopt);

    bool checkdata() override;
    bool checkrecord() override { return true; }
    void Refresh() override;
    // Selects the main table and shows the form's node in the explorer's tree.
    virtual void Activate();

    // The check of a typed key while a new row is entered (false keeps the user in the box).
    bool _doppelter_key(const engine::Value& value);
    bool _fill_indexvalues();
    // The next number: the largest key of the table, its rows marked deleted included, plus 1.
    void _get_next_key_value(const QString& control) override;
    // True when a row of `child` still uses the key value (key type "N": as a number, else as the
    // trimmed text). The argument list must hold exactly five values (master table, child table,
    // key field, key value, key type); otherwise "Zu wenig Parameter übergeben.".
    bool _key_used(const QVariantList& args);
    bool _key_used(const QString& master, const QString& child, const QString& keyField,
                   const engine::Value& keyValue, const QString& keyType);
    void _add_node();
    void _edit_node();
    void _delete_node() override;
    // Builds the short list of `table` into `tab_kurz` and hands the report tab_kurz to oPRN.
    bool _print_kurzliste(const QString& table);

    // The explorer's tree (nullptr without the explorer).
    QTreeWidget* explorerTree() const;

protected:
    // Hook: fills the form's drop-down lists when _do_fill_listfield is set.
    virtual void _fill_listcontroll() {}
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void build();
    // The key and node text of the row the save check writes, taken before the write: a new row
    // that the table's restriction does not hold leaves the table's rows when it is written.
    struct SavedRow {
        bool taken = false;
        QString key;
        QString text;
    };
    SavedRow saved_;
    engine::Cursor* mainCursor() const;
    QString rowKeyText() const; // the current row's key: a number as digits, a text trimmed
    QString controlValue(const QString& name) const;
    bool keyIsNumber() const;
};

} // namespace forms
