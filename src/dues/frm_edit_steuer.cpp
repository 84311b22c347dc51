/*
 * Edits the rates directly in a grid over one table-buffered cursor, so changes stay pending until
 * they are saved or reverted. The constructor opens the cursor, binds grid and model to it and
 * gives the button bar its actions. Those actions and the key filter reach the rows through
 * steuer(), and each successful change ends in Refresh() to bring the display in line. Adding
 * through the bar and closing both pass checkdata() first, which asks about pending changes and
 * can stop the step.
 */
#include "dues/frm_edit_steuer.h"

#include "dues/fibu_common.h"
#include "engine/Database.h"
#include "forms/buttonbar.h"
#include "forms/edit_bars.h"
#include "ui/CursorModel.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace dues {

using engine::Value;

namespace {
const QString kAlias = QStringLiteral("steuer");
const QString kCaption = QStringLiteral("Steuersatz");
} // namespace

FrmEditSteuer::FrmEditSteuer(engine::Database& db, QWidget* parent) : forms::mv_edit_form(db, parent) {
    setObjectName(QStringLiteral("frm_edit_steuer"));
    setWindowTitle(QStringLiteral("Steuersätze"));
    _main_alias = kAlias;
    _acheckAlias = {kAlias};

    // When opening fails the constructor stops here: opened_ stays false and grid and model stay
    // null. The creator has to ask opened(), and the destructor and the key filter test their
    // pointers for this case.
    auto opened = session().openTable(engine::kAreaSchema, kAlias, kAlias, engine::Buffering::Table);
    if (!opened) {
        ui::showErrorBox(opened.error(), QStringLiteral("frm_edit_steuer.Load"));
        return;
    }
    (void)steuer()->goTop();

    auto* layout = new QVBoxLayout(body());
    grdSteuer_ = new QTableView(body());
    grdSteuer_->setObjectName(QStringLiteral("grdSteuer"));
    layout->addWidget(grdSteuer_, 1);
    model_ = std::make_unique<ui::CursorModel>(*steuer());
    model_->setColumns(
        {QStringLiteral("steuer_v"), QStringLiteral("steuer_e"), QStringLiteral("abdat")},
        {QStringLiteral("%-Satz voll"), QStringLiteral("%-Satz ermäßigt"), QStringLiteral("Ab Datum")});
    connectGrid(grdSteuer_, model_.get());
    grdSteuer_->horizontalHeader()->setStretchLastSection(true);
    grdSteuer_->installEventFilter(this);

    Nav_tbl1->setClick(QStringLiteral("cmdSave"), [this] { return save(); });
    Nav_tbl1->setClick(QStringLiteral("cmdUndo"), [this] { return undo(); });
    Nav_tbl1->setClick(QStringLiteral("cmdAddNew"), [this] { return addNew(); });
    Nav_tbl1->setClick(QStringLiteral("cmdDelete"), [this] { return deleteRate(); });
    Nav_tbl1->setClick(QStringLiteral("cmdPrint"), [this] { return print(); });
    resize(420, 320);
    opened_ = true;
}

FrmEditSteuer::~FrmEditSteuer() {
    // The model is a member and dies before the base class deletes the child widgets, so the grid
    // must let go of it first.
    if (grdSteuer_)
        grdSteuer_->setModel(nullptr);
}

engine::Cursor* FrmEditSteuer::steuer() const {
    return cursor(kAlias);
}

bool FrmEditSteuer::eventFilter(QObject* watched, QEvent* event) {
    // Down on the last row appends a new one, as New does without asking.
    if (watched == grdSteuer_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && model_) {
        // With three rows last is 2, so Down on row 2 appends. In an empty table last is -1 and
        // Down creates the first row. The key is swallowed even when appending failed.
        const int last = model_->rowCount() - 1;
        if (last < 0 || grdSteuer_->currentIndex().row() == last) {
            (void)append();
            return true;
        }
    }
    return forms::mv_edit_form::eventFilter(watched, event);
}

bool FrmEditSteuer::append() {
    if (engine::Status s = steuer()->appendBlank(); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_edit_steuer.append"));
        return false;
    }
    Refresh();
    return true;
}

bool FrmEditSteuer::checkdata() {
    engine::Cursor* c = steuer();
    // Without a cursor nothing can be pending, so the caller may go on.
    const bool go = !c || askSaveTable(*c);
    Refresh();
    return go;
}

bool FrmEditSteuer::QueryUnload() {
    if (!checkdata())
        return false;
    // Reached only once the pending changes are settled; a refusal leaves the form open.
    release();
    return true;
}

bool FrmEditSteuer::save() {
    engine::Cursor* c = steuer();
    const bool ok = c && saveTable(*c);
    Refresh();
    return ok;
}

bool FrmEditSteuer::undo() {
    if (engine::Cursor* c = steuer()) {
        c->revert(engine::CommitScope::AllRows);
        // Reverting can take away the appended row the cursor stood on. It then moves to the last
        // remaining row; an empty table stays at its end.
        if (c->eof() && c->rowCount() > 0)
            (void)c->goBottom();
    }
    Refresh();
    return true;
}

bool FrmEditSteuer::addNew() {
    // The order matters: if the question about pending changes is refused, no row is appended.
    return checkdata() && append();
}

bool FrmEditSteuer::deleteRate() {
    engine::Cursor* c = steuer();
    if (!c || c->eof() || c->bof() || c->isDeleted())
        return false;
    auto used =
        session().database().queryValue(QStringLiteral("SELECT count(*) FROM area.buchung WHERE st_id = ?"),
                                        {Value(c->value(QStringLiteral("id")).toInt())});
    if (!used) {
        ui::showErrorBox(used.error(), QStringLiteral("frm_edit_steuer.cmdDelete"));
        return false;
    }
    // A single booking with this rate's id is enough to refuse, since it would otherwise point to
    // a rate that is gone.
    if (used->toInt() > 0) {
        ui::messageBox(QStringLiteral("Steuersatz wird in anderer Tabelle benötigt.\nLöschen nicht möglich."),
                       kCaption, ui::Icon::Information);
        return false;
    }
    if (engine::Status s = c->deleteRow(); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_edit_steuer.cmdDelete"));
        return false;
    }
    Refresh();
    return true;
}

bool FrmEditSteuer::print() {
    ui::messageBox(QStringLiteral("Keine Liste verfügbar."), kCaption, ui::Icon::Information);
    return false;
}

} // namespace dues
