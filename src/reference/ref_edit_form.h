// What the two edit-form styles of the reference tables share. The form works in the session of
// the list form that opened it and edits that form's current row of the table: every change stays
// in the table's buffer until it is committed or reverted. Its fields come from the table's
// definition; a check on leaving a field keeps the focus in the field until it passes, and a
// button clicked meanwhile does nothing (the buttons take no focus, so the field is left only by
// the user's own move).
#pragma once

#include "forms/daten_pos_check.h"
#include "forms/fenster_verwalten.h"
#include "reference/ref_table_def.h"

#include <QDialog>
#include <QPointer>

#include <map>

namespace reference {

class RefListForm;

class RefEditForm : public QDialog, public forms::DatenPosForm {
    Q_OBJECT
public:
    ~RefEditForm() override;

    // The form of the table's style on the list form's current row; nullptr (it refuses to open)
    // without a key value and a list form.
    static RefEditForm* create(const RefTableDef& def, const QVariantList& args);

    engine::DataSession& dataSession() override;
    QWidget* formWidget() override { return this; }
    // Rows of the table are written only with their keys, and a used key stays as it is.
    bool mayCommit(engine::Cursor& c) override;

    const RefTableDef& def() const { return def_; }
    engine::Cursor* cursor() const;
    RefListForm* listForm() const;
    QWidget* control(const QString& field) const;

    // The table stands on a row (an empty table has none: its checks have nothing to check).
    bool onRow() const;
    // Row values for the table's hooks.
    engine::Value value(const QString& field) const;
    void set(const QString& field, const engine::Value& v);

    forms::DatenPosCheck daten{*this};
    forms::FensterVerwalten _fenster;
    bool statusaddnew = false;
    // What a table's hooks keep while the form is open (the bank form's snapshot of the codes).
    QVariant hookState;

public slots:
    // The controls show the current row again.
    void refresh();

protected:
    RefEditForm(const RefTableDef& def, RefListForm* list);

    // The form's buttons first write what was typed into the row and run the check of the field
    // that has the focus; false: the click does nothing more.
    bool beforeButton();
    // Appends a blank row with the table's start values and proposed key; the focus goes to the
    // table's first field of a new row.
    bool appendNewRow();
    // Whether a referring row blocks deleting the current row (after an error box: true).
    bool deleteBlocked();
    // Marks the current row deleted and commits as the table says; false (the row as it was,
    // after the message) when the commit fails.
    bool deleteCurrentRow();
    // Closes the form (no check); the list form gets the focus back.
    void release();
    void activateList();
    // The list form is redisplayed.
    void refreshList();

    void showMessage(const CheckResult& r);
    // The changed-data question of the form's close: the table and the further tables the table
    // names for it.
    bool closeQuestion();
    // The form is about to close: the table's hook runs once.
    void closing();

    void reject() override; // Escape: as the close box, where there is one

    bool releasing_ = false; // closing after the checks (or without any)

private:
    struct Control {
        EditField field;
        QWidget* widget = nullptr;
    };
    void build();
    void showValue(const Control& c);
    // The control's value as the row would hold it; nullopt when it shows the row unchanged.
    std::optional<engine::Value> typedValue(const Control& c) const;
    bool writeControl(const Control& c);
    void writeAll();
    // The check of the field when it is left: true when it passes (or has none).
    bool leaveCheck(const Control& c);
    const Control* controlOf(const QObject* widget) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    const RefTableDef& def_;
    QPointer<RefListForm> list_;
    std::vector<Control> controls_;
    bool refreshing_ = false;
    bool refocusing_ = false;
    bool closed_ = false;
};

} // namespace reference
