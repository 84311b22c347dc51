/*
 * Carries out the standard buttons of an edit form on the cursors of its session. runDefault maps
 * a button name to an action and answers whether it went through. Steps, deletes and adds act on
 * the selected cursor, while undo and the end tests of next and previous look at the form's main
 * alias. Moving and saving first pass the form's checkdata, so pending changes are settled before
 * the row changes. Adding a row locks most buttons until save or undo unlocks them.
 */
#include "forms/nav.h"

#include "forms/checkdata.h"
#include "forms/edit_base.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"

#include <QPushButton>

namespace forms {

using engine::Cursor;

// The names are keys as well: runDefault and setAddButtons compare or look up these exact strings,
// so a name changed here must be changed there too.
nav::nav(EditBase& form) : ButtonBar(&form), form_(form) {
    setObjectName(QStringLiteral("Nav1"));
    addButton(QStringLiteral("cmdTop"), QStringLiteral("first.bmp"), QStringLiteral("Zum ersten Datensatz"));
    addButton(QStringLiteral("cmdNext"), QStringLiteral("next.bmp"), QStringLiteral("Nächster Datensatz"));
    addButton(QStringLiteral("cmdBot"), QStringLiteral("last.bmp"), QStringLiteral("Letzter Datensatz"));
    addButton(QStringLiteral("cmdPrev"), QStringLiteral("previous.bmp"),
              QStringLiteral("Vorheriger Datensatz"));
    addButton(QStringLiteral("cmdClose"), QStringLiteral("close.bmp"), QStringLiteral("Formular schließen"));
    addButton(QStringLiteral("cmdSave"), QStringLiteral("save.bmp"), QStringLiteral("Änderung speichern"));
    addButton(QStringLiteral("cmdDelete"), QStringLiteral("del.bmp"), QStringLiteral("Datensatz löschen"));
    addButton(QStringLiteral("cmdUndo"), QStringLiteral("undo.bmp"), QStringLiteral("Änderung zurücknehmen"));
    addButton(QStringLiteral("cmdAddNew"), QStringLiteral("new.bmp"),
              QStringLiteral("Neuen Datensatz anfügen"));
    addButton(QStringLiteral("cmdPrint"), QStringLiteral("print.bmp"), QStringLiteral("Bericht drucken"));
    addButton(QStringLiteral("cmdSort"), QStringLiteral("sortasc.bmp"),
              QStringLiteral("Sortierreihenfolge ändern"));
    addButton(QStringLiteral("cmdFilter"), QStringLiteral("filter_16.bmp"),
              QStringLiteral("Filter bearbeiten"));
    addStretch();
}

Cursor* nav::current() const {
    return form_.session().selected();
}

// Falls back to the selected cursor when the form names no main alias or that alias has no cursor.
Cursor* nav::main() const {
    Cursor* c = form_._amainalias.isEmpty() ? nullptr : form_.cursor(form_._amainalias);
    return c ? c : current();
}

bool nav::runDefault(const QString& name) {
    if (name == QLatin1String("cmdTop") || name == QLatin1String("cmdNext") ||
        name == QLatin1String("cmdBot") || name == QLatin1String("cmdPrev"))
        return move(name);
    if (name == QLatin1String("cmdClose"))
        return form_.QueryUnload();
    if (name == QLatin1String("cmdSave"))
        return save();
    if (name == QLatin1String("cmdDelete"))
        return deleteRow();
    if (name == QLatin1String("cmdUndo"))
        return undo();
    if (name == QLatin1String("cmdAddNew"))
        return add();
    if (name == QLatin1String("cmdPrint"))
        return print();
    if (name == QLatin1String("cmdSort")) {
        Cursor* c = current();
        if (!c)
            return false;
        // alias, its own index, the custom index named after the alias, no calling form
        return ui::FormRegistry::instance()
            .doformreturnvalue(QStringLiteral("_sort"), {c->alias(), c->tableName(), c->alias(), QVariant()})
            .has_value();
    }
    if (name == QLatin1String("cmdFilter"))
        return ui::FormRegistry::instance()
            .doformreturnvalue(QStringLiteral("_filterdialog"), {QVariant::fromValue<QObject*>(&form_)})
            .has_value();
    return false;
}

bool nav::move(const QString& name) {
    // Asked before the cursor is moved, so a refusal leaves the user on the row with the unsettled
    // changes.
    if (!form_.checkdata())
        return false;
    Cursor* c = current();
    if (!c)
        return false;
    // The end tests below read the main cursor but the step is made on the selected one; the two
    // differ when another alias is selected.
    engine::Status s;
    if (name == QLatin1String("cmdTop")) {
        s = c->goTop();
    } else if (name == QLatin1String("cmdBot")) {
        s = c->goBottom();
    } else if (name == QLatin1String("cmdNext")) {
        // Not checked after the step: from the last row the table goes past its end.
        if (Cursor* m = main(); m && !m->eof())
            s = c->skip(1);
    } else if (Cursor* m = main(); m && !m->bof()) {
        s = c->skip(-1);
        if (s.ok() && c->bof())
            s = c->goTop(); // previous on the first row keeps the first row
    }
    if (!s.ok()) {
        ui::showErrorBox(s.error(), name + QStringLiteral(".Click"));
        return false;
    }
    form_.checkrecord();
    form_.Refresh();
    return true;
}

// There is no write of its own here: the controls' values go to the cursor and the form's
// checkdata settles them. Only its consent ends the add state; after a failure the buttons locked
// by add stay locked, and the row can be corrected or undone.
bool nav::save() {
    form_.writeBindings();
    if (form_.checkdata()) {
        enabledctrl();
        return true;
    }
    ui::messageBox(QStringLiteral("Speichern fehlgeschlagen."), QStringLiteral("Fehler beim Speichern"),
                   ui::Icon::Information);
    return false;
}

bool nav::deleteRow() {
    // Past either end there is no row to delete, so the question is not asked at all.
    Cursor* c = current();
    if (!c || c->eof() || c->bof())
        return false;
    if (ui::messageBox(text::kDeleteQuestion, text::kDeleteCaption, ui::Icon::Question, ui::Buttons::YesNo) !=
        ui::Answer::Yes)
        return false;
    // Has to be fetched before the delete, while the cursor still stands on the row whose
    // successor is wanted; 0 means there is none. With rows 1, 2, 3 and row 3 deleted, the steps
    // below go to row 2, then past the end, then two back to row 1.
    const int64_t next = nextVisibleRecNo(*c);
    engine::Status s = c->deleteRow();
    if (s.ok())
        s = c->commit(engine::CommitScope::CurrentRow, true);
    // Covers a failed delete and a failed commit alike; the revert takes back the pending
    // deletion, so the row stays and the user learns the reason.
    if (!s.ok()) {
        c->revert(engine::CommitScope::CurrentRow);
        ui::messageBox(text::kNotDeleted + QStringLiteral("\n") + s.error().message, text::kDeleteCaption,
                       ui::Icon::Information);
        form_.Refresh();
        return false;
    }
    // One row forward; past the end two rows back from the end (the deleted row is gone, so
    // with two rows left this is the second-last, with one left before the first).
    if (next != 0) {
        (void)c->goTo(next);
    } else {
        (void)c->goBottom();
        (void)c->skip(1);
        (void)c->skip(-2);
    }
    form_.Refresh();
    return true;
}

// Drops the pending changes of every row of the main cursor, not just the current one; other
// aliases keep theirs. It answers true even without a cursor, and the buttons are unlocked in
// either case.
bool nav::undo() {
    if (Cursor* m = main())
        m->revert(engine::CommitScope::AllRows);
    enabledctrl();
    form_.checkrecord();
    form_.Refresh();
    return true;
}

bool nav::add() {
    Cursor* c = current();
    if (!c)
        return false;
    // The add state is set only after a successful append, so a failure leaves the buttons usable
    // and statusaddnew unchanged.
    if (engine::Status s = c->appendBlank(); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("cmdAddNew.Click"));
        return false;
    }
    // From here on save and undo are the two actions of this bar that lead out of the add state,
    // since both end in enabledctrl.
    setAddButtons(false);
    form_.statusaddnew = true;
    form_.Refresh();
    return true;
}

bool nav::print() {
    return printWith(form_.oPRN, form_.creportname, printFilter());
}

// The cursor's filter is passed on only while the form's cfilter is set; otherwise the report gets
// an empty filter, even if the cursor itself is restricted.
engine::Filter nav::printFilter() const {
    Cursor* c = current();
    return c && !form_.cfilter.isEmpty() ? c->filter() : engine::Filter();
}

// Save, undo, sort and filter are not in this list and keep their state. A name without a button
// is skipped, so a bar that lacks some of them can use this as well.
void nav::setAddButtons(bool enabled) {
    for (const char* n :
         {"cmdTop", "cmdNext", "cmdPrev", "cmdBot", "cmdDelete", "cmdPrint", "cmdClose", "cmdAddNew"})
        if (QPushButton* b = button(QLatin1String(n)))
            b->setEnabled(enabled);
}

// Reverses what add did: the flag and the buttons have to change together, or the form would still
// count as adding while the user can already move on.
void nav::enabledctrl() {
    form_.statusaddnew = false;
    setAddButtons(true);
}

} // namespace forms
