/*
 * Maintains the table of contribution rates in a dialog where a list and the entry fields work on
 * one row-buffered cursor. Typed text reaches the cursor through writeBindings(), and stays
 * pending there until it is committed or reverted. checkdata() is the gate for that decision:
 * adding and printing go on only if it returns true. Refresh() then brings fields and list
 * selection back to the cursor's row, with syncing_ keeping the list's own signal from answering.
 * A separate button copies the amounts to the members who use each rate.
 */
#include "dues/frm_edit_beitrag.h"

#include "app/app.h"
#include "engine/Database.h"
#include "engine/Sql.h"
#include "engine/Transaction.h"
#include "forms/checkdata.h"
#include "forms/controls.h"
#include "forms/edit_bars.h"
#include "forms/list_output.h"
#include "ui/CursorModel.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace dues {

namespace {

const QString kBeitrag = QStringLiteral("beitrag");
const QString kLoeschen = QStringLiteral("Löschen");
// The short list shows amounts in the rate table's picture of three integer digits; larger
// amounts are shown in full.
constexpr int kShortListAmountWidth = 6;

} // namespace

// Opening can fail, which a constructor cannot return, so it is a second step. On failure open()
// has already shown the error, the half-built form is deleted here and the caller gets nullptr;
// otherwise the caller receives the new form.
FrmEditBeitrag* FrmEditBeitrag::create(engine::Database& db) {
    auto* form = new FrmEditBeitrag(db);
    if (!form->open()) {
        delete form;
        return nullptr;
    }
    return form;
}

FrmEditBeitrag::FrmEditBeitrag(engine::Database& db) : forms::mv_edit_form(db), db_(db) {
    setObjectName(QStringLiteral("frm_edit_beitrag"));
    setWindowTitle(QStringLiteral("Mitgliederbeitrag"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);
    creportname = QStringLiteral("tab_kurz");
}

// The cursor comes first because the list model, the field bindings and the toolbar actions all
// depend on it.
bool FrmEditBeitrag::open() {
    // Row buffering is what lets checkdata() ask about a change and still take it back.
    auto rates = session().openTable(engine::kAreaSchema, kBeitrag, kBeitrag, engine::Buffering::Row);
    if (!rates) {
        ui::showErrorBox(rates.error(), QStringLiteral("frm_edit_beitrag.init"));
        return false;
    }
    (void)(*rates)->goTop();
    _main_alias = kBeitrag;
    _acheckAlias = {kBeitrag};
    _feld_spalte1 = QStringLiteral("id");

    auto* grid = new QGridLayout(body());
    List1_ = new QTableView(body());
    List1_->setObjectName(QStringLiteral("List1"));
    List1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    List1_->setSelectionMode(QAbstractItemView::SingleSelection);
    List1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List1_->verticalHeader()->hide();
    List1_->horizontalHeader()->setStretchLastSection(true);
    // Model and entry fields share this cursor, so its current row is both the list's marked row
    // and the record being edited.
    model_ = new ui::CursorModel(**rates, this);
    model_->setColumns({QStringLiteral("bezeichn"), QStringLiteral("betrag")},
                       {QStringLiteral("Bezeichnung"), QStringLiteral("Betrag")});
    // The list is for choosing only; changes go through the bound fields.
    model_->setReadOnly(true);
    List1_->setModel(model_);
    // Connected after setModel(), because that call gives the view a new selection model and a
    // connection to an earlier one would not be heard.
    connect(List1_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { listRowChosen(current.row()); });
    grid->addWidget(List1_, 0, 0, 4, 1);

    auto* name = new forms::txt(body());
    name->setObjectName(QStringLiteral("txt_bezeichn"));
    auto* amount = new forms::txt(body());
    amount->setObjectName(QStringLiteral("txt_beitrag"));
    auto* id = new forms::txt_reo(body());
    id->setObjectName(QStringLiteral("txt_id"));
    // The id is bound like the other fields but kept out of the user's sight.
    id->hide();
    grid->addWidget(new forms::lbl(QStringLiteral("Bezeichnung"), body()), 0, 1);
    grid->addWidget(name, 0, 2);
    grid->addWidget(new forms::lbl(QStringLiteral("Betrag"), body()), 1, 1);
    grid->addWidget(amount, 1, 2);
    Command1_ = new QPushButton(QStringLiteral("Aktualisieren"), body());
    Command1_->setObjectName(QStringLiteral("Command1"));
    Command1_->setToolTip(QStringLiteral("Beitragssatz beim Mitglied aktualisieren"));
    grid->addWidget(Command1_, 2, 2);
    connect(Command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    bind(kBeitrag, QStringLiteral("bezeichn"), name);
    bind(kBeitrag, QStringLiteral("betrag"), amount);
    bind(kBeitrag, QStringLiteral("id"), id);

    Nav_tbl1->setClick(QStringLiteral("cmdClose"), [this] { return QueryUnload(); });
    // Saving runs the same check as adding and printing, so the save button also asks before it
    // commits.
    Nav_tbl1->setClick(QStringLiteral("cmdSave"), [this] { return checkdata(); });
    Nav_tbl1->setClick(QStringLiteral("cmdDelete"), [this] { return cmdDelete_Click(); });
    Nav_tbl1->setClick(QStringLiteral("cmdUndo"), [this] { return cmdUndo_Click(); });
    Nav_tbl1->setClick(QStringLiteral("cmdAddNew"), [this] { return cmdAddNew_Click(); });
    Nav_tbl1->setClick(QStringLiteral("cmdPrint"), [this] { return m_print_kurzliste(); });

    selectnumber = kBeitrag;
    if (app::hasOApp())
        app::oApp()._felder = (*rates)->layout().fields;
    Refresh();
    return true;
}

void FrmEditBeitrag::Refresh() {
    forms::mv_edit_form::Refresh();
    // Covers calls that come before open() has created the list and its model.
    if (!model_ || !List1_)
        return;
    // setCurrentIndex() emits currentRowChanged, which leads into listRowChosen(); the flag makes
    // that call return at once instead of treating the update as a user's choice.
    syncing_ = true;
    const int row = model_->currentRow();
    // When the cursor stands on no row, for example in an empty table, no list row is marked.
    if (row >= 0 && row < model_->rowCount())
        List1_->setCurrentIndex(model_->index(row, 0));
    else
        List1_->clearSelection();
    syncing_ = false;
}

void FrmEditBeitrag::listRowChosen(int row) {
    // A negative row arrives when the list loses its current entry, and an equal row means the
    // cursor is already there; neither is a move.
    if (syncing_ || row < 0 || row == model_->currentRow())
        return;
    // Moving to another rate stores the current one's change without asking.
    writeBindings();
    // If the cursor cannot leave its row, the user is told, and the refresh below puts the marking
    // back on the row that is still current.
    if (!model_->setCurrentRow(row))
        ui::messageBox(forms::text::kNotSaved, forms::text::kSaveCaption, ui::Icon::Information);
    Refresh();
}

// Returns true when the calling action may go on: nothing was changed, the change was saved, or
// the user discarded it. Cancel and a failed save return false. The fields are written to the
// cursor first, since otherwise text still in a control would not count as a change.
bool FrmEditBeitrag::checkdata() {
    writeBindings();
    engine::Cursor* c = cursor(kBeitrag);
    if (!c || !forms::rowShowsChange(*c))
        return true;
    switch (ui::messageBox(forms::text::kSaveQuestion, forms::text::kSaveCaption, ui::Icon::Question,
                           ui::Buttons::YesNoCancel)) {
    case ui::Answer::Yes:
        if (!c->commit(engine::CommitScope::CurrentRow, true)) {
            // The typed changes stay pending and the action that asked stops.
            ui::messageBox(forms::text::kNotSaved, forms::text::kSaveCaption, ui::Icon::Information);
            Refresh();
            return false;
        }
        Refresh();
        return true;
    case ui::Answer::No:
        // Reverting a newly appended row can remove it and leave the cursor past the end; it then
        // moves to the last row, if there is one, so the fields show a real record.
        c->revert();
        if (c->eof() && c->rowCount() > 0)
            (void)c->goBottom();
        Refresh();
        return true;
    // Cancel leaves the change pending in the cursor.
    default:
        return false;
    }
}

// Names EditBase directly, so any handling in mv_edit_form between the two would be bypassed.
bool FrmEditBeitrag::QueryUnload() {
    return forms::EditBase::QueryUnload();
}

bool FrmEditBeitrag::cmdAddNew_Click() {
    // The pending change of the current rate is settled before the cursor moves to the blank row.
    if (!checkdata())
        return false;
    engine::Cursor* c = cursor(kBeitrag);
    if (engine::Status s = c->appendBlank(); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_edit_beitrag.cmdaddnew"));
        return false;
    }
    // Refreshed before the focus is set, so the user starts typing in fields that already show the
    // new row.
    Refresh();
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("txt_bezeichn")))
        name->setFocus();
    return true;
}

bool FrmEditBeitrag::cmdUndo_Click() {
    engine::Cursor* c = cursor(kBeitrag);
    // Typed text goes to the cursor first so that the revert covers it too; the refresh then fills
    // the fields with the restored values. No question is asked.
    writeBindings();
    c->revert();
    if (c->eof() && c->rowCount() > 0)
        (void)c->skip(-1);
    Refresh();
    return true;
}

// Deletes a rate only if no member refers to it and the user agrees. A row that is missing or
// already marked as deleted ends the action without a message.
bool FrmEditBeitrag::cmdDelete_Click() {
    writeBindings();
    engine::Cursor* c = cursor(kBeitrag);
    if (!c || c->eof() || c->bof() || c->isDeleted())
        return false;
    // Members who have left count too: their rate must stay readable.
    auto users = db_.queryValue(QStringLiteral("SELECT count(*) FROM area.mitgl WHERE beitragid = ?"),
                                {c->value(QStringLiteral("id"))});
    // A count that failed is not taken as zero: without a known number of users nothing is
    // deleted.
    if (!users) {
        ui::showErrorBox(users.error(), QStringLiteral("frm_edit_beitrag.cmddelete"));
        return false;
    }
    if (users->toInt() > 0) {
        ui::messageBox(QStringLiteral("Beitragssatz kann nicht gelöscht werden."), kLoeschen,
                       ui::Icon::Information);
        return false;
    }
    // The name is read from the cursor after writeBindings(), so the question shows it as it
    // stands in the field.
    const QString question = QStringLiteral("Beitragssatz > ") +
                             c->value(QStringLiteral("bezeichn")).toText().trimmed() +
                             QStringLiteral(" < löschen?");
    if (ui::messageBox(question, kLoeschen, ui::Icon::Question, ui::Buttons::OkCancel) != ui::Answer::Ok)
        return false;
    if (engine::Status s = c->deleteRow(); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_edit_beitrag.cmddelete"));
        return false;
    }
    Refresh();
    return true;
}

bool FrmEditBeitrag::m_print_kurzliste() {
    // The list is read from the database, not from the cursor, so a pending change must be saved
    // or discarded first to make the print agree with the form.
    if (!checkdata())
        return false;
    auto rates = db_.query(QStringLiteral("SELECT id, bezeichn, betrag FROM area.beitrag ORDER BY rowid"));
    if (!rates) {
        ui::showErrorBox(rates.error(), QStringLiteral("frm_edit_beitrag.m_print_kurzliste"));
        return false;
    }
    report::TableSource tab_kurz(
        {QStringLiteral("tabname"), QStringLiteral("kennung"), QStringLiteral("Bezeichnung")});
    for (const auto& r : *rates) {
        // The column holds whole units that Money turns into text with two decimals. Padding only
        // adds: a text of five characters gets one space in front, one of seven stays uncut.
        const QString amount = engine::Money::fromUnits(r[2].toInt()).toString(2, true);
        tab_kurz.appendRow({QStringLiteral("Beitrag"), QString::number(r[0].toInt()),
                            r[1].toText().trimmed() + QStringLiteral(" (") +
                                amount.rightJustified(kShortListAmountWidth, QLatin1Char(' ')) +
                                QStringLiteral(" €)")});
    }
    return forms::printList(QStringLiteral("tab_kurz"), QStringLiteral("beitragtabelle.pdf"), tab_kurz,
                            forms::clubContext(db_), true);
}

// Writes each rate's amount to all members with that beitragid and recalculates their total. The
// amounts come from the cursor, so the button works without saving the rate itself.
bool FrmEditBeitrag::Command1_Click() {
    writeBindings();
    engine::Cursor* c = cursor(kBeitrag);
    const int idField = c->fieldIndex(QStringLiteral("id"));
    const int amountField = c->fieldIndex(QStringLiteral("betrag"));
    // The amounts as the form shows them: a change of the current rate not yet saved included.
    std::vector<std::pair<engine::Value, engine::Value>> rates;
    for (int pos = 0; pos < c->size(); ++pos)
        if (!c->isDeletedAt(pos))
            rates.emplace_back(c->valueAt(pos, idField), c->valueAt(pos, amountField));
    // Carries the first error through all steps; once it is set, no further update runs and the
    // commit is not reached.
    engine::Status s;
    {
        // The inner block ends the transaction's life before a message box can wait for the user.
        engine::Transaction tx(db_);
        s = tx.begun();
        if (s) {
            // ?1 serves twice, as the new amount and as the base of the total: an amount of 50
            // with betrag1 at 10 and the other four at 0 gives a betragges of 60.
            auto update = db_.prepare(QStringLiteral("UPDATE area.mitgl SET beitrag = ?1, betragges = ?1 + "
                                                     "betrag1 + betrag2 + betrag3 + betrag4 + betrag5 "
                                                     "WHERE beitragid = ?2"));
            s = update ? engine::Status() : update.status();
            // Testing s first keeps a statement that failed to prepare from being used.
            for (size_t i = 0; s && i < rates.size(); ++i) {
                // An empty amount is written as zero; a null would turn the whole sum in betragges
                // into null.
                s = update->bind(1,
                                 rates[i].second.isNull() ? engine::Value(engine::Money()) : rates[i].second);
                if (s)
                    s = update->bind(2, rates[i].first);
                if (s)
                    s = update->run();
                // The one prepared statement serves all rates, so it is reset before the next pair
                // is bound.
                update->reset();
            }
        }
        if (s)
            s = tx.commit();
    }
    if (!s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_edit_beitrag.command1.click"));
        return false;
    }
    ui::messageBox(QStringLiteral("Beiträge wurden aktualisiert."), QStringLiteral("Hinweis"),
                   ui::Icon::Information);
    return true;
}

} // namespace dues
