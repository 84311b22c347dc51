// The list form of a reference table: the whole table in a grid under a bar of six buttons, in a
// data session of its own. Opened from the table box it stands beside the box (and is entered in
// `oTblForms`); opened without a caller it is maximised. "Bearbeiten" opens the table's edit form
// on the current row, or brings the open one to the front.
#pragma once

#include "forms/form_mit_navigation.h"
#include "reference/ref_grid.h"
#include "reference/ref_table_def.h"

#include <QPointer>

class QPushButton;

namespace reference {

class RefListForm : public forms::FormMitNavigation {
    Q_OBJECT
public:
    // Opens the table's tables; nullptr (after the error box) when one cannot be opened.
    static RefListForm* create(const RefTableDef& def, QWidget* caller);
    ~RefListForm() override;

    const RefTableDef& def() const { return def_; }
    engine::Cursor* mainCursor() const;
    // Rows of the table are written only with their keys, and a used key stays as it is.
    bool mayCommit(engine::Cursor& c) override;
    RefGrid* grid() const { return grid_; }
    QPushButton* button(int number) const; // 1..6

    // The six buttons: 1 first, 2 previous, 3 next, 4 last, 5 close, 6 "Bearbeiten".
    void buttonClicked(int number);

    // The question before the box closes or re-targets this form: for each table with pending
    // changes "Änderung speichern?"; true when they were saved or discarded (or there were none),
    // false after Cancel or a failed write (everything stays as it was).
    bool settleForBox();
    // Closes the form without a question (the box has asked), with its edit form.
    void releaseFromBox();

    // The group or federation chosen in the box that the list shows (tables with a box filter).
    QVariant cfilter;
    // The box hands the list the box again: it reads the choice and shows that group's rows, the
    // first of them current. Also puts the list's filter back in force.
    bool applyBoxFilter(QWidget* box);
    bool applyBoxFilter() { return applyBoxFilter(_oformcalled); }

    // The edit form opened from here (it works in this form's session and closes with it).
    void setEditForm(QWidget* form) { editForm_ = form; }

public slots:
    void refresh() override;

protected:
    void Activate() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RefListForm(const RefTableDef& def, QWidget* caller, engine::Database& db);
    bool openTables();
    void build();
    void place();
    void headerClicked(int section);
    void openEditForm();
    void closeFrame();
    void forgetEverywhere();
    // Each checked table stands on a row that holds its changes, when it has any, so that the
    // question about the current row covers changes made in another row.
    void standOnPendingRows();

    const RefTableDef& def_;
    RefGrid* grid_ = nullptr;
    RefGridModel* model_ = nullptr;
    QWidget* bar_ = nullptr;
    QPointer<QWidget> editForm_;
    bool releasing_ = false;
    bool placedOnce_ = false;
};

} // namespace reference
