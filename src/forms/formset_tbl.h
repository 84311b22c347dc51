// The list form sets: a list of a table's rows (formset_tbl: a two-column list; formset_tbl_tree:
// a tree, optionally under one or two levels of grouping rows) beside the edit page `frm_edit`
// for the chosen row. The save check of the edit page guards every change of row and the close.
//
// A derived form set opens its tables in session(), sets the properties, puts its controls on
// frm_edit->body() and calls Init(); show() then shows the list form (the edit page appears when
// a row is chosen). The list form's close button ends the form set.
#pragma once

#include "engine/Value.h"
#include "forms/controls.h"
#include "forms/mv_edit_form.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace engine {
class Cursor;
class Database;
class DataSession;
} // namespace engine

namespace forms {

class FrmEdit;

// The list form `frm_list`; a tree search on it raises the form set's node click.
class FrmList : public QWidget, public TreeNodeClick {
    Q_OBJECT
public:
    FrmList() = default;
    std::function<void(QTreeWidgetItem*)> nodeClick;
    void NodeClick(QTreeWidgetItem* node) override {
        if (nodeClick)
            nodeClick(node);
    }
};

class FormsetBase : public QObject, public FormSetContext {
    Q_OBJECT
public:
    ~FormsetBase() override;

    engine::DataSession& session() const { return *session_; }
    engine::Cursor* mainCursor() const;

    QString _feld_spalte2;                       // label field
    QString _feld_spalte3 = QStringLiteral("X"); // extra field; "X": none

    FrmList* frm_list;     // the list form
    QPushButton* Command1; // its close button
    FrmEdit* frm_edit;     // the edit page

    // Lays the forms out and initialises the edit page (its field list for the report dialog).
    virtual void Init();
    void Refresh() override;
    // Shows the list form.
    void show();
    // The duplicate-key handler: "Index bereits vorhanden.", the detail table's changes go, the
    // row with the key _index_value is shown with "Vorhandener Datensatz wird angezeigt.".
    virtual bool _doppelter_key();
    // The close button: the edit page's save check, then the form set goes (false: it stays).
    virtual bool closeSet();
    // Ends the form set without asking.
    void release();

protected:
    // A private data session of its own, or the session given (the default one of a caller).
    FormsetBase(engine::Database& db, QObject* parent);
    FormsetBase(engine::DataSession& session, QObject* parent);
    // Searches the detail table for the key text (a number field compared as a number) and, when
    // found, shows the edit page on that row.
    bool showRow(const QString& keyText);
    // The text of a key or number for lists and node keys: digits without blanks, text trimmed.
    static QString keyText(const engine::Value& v);
    void place(QWidget* form);
    // The list form's width beside the list or tree it holds.
    void layoutForms(QWidget* list, int margin);
    virtual QString alias() const { return _main_alias; }
    virtual bool searchSelected() const { return false; }

private:
    void build();
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::unique_ptr<engine::DataSession> own_;
    engine::DataSession* session_;
    bool releasing_ = false;
};

// The form set with a two-column list box `List1` (key, label).
class FormsetTbl : public FormsetBase {
    Q_OBJECT
public:
    explicit FormsetTbl(engine::Database& db, QObject* parent = nullptr);
    explicit FormsetTbl(engine::DataSession& session, QObject* parent = nullptr);

    QTreeWidget* List1;

    void Init() override;
    void _liste_refresh() override;
    // A click on a list entry.
    void listClick(QTreeWidgetItem* entry);

protected:
    bool searchSelected() const override { return true; }

private:
    void buildList();
};

} // namespace forms
