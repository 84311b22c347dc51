/*
 * Maintains the table `konten` through one buffered cursor that the grid and the bound fields
 * share. Whatever would leave the current row passes through checkdata(), which writes the fields
 * to the row and offers to save; save() stores without asking. Both hand numberIsFree() to the
 * table save as its check. print() reads the accounts afresh from the database into a second
 * cursor, `curKTOR`, which stays open until the next print or the close.
 */
#include "dues/frm_edit_konto.h"

#include "app/app.h"
#include "dues/fibu_common.h"
#include "dues/fibu_tax.h"
#include "engine/Database.h"
#include "forms/buttonbar.h"
#include "forms/controls.h"
#include "forms/edit_bars.h"
#include "ui/CursorModel.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace dues {

using engine::Value;

namespace {
const QString kAlias = QStringLiteral("konten");
const QString kCaption = QStringLiteral("Konten");
} // namespace

FrmEditKonto::FrmEditKonto(engine::Database& db, QWidget* parent) : forms::mv_edit_form(db, parent) {
    setObjectName(QStringLiteral("frm_edit_konto"));
    setWindowTitle(QStringLiteral("Kontenrahmen"));
    _main_alias = kAlias;
    _acheckAlias = {kAlias};
    creportname = QStringLiteral("kto_rahmen");
    // The hook gets the address of _ve, not its text, so print() can fill _ve later, just before
    // the hook is used.
    oPRN = printHookWithVe(*this, &_ve);

    // A failed open leaves opened_ false and the grid and model null, which the destructor allows
    // for.
    auto opened = session().openTable(engine::kAreaSchema, kAlias, kAlias, engine::Buffering::Table);
    if (!opened) {
        ui::showErrorBox(opened.error(), QStringLiteral("frm_edit_konto.Load"));
        return;
    }
    (void)konten()->goTop();

    auto* layout = new QVBoxLayout(body());
    grdKonten_ = new QTableView(body());
    grdKonten_->setObjectName(QStringLiteral("grdKonten"));
    grdKonten_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grdKonten_, 1);
    model_ = std::make_unique<ui::CursorModel>(*konten());
    model_->setReadOnly(true);
    model_->setColumns({QStringLiteral("kontonr"), QStringLiteral("kontobez"), QStringLiteral("kontoart"),
                        QStringLiteral("steuerart")},
                       {QStringLiteral("Konto-Nr."), QStringLiteral("Bezeichnung"), QStringLiteral("FB"),
                        QStringLiteral("Umsatzsteuer")});
    // The grid asks checkdata() about a move, so a refused save check can hold it on the account
    // being edited.
    connectGrid(grdKonten_, model_.get(), [this](int, int) { return checkdata(); });
    grdKonten_->horizontalHeader()->setStretchLastSection(true);

    auto* fields = new QFormLayout;
    layout->addLayout(fields);
    auto* nr = new forms::txt(body());
    nr->setObjectName(QStringLiteral("txt_kontonr"));
    auto* bez = new forms::txt(body());
    bez->setObjectName(QStringLiteral("txt_kontobez"));
    auto* art = new forms::cbo(body());
    art->setObjectName(QStringLiteral("cbo_kontoart"));
    // The second argument is the item's data, a one-letter code kept apart from the German label
    // the user sees. print() sorts by these codes in `kontoart`.
    art->addItem(QStringLiteral("Ausgaben"), QStringLiteral("A"));
    art->addItem(QStringLiteral("Einnahmen"), QStringLiteral("E"));
    art->addItem(QStringLiteral("Neutral"), QStringLiteral("N"));
    auto* steuer = new forms::cbo(body());
    steuer->setObjectName(QStringLiteral("cbo_steuerart"));
    for (const QString& k : taxKinds())
        steuer->addItem(k, k);
    fields->addRow(new forms::lbl(QStringLiteral("Kontonummer"), body()), nr);
    fields->addRow(new forms::lbl(QStringLiteral("Bezeichnung"), body()), bez);
    fields->addRow(new forms::lbl(QStringLiteral("Finanzbereich"), body()), art);
    fields->addRow(new forms::lbl(QStringLiteral("Umsatzsteuer"), body()), steuer);
    bind(kAlias, QStringLiteral("kontonr"), nr);
    nr->setValidator(new QIntValidator(0, 999999, nr));
    nr->setMaxLength(6);
    bind(kAlias, QStringLiteral("kontobez"), bez);
    bind(kAlias, QStringLiteral("kontoart"), art);
    bind(kAlias, QStringLiteral("steuerart"), steuer);

    Nav_tbl1->setClick(QStringLiteral("cmdSave"), [this] { return save(); });
    Nav_tbl1->setClick(QStringLiteral("cmdUndo"), [this] { return undo(); });
    Nav_tbl1->setClick(QStringLiteral("cmdAddNew"), [this] { return addNew(); });
    Nav_tbl1->setClick(QStringLiteral("cmdDelete"), [this] { return deleteAccount(); });
    Nav_tbl1->setClick(QStringLiteral("cmdPrint"), [this] { return print(); });
    resize(560, 460);
    opened_ = true;
}

// model_ is a member and is destroyed before the base class deletes its child widgets, so the grid
// lets go of it first. The grid is null when the table could not be opened.
FrmEditKonto::~FrmEditKonto() {
    if (grdKonten_)
        grdKonten_->setModel(nullptr);
}

engine::Cursor* FrmEditKonto::konten() const {
    return cursor(kAlias);
}

// Counts the stored accounts that have the same number but another id. For the account with id 7
// and number 1200, a row with id 9 and number 1200 gives a count of 1 and the refusal, while its
// own stored row is not counted. No current row, a deleted row and a number that is null or 0 pass
// without a query.
bool FrmEditKonto::numberIsFree() {
    engine::Cursor* c = konten();
    if (!c || c->eof() || c->bof() || c->isDeleted())
        return true;
    const Value nr = c->value(QStringLiteral("kontonr"));
    if (nr.isNull() || nr.toInt() == 0)
        return true;
    auto taken = session().database().queryValue(
        QStringLiteral("SELECT count(*) FROM area.konten WHERE kontonr = ? AND id <> ?"),
        {Value(nr.toInt()), Value(c->value(QStringLiteral("id")).toInt())});
    // Only a count that was read and is 0 lets the save go on; a failed query is reported and
    // refuses the number as well.
    if (taken && taken->toInt() == 0)
        return true;
    if (!taken)
        ui::showErrorBox(taken.error(), QStringLiteral("frm_edit_konto.save"));
    else
        ui::messageBox(QStringLiteral("Kontonummer ist bereits vergeben."), kCaption, ui::Icon::Information);
    return false;
}

// True means the caller may go on, which includes the case of no cursor. The fields are refreshed
// after either answer, since the question may have changed the row under them.
bool FrmEditKonto::checkdata() {
    writeBindings();
    engine::Cursor* c = konten();
    const bool go = !c || askSaveTable(*c, [this] { return numberIsFree(); });
    Refresh();
    return go;
}

bool FrmEditKonto::QueryUnload() {
    if (!checkdata())
        return false;
    // This runs only once the save check has passed. The print cursor is closed before the form's
    // own tables are released.
    _ve.clear();
    session().close(QStringLiteral("curKTOR"));
    release();
    return true;
}

bool FrmEditKonto::save() {
    writeBindings();
    engine::Cursor* c = konten();
    const bool ok = c && saveTable(*c, [this] { return numberIsFree(); });
    Refresh();
    return ok;
}

bool FrmEditKonto::undo() {
    if (engine::Cursor* c = konten()) {
        c->revert(engine::CommitScope::AllRows);
        // If the revert leaves the cursor behind the last row while accounts remain, it goes to
        // the last one so that the fields have a row to show.
        if (c->eof() && c->rowCount() > 0)
            (void)c->goBottom();
    }
    Refresh();
    return true;
}

bool FrmEditKonto::addNew() {
    // Pending changes are settled before the blank row is appended; if the check refuses, no row
    // is added.
    if (!checkdata())
        return false;
    if (engine::Status s = konten()->appendBlank(); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_edit_konto.cmdAddNew"));
        return false;
    }
    Refresh();
    return true;
}

bool FrmEditKonto::deleteAccount() {
    writeBindings();
    engine::Cursor* c = konten();
    if (!c || c->eof() || c->bof() || c->isDeleted())
        return false;
    const Value nr = c->value(QStringLiteral("kontonr"));
    // A booking can name the account on either side, so both columns are counted: account 1200
    // used once as `gkonto` gives 1 and is kept. Without a number the query is skipped, because an
    // SQL comparison with NULL matches no booking.
    if (!nr.isNull()) {
        auto used = session().database().queryValue(
            QStringLiteral("SELECT count(*) FROM area.buchung WHERE konto = ? OR gkonto = ?"),
            {Value(nr.toInt()), Value(nr.toInt())});
        if (!used) {
            // When the use cannot be determined, the account is not deleted.
            ui::showErrorBox(used.error(), QStringLiteral("frm_edit_konto.cmdDelete"));
            return false;
        }
        if (used->toInt() > 0) {
            ui::messageBox(QStringLiteral("Konto wird in anderer Tabelle benötigt.\nLöschen nicht möglich."),
                           kCaption, ui::Icon::Information);
            return false;
        }
    }
    if (engine::Status s = c->deleteRow(); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_edit_konto.cmdDelete"));
        return false;
    }
    Refresh();
    return true;
}

bool FrmEditKonto::print() {
    if (!checkdata())
        return false;
    _ve = clubLongName(session().database());
    // The cursor of an earlier print is still open under this name and has to go before the query
    // can take the name again.
    session().close(QStringLiteral("curKTOR"));
    engine::Query q;
    q.sql = QStringLiteral("SELECT id, kontonr, kontobez, kontoart, steuerart FROM area.konten "
                           "ORDER BY kontoart DESC, kontonr");
    auto cur = session().openQuery(q, QStringLiteral("curKTOR"));
    if (!cur) {
        ui::showErrorBox(cur.error(), QStringLiteral("frm_edit_konto.cmdPrint"));
        (void)session().select(kAlias);
        return false;
    }
    (void)(*cur)->goTop();
    if (app::hasOApp())
        app::oApp()._felder = (*cur)->layout().fields;
    // The filter leaves accounts with the number 0 out of the list. Afterwards `konten` is
    // selected again, as it also is when the query fails.
    const bool printed = forms::printWith(
        oPRN, creportname,
        engine::Filter::compare(QStringLiteral("kontonr"), engine::Filter::Op::Gt, Value(0)));
    (void)session().select(kAlias);
    return printed;
}

} // namespace dues
