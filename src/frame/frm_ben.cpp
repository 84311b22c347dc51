/*
 * Lets the user add, rename, delete and give new passwords to the users of one area. A
 * table-buffered cursor on `ben`, filtered to the area, feeds the list; its listener calls
 * showRow, which copies the current row into the fields and remembers name and stored password for
 * later comparison. Typing sets changed_, "Neu" sets newMode_, and these two flags decide which
 * checks a save needs. The button handlers and the close check call beforeButton first, and saving
 * then runs checkPasswords, storePassword and commit in that order. Without an open cursor the
 * handlers do nothing.
 */
#include "frame/frm_ben.h"

#include "app/app.h"
#include "engine/Filter.h"
#include "frame/ben_table.h"
#include "frame/form_window.h"
#include "frame/password_hash.h"
#include "ui/CursorModel.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace frame {

namespace {

const QString kVerwalten = QStringLiteral("Benutzer verwalten");

// The style sheet gives the masking character by its character code; 42 is the asterisk.
QLineEdit* passwordBox(QWidget* parent, const QString& name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    return edit;
}

} // namespace

FrmBen::FrmBen(engine::Database& db, int bid, QWidget* parent) : QWidget(parent), db_(db), bid_(bid) {
    setObjectName(QStringLiteral("frmBen"));
    setWindowTitle(QStringLiteral("Benutzerverwaltung"));
    // This covers a form that is its own window and is not shown yet. The call in showEvent covers
    // the sub-window, which may wrap the form only later.
    form_window::hideCloseButton(this);

    lstBenutzer_ = new QTableView(this);
    lstBenutzer_->setObjectName(QStringLiteral("lstBenutzer"));
    lstBenutzer_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstBenutzer_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstBenutzer_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstBenutzer_->verticalHeader()->hide();
    lstBenutzer_->horizontalHeader()->setStretchLastSection(true);

    txtBenutzername_ = new QLineEdit(this);
    txtBenutzername_->setObjectName(QStringLiteral("txtBenutzername"));
    txtKennwort_ = passwordBox(this, QStringLiteral("txtKennwort"));
    txtBestaetigung_ = passwordBox(this, QStringLiteral("txtBestaetigung"));
    txtAltesKennwort_ = passwordBox(this, QStringLiteral("txtAltesKennwort"));
    // The old password is asked for only once something was changed; setChanged and beforeButton
    // switch the field.
    txtAltesKennwort_->setEnabled(false);

    cmdLoeschen_ = new QPushButton(QStringLiteral("Löschen"), this);
    cmdLoeschen_->setObjectName(QStringLiteral("cmdLoeschen"));
    cmdNeu_ = new QPushButton(QStringLiteral("Neu"), this);
    cmdNeu_->setObjectName(QStringLiteral("cmdNeu"));
    cmdSpeichern_ = new QPushButton(QStringLiteral("Speichern"), this);
    cmdSpeichern_->setObjectName(QStringLiteral("cmdSpeichern"));
    cmdSchliessen_ = new QPushButton(QStringLiteral("Schließen"), this);
    cmdSchliessen_->setObjectName(QStringLiteral("cmdSchliessen"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(lstBenutzer_, 0, 0, 5, 1);
    const std::pair<const char*, QLineEdit*> rows[] = {{"Benutzername", txtBenutzername_},
                                                       {"Kennwort", txtKennwort_},
                                                       {"Bestätigung", txtBestaetigung_},
                                                       {"Altes Kennwort", txtAltesKennwort_}};
    int r = 0;
    // The order of the array gives the grid rows: name in row 0 down to the old password in row 3,
    // beside the list that spans rows 0 to 4.
    for (const auto& [caption, edit] : rows) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(edit);
        grid->addWidget(label, r, 1);
        grid->addWidget(edit, r, 2);
        ++r;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdLoeschen_);
    buttons->addWidget(cmdNeu_);
    buttons->addWidget(cmdSpeichern_);
    buttons->addWidget(cmdSchliessen_);
    grid->addLayout(buttons, 5, 0, 1, 3);

    connect(cmdLoeschen_, &QPushButton::clicked, this, &FrmBen::cmdLoeschen_Click);
    connect(cmdNeu_, &QPushButton::clicked, this, &FrmBen::cmdNeu_Click);
    connect(cmdSpeichern_, &QPushButton::clicked, this, &FrmBen::cmdSpeichern_Click);
    connect(cmdSchliessen_, &QPushButton::clicked, this, &FrmBen::cmdSchliessen_Click);
    // textEdited reports typing only, not setText, so filling the fields in showRow does not mark
    // the user as changed. The typed name goes into the cursor's row at once; a failure is passed
    // over here because storePassword sets the name again and reports errors.
    connect(txtBenutzername_, &QLineEdit::textEdited, this, [this](const QString& text) {
        setChanged();
        if (cursor_ && !cursor_->eof() && !cursor_->bof())
            (void)cursor_->set(QStringLiteral("b_name"), text.trimmed());
    });
    connect(txtKennwort_, &QLineEdit::textEdited, this, [this] { setChanged(); });

    // The table has to exist before the cursor can open it. A failure here or below shows its
    // error and leaves cursor_ empty, which is what the handlers test.
    if (engine::Status s = ben_rows::ensure(db_); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frmBen.Init"));
        return;
    }
    auto opened = engine::Cursor::openTable(db_, engine::kMainSchema, QStringLiteral("ben"),
                                            QStringLiteral("ben"), engine::Buffering::Table);
    if (!opened) {
        ui::showErrorBox(opened.error(), QStringLiteral("frmBen.Init"));
        return;
    }
    cursor_ = std::move(*opened);
    // Without this filter the list would show the users of other areas too. If it cannot be set,
    // the cursor is dropped rather than used unfiltered.
    if (engine::Status s = cursor_->setFilter(engine::Filter::equals(QStringLiteral("o_bid"), bid_)); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frmBen.Init"));
        cursor_.reset();
        return;
    }
    model_ = new ui::CursorModel(*cursor_, this);
    model_->setColumns({QStringLiteral("b_name")}, {QStringLiteral("Benutzer")});
    model_->setReadOnly(true);
    lstBenutzer_->setModel(model_);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(lstBenutzer_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // showRow selects the list row itself; the showing_ test keeps that selection from
                // moving the cursor again.
                if (!showing_ && current.isValid())
                    model_->setCurrentRow(current.row());
            });
    // The listener captures this, so the destructor has to remove it. Moves and resets of the
    // cursor refresh the fields, whether they come from the list or from code.
    listener_ = cursor_->addListener([this](const engine::CursorEvent& e) {
        if (e.kind == engine::CursorEvent::Kind::Moved || e.kind == engine::CursorEvent::Kind::Reset)
            showRow();
    });
    (void)cursor_->goTop();
    newMode_ = false;
    changed_ = false;
    showRow();
}

FrmBen::~FrmBen() {
    // The cursor is missing when the constructor stopped early, and then no listener was added.
    if (cursor_)
        cursor_->removeListener(listener_);
}

void FrmBen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    form_window::hideCloseButton(this);
}

// The field is enabled at the first keystroke so that the old password can be typed before saving.
void FrmBen::setChanged() {
    changed_ = true;
    txtAltesKennwort_->setEnabled(true);
}

void FrmBen::showRow() {
    // The showing_ test stops a nested call, which selecting the list row below could otherwise
    // cause through the cursor's listener.
    if (!cursor_ || showing_)
        return;
    showing_ = true;
    const bool onRow = !cursor_->eof() && !cursor_->bof();
    // The name is kept as it was shown so that pendingChange can tell a real change from typing
    // that was undone.
    shownName_ = onRow ? cursor_->value(QStringLiteral("b_name")).toText().trimmed() : QString();
    txtBenutzername_->setText(shownName_);
    // The stored password is kept only for comparison in checkPasswords. It does not appear in the
    // fields, which are cleared, so empty password fields do not mean that the user has no
    // password.
    oldStored_ = onRow ? cursor_->value(QStringLiteral("b_kwort")).toText() : QString();
    txtKennwort_->clear();
    txtBestaetigung_->clear();
    txtAltesKennwort_->clear();
    // Without a current row, as in an empty list, the selection is cleared instead.
    const int row = model_ ? model_->currentRow() : -1;
    if (row >= 0)
        lstBenutzer_->setCurrentIndex(model_->index(row, 0));
    else
        lstBenutzer_->clearSelection();
    showing_ = false;
}

// Compares trimmed texts: with "anna" shown, "anna " is no change, while "anne" or a single
// character in either new password field is one. The old password does not count, as it changes
// nothing by itself.
bool FrmBen::pendingChange() const {
    return txtBenutzername_->text().trimmed() != shownName_ || !txtKennwort_->text().trimmed().isEmpty() ||
           !txtBestaetigung_->text().trimmed().isEmpty();
}

void FrmBen::beforeButton() {
    // Fields that were typed into and emptied again, with the name as it was, leave the user
    // unchanged: no password check and no question stand in the way.
    if (changed_ && !newMode_ && !pendingChange()) {
        changed_ = false;
        // The name handler wrote each keystroke into the row, so the row can count as changed
        // although the name is back to what it was. The revert takes that away.
        if (cursor_ && cursor_->rowChanged())
            cursor_->revert(engine::CommitScope::CurrentRow);
    }
    // A new user has no old password to enter.
    txtAltesKennwort_->setEnabled(changed_ && !newMode_);
}

// Answers whether the input may be saved, after a message for the first thing that is wrong. A
// changed user needs the name, the new password twice and the old password, so even a plain rename
// asks for a password. A new user needs the same without the old password, and an unchanged one
// passes.
bool FrmBen::checkPasswords(bool saving) {
    const QString name = txtBenutzername_->text().trimmed();
    const QString kennwort = txtKennwort_->text().trimmed();
    const QString bestaetigung = txtBestaetigung_->text().trimmed();
    // A new user is saved only with name and password, so no nameless user without password is stored.
    if ((changed_ || (saving && newMode_)) &&
        (name.isEmpty() || kennwort.isEmpty() || bestaetigung.isEmpty())) {
        ui::messageBox(QStringLiteral("Angaben nicht vollständig."), kVerwalten, ui::Icon::Information);
        return false;
    }
    if (newMode_) {
        if (kennwort != bestaetigung) {
            ui::messageBox(QStringLiteral("Kennwortbestätigung falsch."), kVerwalten, ui::Icon::None);
            return false;
        }
        return true;
    }
    // Nothing was typed, so there is nothing to check; storePassword will find an empty password
    // and write nothing.
    if (!changed_)
        return true;
    if (txtAltesKennwort_->text().trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Altes Kennwort nicht angegeben."), kVerwalten, ui::Icon::Information);
        return false;
    }
    if (kennwort != bestaetigung) {
        ui::messageBox(QStringLiteral("Kennwortbestätigung falsch."), kVerwalten, ui::Icon::None);
        return false;
    }
    // Compared with the value that showRow read from the row, so the check works against the
    // stored password and not against something typed since.
    if (!password::matches(txtAltesKennwort_->text(), oldStored_)) {
        ui::messageBox(QStringLiteral("Altes Kennwort falsch."), kVerwalten, ui::Icon::None);
        return false;
    }
    return true;
}

void FrmBen::storePassword() {
    const QString kennwort = txtKennwort_->text().trimmed();
    // An empty password means an unchanged user here, since checkPasswords has refused it for a
    // changed or new one. Without this return a plain "Speichern" would replace the stored
    // password by the hash of an empty text.
    if (kennwort.isEmpty() || !cursor_ || cursor_->eof() || cursor_->bof())
        return;
    if (engine::Status s = cursor_->set(QStringLiteral("b_name"), txtBenutzername_->text().trimmed()); !s)
        ui::showErrorBox(s.error(), QStringLiteral("frmBen.Speichern"));
    // Only the hash enters the row, never the typed password.
    if (engine::Status s = cursor_->set(QStringLiteral("b_kwort"), password::hash(kennwort)); !s)
        ui::showErrorBox(s.error(), QStringLiteral("frmBen.Speichern"));
}

void FrmBen::cmdNeu_Click() {
    if (!cursor_)
        return;
    // Has to run while newMode_ still describes the row being left; with newMode_ set it would
    // skip clearing away undone typing.
    beforeButton();
    txtBenutzername_->setFocus();
    newMode_ = true;
    // The area number is set with the new row, so the row meets the cursor's filter and belongs to
    // the right area.
    if (engine::Status s = cursor_->appendRow({{QStringLiteral("o_bid"), bid_}}); !s)
        ui::showErrorBox(s.error(), QStringLiteral("frmBen.Neu"));
    showRow();
}

void FrmBen::cmdLoeschen_Click() {
    if (!cursor_)
        return;
    beforeButton();
    if (ui::messageBox(QStringLiteral("Benutzer wirklich löschen?"), kVerwalten, ui::Icon::Question,
                       ui::Buttons::OkCancel) == ui::Answer::Ok) {
        // The deletion is buffered until the commit below. The commit is tried only after a
        // successful deletion, so one status covers both steps and at most one error box appears.
        engine::Status s = cursor_->deleteRow();
        if (s)
            s = cursor_->commit(engine::CommitScope::AllRows, true);
        if (s)
            ui::messageBox(QStringLiteral("Benutzer gelöscht."), kVerwalten, ui::Icon::Information);
        else
            ui::showErrorBox(s.error(), QStringLiteral("frmBen.Löschen"));
    }
    changed_ = false;
    newMode_ = false;
    showRow();
}

void FrmBen::cmdSpeichern_Click() {
    if (!cursor_)
        return;
    beforeButton();
    // A refused check returns before anything is written and leaves the fields as typed, so the
    // user can correct them.
    if (!checkPasswords(true))
        return;
    storePassword();
    if (engine::Status s = cursor_->commit(engine::CommitScope::AllRows, true); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frmBen.Speichern"));
        return;
    }
    // The flags are reset only after a successful commit; after a failed one the form still counts
    // as changed and will ask before it closes.
    newMode_ = false;
    changed_ = false;
    txtAltesKennwort_->setEnabled(false);
    showRow();
}

// Answers whether the form may close, and saves or discards open changes on the way. Both the
// button and closeEvent rely on it.
bool FrmBen::closeCheck() {
    if (!cursor_)
        return true;
    beforeButton();
    // A typed password or name counts as a change of the row, so it is not dropped without the
    // question; the question comes first, so the changes can always be discarded.
    if (!cursor_->rowChanged() && !changed_ && !newMode_)
        return true;
    const ui::Answer answer =
        ui::messageBox(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"), ui::Icon::Question,
                       ui::Buttons::YesNoCancel);
    // A box that ends without an answer counts as Cancel, so changes are not lost by dismissing
    // it.
    if (answer == ui::Answer::Cancel || answer == ui::Answer::None)
        return false;
    if (answer == ui::Answer::No) {
        // Takes back the name that typing had already put into the row; the typed passwords were
        // never written there.
        cursor_->revert(engine::CommitScope::CurrentRow);
        newMode_ = false;
        changed_ = false;
        return true;
    }
    if (!checkPasswords(true))
        return false;
    storePassword();
    if (engine::Status s = cursor_->commit(engine::CommitScope::CurrentRow, true); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frmBen.Schließen"));
        // The form stays open with its input when the commit fails.
        return false;
    }
    newMode_ = false;
    changed_ = false;
    return true;
}

void FrmBen::cmdSchliessen_Click() {
    if (closeCheck())
        release();
}

void FrmBen::release() {
    // Both flags have to be set before closeFrame, because the close event arrives during that
    // call. releasing_ makes decideClose accept it at once, so the question of closeCheck is not
    // asked a second time.
    releasing_ = true;
    released_ = true;
    form_window::closeFrame(this);
}

void FrmBen::closeEvent(QCloseEvent* event) {
    // The check runs only for a close that comes from the program. A close sent by the window
    // system is ignored without a question, and one started by release passes directly.
    form_window::decideClose(event, releasing_, [this] {
        if (!closeCheck())
            return false;
        released_ = true;
        return true;
    });
}

// Needs the application object for the database and the current area; the arguments are not used.
// A form whose setup failed has already shown its error, so it is deleted here and nullptr is
// answered instead of an unusable form.
QWidget* make_frmBen(const QVariantList&) {
    if (!app::hasOApp())
        return nullptr;
    auto* form = new FrmBen(app::oApp().db(), app::oApp().aktbereich);
    if (!form->ok()) {
        delete form;
        return nullptr;
    }
    return form;
}

} // namespace frame
