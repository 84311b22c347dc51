/*
 * Lists one member's rows of `mitglll` in a grid and lets the user add and change them. create()
 * opens the table with table buffering, restricts it to the member and ties the grid's current row
 * to the cursor. The bar's buttons lead to save(), which commits all rows together, and to
 * addNote(), which appends a row carrying the member's id. That id, kept in `_mitglied_id`, both
 * filters the rows and marks new ones.
 */
#include "members/frm_edit_mitgl_ll.h"

#include "engine/Database.h"
#include "forms/checkdata.h"
#include "forms/nav.h"
#include "ui/CursorModel.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace members {

using engine::Value;

namespace {

const QString kTable = QStringLiteral("mitglll");

} // namespace

frm_edit_mitgl_ll::frm_edit_mitgl_ll(engine::Database& db) : form_edit(db) {
    setObjectName(QStringLiteral("frm_edit_mitgl_ll"));
}

frm_edit_mitgl_ll* frm_edit_mitgl_ll::create(engine::Database& db, const QVariant& mid,
                                             const QString& caption) {
    // A text that is no number also converts to 0 and is turned away here, before a form exists.
    if (!mid.isValid() || mid.isNull() || mid.toLongLong() == 0) {
        ui::messageBox(QStringLiteral("Übergabewert fehlt."), QStringLiteral("Memo"), ui::Icon::Information);
        return nullptr;
    }
    auto* f = new frm_edit_mitgl_ll(db);
    // Table buffering lets several changed rows wait side by side; save() relies on it when it
    // commits them all at once.
    auto opened = f->session().openTable(engine::kAreaSchema, kTable, kTable, engine::Buffering::Table);
    if (!opened.ok()) {
        // The error is shown through the form, so it has to come before the delete.
        f->Error(opened.status().error(), QStringLiteral("Init"));
        delete f;
        return nullptr;
    }
    engine::Cursor* c = *opened;
    (void)f->session().select(kTable);
    f->Init();
    f->_acheckAlias = {kTable};
    f->_amainalias = kTable;
    f->_main_alias = kTable;
    f->creportname = QStringLiteral("mitgl_ll");
    f->_mitglied_id = mid.toLongLong();
    f->setWindowTitle(caption);
    // New rows must carry the same `mid`, or they would not belong to this set; addNote() sets it
    // for that reason.
    if (engine::Status s =
            c->setFilter(engine::Filter::equals(QStringLiteral("mid"), Value(f->_mitglied_id)));
        !s)
        f->Error(s.error(), QStringLiteral("Init"));
    (void)c->goTop();

    f->grdLl = new QTableView(f->body());
    f->grdLl->setObjectName(QStringLiteral("grdLl"));
    f->model_ = new ui::CursorModel(*c, f->grdLl);
    f->model_->setColumns({QStringLiteral("datumab"), QStringLiteral("datumbis"), QStringLiteral("memo")},
                          {QStringLiteral("Von"), QStringLiteral("Bis"), QStringLiteral("Text")});
    f->grdLl->setModel(f->model_);
    f->grdLl->horizontalHeader()->setStretchLastSection(true);
    // The cursor follows the row picked in the grid. The comparison skips the move when the cursor
    // is already there, as when addNote() selects the row it has just appended. The model must be
    // set before this line, because the view gets its selection model with it.
    connect(f->grdLl->selectionModel(), &QItemSelectionModel::currentRowChanged, f,
            [f](const QModelIndex& now) {
                if (now.isValid() && f->model_->currentRow() != now.row())
                    (void)f->model_->setCurrentRow(now.row());
            });
    auto* layout = new QVBoxLayout(f->body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(f->grdLl);

    // Sorting and filtering are switched off for this form. The bar may lack a button, hence the
    // test for null.
    for (const char* off : {"cmdSort", "cmdFilter"})
        if (QPushButton* b = f->Nav1->button(QLatin1String(off)))
            b->setEnabled(false);
    f->Nav1->setClick(QStringLiteral("cmdSave"), [f] { return f->save(); });
    f->Nav1->setClick(QStringLiteral("cmdAddNew"), [f] { return f->addNote(); });
    f->checkrecord();
    return f;
}

void frm_edit_mitgl_ll::Activate() {
    Resize();
    (void)session().select(selectnumber);
}

// Input still in bound controls is written to the cursor first, otherwise the commit would miss
// it. The user gets a message either way, and a missing cursor counts as a failed save.
// checkrecord() runs after both outcomes.
bool frm_edit_mitgl_ll::save() {
    engine::Cursor* c = cursor(kTable);
    writeBindings();
    const bool ok = c && c->commit(engine::CommitScope::AllRows, true).ok();
    ui::messageBox(ok ? QStringLiteral("Änderungen gespeichert.") : QStringLiteral("Fehler beim Speichern."),
                   forms::text::kSaveCaption, ui::Icon::Information);
    checkrecord();
    return ok;
}

// Runs the save check first and adds nothing when it fails. The new row stays in the buffer until
// save().
bool frm_edit_mitgl_ll::addNote() {
    if (!checkdata())
        return false;
    engine::Cursor* c = cursor(kTable);
    // The member's id is set right after the blank row is appended; if either step fails, the
    // error is shown and the grid is not touched.
    engine::Status s = c->appendBlank();
    if (s.ok())
        s = c->set(QStringLiteral("mid"), Value(_mitglied_id));
    if (!s.ok()) {
        Error(s.error(), QStringLiteral("cmdAddNew"));
        return false;
    }
    checkrecord();
    grdLl->setFocus();
    // Puts the grid on the new row's first column, "Von", ready for typing. The model gives a
    // negative row when it has no current one, and then the selection stays.
    if (model_->currentRow() >= 0)
        grdLl->setCurrentIndex(model_->index(model_->currentRow(), 0));
    return true;
}

} // namespace members
