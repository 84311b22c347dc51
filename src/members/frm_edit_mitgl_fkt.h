// The member's office list `frm_edit_mitgl_fkt`: a modal form_edit over a set of open tables of
// its own, showing the member's office rows in a grid whose cells can be changed in place. Opening
// clears the placeholder date 01.01.1970 in every office row (pending changes). The bar's new
// opens "Funktion zuordnen..."; its delete removes a row for good or ends it today.
#pragma once

#include "forms/form_edit.h"

class QTableView;

namespace members {

class FktListModel;

class frm_edit_mitgl_fkt : public forms::form_edit {
    Q_OBJECT
public:
    // nullptr without a member number ("Übergabewert fehlt.") or when a table cannot be opened.
    static frm_edit_mitgl_fkt* open(engine::Database& db, const QString& mkqnr, const QString& caption);
    ~frm_edit_mitgl_fkt() override;

    QString _mitglied_id; // the member's number

    QTableView* grdFkt = nullptr;

    void Refresh() override;
    // The base's activation check of an empty filter does not run here.
    void Activate() override;

private:
    explicit frm_edit_mitgl_fkt(engine::Database& db);
    bool openTables();
    bool clearPlaceholderDates();
    bool addNew();
    bool deleteOrEnd();

    FktListModel* model_ = nullptr;
};

} // namespace members
