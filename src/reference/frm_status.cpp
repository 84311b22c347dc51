/*
 * Edits one row of `status` through a single text field and guards its deletion. `open` builds the
 * form on the application's data session, lets `Init` take the caller's arguments, and only then
 * binds the field and refreshes. Both guards work on the session's current row: `dataok` writes
 * the field into the row before testing it, and `deleteStatus` searches the members for the row's
 * number before the bar's own delete runs.
 */
#include "reference/frm_status.h"

#include "app/app.h"
#include "engine/Cursor.h"
#include "forms/buttonbar.h"
#include "forms/controls.h"
#include "forms/edit_bars.h"
#include "forms/key_used.h"
#include "reference/frmtblview.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QFormLayout>
#include <QVBoxLayout>

namespace reference {

namespace {
// Alias, table and key field share this one name, so the constant stands for the cursor in
// `cursor(kStatus)` and for the field in `value(kStatus)`.
const QString kStatus = QStringLiteral("status");
}

FrmStatus::FrmStatus(engine::DataSession& session, QWidget* parent) : forms::FormEditNoNav(session, parent) {
    setObjectName(QStringLiteral("frm_status"));
    setWindowTitle(QStringLiteral("Status bearbeiten..."));
    _main_alias = kStatus;
    _primary_key = kStatus;
    _count_checkalias = 1;
    _primary_txt_control = QStringLiteral("txtStatusbez");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, edit_no_nav1->sizeHint().height() + 8, 8, 8);
    auto* fields = new QFormLayout;
    txtStatusbez = new forms::txt(this);
    txtStatusbez->setObjectName(QStringLiteral("txtStatusbez"));
    fields->addRow(QStringLiteral("Bezeichnung"), txtStatusbez);
    layout->addLayout(fields);
    layout->addStretch(1);
    resize(420, 140);
    edit_no_nav1->setClick(QStringLiteral("cmdDelete"), [this] { return deleteStatus(); });
}

QWidget* FrmStatus::open(const QVariantList& args) {
    if (!app::hasOApp())
        return nullptr;
    auto* form = new FrmStatus(app::oApp().datasession());
    // Missing first or second arguments become empty strings, but the key stays unset unless a
    // third argument was passed, so `Init` can tell "no key" from an empty one.
    std::optional<engine::Value> key;
    if (args.size() > 2)
        key = engine::Value::fromVariant(args[2]);
    if (!form->Init(args.value(0).toString(), args.value(1).toString(), key)) {
        delete form;
        return nullptr;
    }
    form->bind(kStatus, QStringLiteral("statusbez"), form->txtStatusbez);
    form->Refresh();
    return form;
}

// Without a current row there is nothing to test and the answer is true. The text is trimmed
// first, so a name made of blanks counts as missing.
bool FrmStatus::dataok() {
    writeBindings();
    engine::Cursor* c = cursor(kStatus);
    if (!c || c->eof() || c->bof())
        return true;
    if (c->value(QStringLiteral("statusbez")).toText().trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Bezeichnung fehlt"), QStringLiteral("Speichern"),
                       ui::Icon::Information);
        txtStatusbez->setFocus();
        return false;
    }
    return true;
}

bool FrmStatus::deleteStatus() {
    engine::Cursor* c = cursor(kStatus);
    // A status that a member still carries stays; the refusal comes before the question.
    if (c && !c->eof() && !c->bof()) {
        const engine::Value number = c->value(kStatus);
        auto used = forms::keyUsed(session().database(), QStringLiteral("mitgl"), kStatus, number,
                                   forms::KeyKind::Number);
        if (!used.ok()) {
            // A failed lookup refuses the deletion as well: without an answer, the status might
            // still be in use.
            ui::showErrorBox(used.status().error(), objectName());
            return false;
        }
        if (*used) {
            ui::messageBox(
                QStringLiteral("Datensatz kann nicht gelöscht werden.\nEingetragen in anderer Tabelle."),
                QStringLiteral("Löschen"), ui::Icon::Information);
            return false;
        }
    }
    return edit_no_nav1->runDefault(QStringLiteral("cmdDelete"));
}

void FrmStatus::Activate() {
    forms::FormEditNoNav::Activate();
    txtStatusbez->setFocus();
}

void FrmStatus::Refresh() {
    forms::FormEditNoNav::Refresh();
    // Without a current row (the table after its last row) there is nothing to type into.
    engine::Cursor* c = cursor(kStatus);
    txtStatusbez->setEnabled(c && !c->eof() && !c->bof());
}

void FrmStatus::showEvent(QShowEvent* e) {
    forms::FormEditNoNav::showEvent(e);
    FrmTblview::placeBeside(this);
}

} // namespace reference
