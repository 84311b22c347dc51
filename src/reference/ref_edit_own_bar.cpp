/*
 * Builds the button row above the base form's controls and sends each click, by number, through
 * one switch. A click and the close box pass the same two gates first, `beforeButton` and then the
 * key check, and stop if either refuses. The save, close and new paths, the close box included,
 * bring `statusaddnew` in line with what is still pending and refresh the list, so both forms
 * agree after a refused or failed step.
 */
#include "reference/ref_edit_own_bar.h"

#include "forms/buttonbar.h"
#include "reference/ref_list_form.h"
#include "ui/Dialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace reference {

namespace {

// The position here is the button number minus one: the constructor, `button` and the cases in
// `buttonClicked` all count on this order. `cmdNew` at index 3, for example, arrives as button 4.
// The pictures in the constructor follow the same order.
const char* const kNames[] = {"cmdUndo", "cmdSave", "cmdClose", "cmdNew", "cmdDelete"};

} // namespace

RefEditOwnBar::RefEditOwnBar(const RefTableDef& def, RefListForm* list) : RefEditForm(def, list) {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("cmdgrp_own_bar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const char* const pictures[] = {"undo.bmp", "save.bmp", "close.bmp", "new.bmp", "del.bmp"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QPushButton(bar);
        b->setObjectName(QLatin1String(kNames[i]));
        b->setIcon(forms::barPicture(QLatin1String(pictures[i])));
        // The field being left keeps the focus: its check runs before the click.
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] { buttonClicked(i + 1); });
    }
    row->addStretch(1);
    // The cast is unchecked: the base constructor must already have given the form a vertical
    // layout. Index 0 puts the bar above everything the base added.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, bar);
}

QPushButton* RefEditOwnBar::button(int number) const {
    return number >= 1 && number <= 5 ? findChild<QPushButton*>(QLatin1String(kNames[number - 1])) : nullptr;
}

bool RefEditOwnBar::keyCheckPasses() {
    // A table without a key check, or a form that stands on no row, passes, so undo, new and close
    // still work on an empty table.
    if (!def().keyCheck || !onRow())
        return true;
    const CheckResult r = def().keyCheck(*this);
    if (r.passed())
        return true;
    showMessage(r);
    return false;
}

void RefEditOwnBar::endAddWhenSettled() {
    engine::Cursor* c = cursor();
    if (!c || !c->hasChanges())
        statusaddnew = false;
}

void RefEditOwnBar::buttonClicked(int number) {
    if (!beforeButton() || !keyCheckPasses())
        return;
    engine::Cursor* c = cursor();
    switch (number) {
    case 1:
        c->revert(engine::CommitScope::AllRows);
        // Discarding an appended row can leave the cursor past the end. It then goes to the last
        // row, unless the table has no rows at all.
        if (c->eof() && c->rowCount() > 0)
            (void)c->goBottom();
        statusaddnew = false;
        if (def().afterRevert)
            def().afterRevert(*this);
        refreshList();
        break;
    case 2: {
        const bool go = daten.daten_geaendert();
        endAddWhenSettled();
        // A true answer ends new-row mode in any case. After a false one the mode ends only if
        // nothing is pending, so a new row whose save was cancelled is still treated as new.
        if (go)
            statusaddnew = false;
        refreshList();
        break;
    }
    case 3:
        if (closeQuestion()) {
            release();
            // Returns past the `refresh` at the end, because the form is being released.
            return;
        }
        endAddWhenSettled();
        refreshList();
        break;
    case 4:
        if (def().newRefusal) {
            showMessage(*def().newRefusal);
            break;
        }
        // The pending row is settled before another is appended. On a false answer no row is added
        // and the user stays where they were.
        if (daten.daten_geaendert())
            appendNewRow();
        else
            endAddWhenSettled();
        refreshList();
        break;
    case 5:
        if (def().deleteAlwaysRefused || deleteBlocked()) {
            ui::messageBox(QStringLiteral("Löschen nicht möglich.\n") + def().deleteRefusal,
                           QStringLiteral("Hinweis"), ui::Icon::Information, ui::Buttons::Ok);
            return;
        }
        if (ui::messageBox(QStringLiteral("Datensatz löschen?"), QStringLiteral("Löschen"),
                           ui::Icon::Question, ui::Buttons::OkCancel) != ui::Answer::Ok)
            return;
        // A table's own `deleteRow` takes the place of `deleteCurrentRow`. Only a true result
        // moves to the first row, since the current one is then gone; after a refusal the cursor
        // stays on its row.
        if (def().deleteRow ? def().deleteRow(*this) : deleteCurrentRow())
            (void)c->goTop();
        refreshList();
        break;
    default:
        return;
    }
    refresh();
}

void RefEditOwnBar::closeEvent(QCloseEvent* event) {
    // Once the form is being released the decision has been made, so neither the key check nor the
    // question runs again.
    if (releasing_) {
        closing();
        event->accept();
        return;
    }
    if (!beforeButton() || !keyCheckPasses()) {
        event->ignore();
        return;
    }
    // A refused close leaves the form open, and the question may still have changed the row, so
    // mode, list and controls are brought up to date as for button 3.
    if (!closeQuestion()) {
        endAddWhenSettled();
        refreshList();
        refresh();
        event->ignore();
        return;
    }
    activateList();
    closing();
    event->accept();
}

} // namespace reference
