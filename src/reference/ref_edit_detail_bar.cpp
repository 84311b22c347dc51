/*
 * Drives the five-button edit form, where a click or a close event leads to a delete, revert,
 * save, new row or close on the list form's current row. buttonClicked() is the single path for
 * the bar: beforeButton() writes the typed text first, the table's checks follow where the action
 * needs them, and refresh() redraws the controls at the end. closeEvent() goes by releasing_ and
 * the close box settings to ask, to accept at once, or to send the close through the Close button.
 */
#include "reference/ref_edit_detail_bar.h"

#include "forms/cmdgrp_for_detail_form.h"
#include "reference/ref_list_form.h"
#include "ui/Dialogs.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace reference {

RefEditDetailBar::RefEditDetailBar(const RefTableDef& def, RefListForm* list)
    : RefEditForm(def, list), bar_(new forms::cmdgrp_for_detail_form(this)) {
    for (int n = 1; n <= 5; ++n) {
        QPushButton* b = bar_->button(n);
        // The field being left keeps the focus: its check runs before the click.
        b->setFocusPolicy(Qt::NoFocus);
        if (!def.editTooltips)
            b->setToolTip(QString());
    }
    bar_->onClick = [this](int value) { buttonClicked(value); };
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, bar_);
}

bool RefEditDetailBar::checksPass() {
    if (!onRow())
        return true;
    // Checks run in the order of the definition and stop at the first failure, so the user sees
    // one message per click.
    for (const ButtonCheck& check : def().buttonChecks) {
        const CheckResult r = check(*this);
        if (!r.passed()) {
            showMessage(r);
            return false;
        }
    }
    return true;
}

void RefEditDetailBar::buttonClicked(int number) {
    if (!beforeButton())
        return;
    switch (number) {
    case forms::cmdgrp_for_detail_form::Delete:
        if (deleteBlocked()) {
            ui::messageBox(
                QStringLiteral("Datensatz kann nicht gelöscht werden.\nEingetragen in anderer Tabelle."),
                QStringLiteral("Löschen"), ui::Icon::Information, ui::Buttons::Ok);
            return;
        }
        if (ui::messageBox(QStringLiteral("Datensatz löschen."), QStringLiteral("Löschen"),
                           ui::Icon::Question, ui::Buttons::OkCancel) != ui::Answer::Ok)
            return;
        if (deleteCurrentRow())
            daten.refresh_mainform(_oformmain);
        break;
    case forms::cmdgrp_for_detail_form::Revert: {
        const ChangedFlagRule& rule = def().changedFlag;
        const bool reverted = daten.verwerfen();
        // With clearedUnconfirmed the flag falls even when verwerfen() returned false;
        // statusaddnew needs a true result.
        if (rule.clearedByRevert && (reverted || rule.clearedUnconfirmed))
            _changed = false;
        if (reverted)
            statusaddnew = false;
        refreshList();
        break;
    }
    case forms::cmdgrp_for_detail_form::Save: {
        if (!checksPass())
            return;
        const bool saved = daten.speichern();
        if (saved || def().changedFlag.clearedUnconfirmed)
            _changed = false;
        if (saved)
            statusaddnew = false;
        // The hook runs after a failed speichern() too, so it must not take the row as saved.
        if (def().afterSave)
            def().afterSave(*this);
        break;
    }
    case forms::cmdgrp_for_detail_form::New:
        if (!checksPass())
            return;
        if (daten.pruefung_ok()) {
            if (def().changedFlag.clearedByNew)
                _changed = false;
            // Clearing comes before the append, so a table with both clearedByNew and setByNew
            // ends with _changed true.
            if (appendNewRow() && def().changedFlag.setByNew)
                _changed = true;
        }
        break;
    case forms::cmdgrp_for_detail_form::Close:
        if (!checksPass())
            return;
        if (daten.pruefung_ok()) {
            // release() comes back through closeEvent() with releasing_ set; the refresh at the
            // end is skipped because the form is closing.
            release();
            return;
        }
        break;
    default:
        return;
    }
    refresh();
}

void RefEditDetailBar::closeEvent(QCloseEvent* event) {
    if (!releasing_ && def().closeBox && def().closeBoxAsks) {
        // The close box asks about the changes; on No or Cancel the form stays open.
        if (!beforeButton() || !closeQuestion()) {
            refreshList();
            refresh();
            event->ignore();
            return;
        }
        activateList();
        closing();
        event->accept();
        return;
    }
    if (releasing_ || def().closeBox) {
        closing();
        // The close box checks nothing and asks nothing: the changes stay in the list form's
        // buffer, where its next question takes them up.
        event->accept();
        // After release() this is not needed, since activateList() has already refreshed the list.
        if (!releasing_ && listForm())
            listForm()->refresh();
        return;
    }
    // Without a close box the window is closed only through the bar's close button.
    event->ignore();
    // When the checks pass, release() closes the form again from inside this call, and that nested
    // event is accepted above through releasing_.
    buttonClicked(forms::cmdgrp_for_detail_form::Close);
}

} // namespace reference
