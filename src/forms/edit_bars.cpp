/*
 * Carries out the buttons of three kinds of edit form, mostly on the form's main cursor. The
 * EditBar constructor creates the same six buttons for each bar, and the bar's runDefault picks
 * the action by button name and returns whether it went through; an unknown name gives false.
 * Pending changes are checked before a blank row is appended, and a delete first needs a row under
 * the cursor and a Yes. EditNoNavHost builds its own bar, which turns the form's key control on or
 * off as rows are added, saved or deleted.
 */
#include "forms/edit_bars.h"

#include "forms/checkdata.h"
#include "forms/edit_no_nav_host.h"
#include "forms/mv_edit_detail.h"
#include "forms/mv_edit_form.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QPushButton>

namespace forms {

using engine::CommitScope;
using engine::Cursor;

bool askDelete() {
    return ui::messageBox(text::kDeleteQuestion, text::kDeleteCaption, ui::Icon::Question,
                          ui::Buttons::YesNo) == ui::Answer::Yes;
}

void reportNotDeleted(const QString& why) {
    ui::messageBox(text::kNotDeleted + QStringLiteral("\n") + why, text::kDeleteCaption,
                   ui::Icon::Information);
}

// The button names given here are the strings the runDefault methods compare; a name changed in
// one place alone leaves its button without an action there.
EditBar::EditBar(QWidget* form, const QString& objectName, const QString& printTip) : ButtonBar(form) {
    setObjectName(objectName);
    addButton(QStringLiteral("cmdClose"), QStringLiteral("close.bmp"), QStringLiteral("Formular schließen"));
    addButton(QStringLiteral("cmdSave"), QStringLiteral("save.bmp"), QStringLiteral("Änderung speichern"));
    addButton(QStringLiteral("cmdDelete"), QStringLiteral("del.bmp"), QStringLiteral("Datensatz löschen"));
    addButton(QStringLiteral("cmdUndo"), QStringLiteral("undo.bmp"), QStringLiteral("Änderung zurücknehmen"));
    addButton(QStringLiteral("cmdAddNew"), QStringLiteral("new.bmp"),
              QStringLiteral("Neuen Datensatz anfügen"));
    addButton(QStringLiteral("cmdPrint"), QStringLiteral("print.bmp"), printTip);
    addStretch();
}

// ---- nav_tbl ---------------------------------------------------------------------------------

nav_tbl::nav_tbl(mv_edit_form& form)
    : EditBar(&form, QStringLiteral("Nav_tbl1"), QStringLiteral("Bericht drucken")), form_(form) {}

bool nav_tbl::runDefault(const QString& name) {
    Cursor* main = form_.cursor(form_.setMainAlias());
    if (name == QLatin1String("cmdClose"))
        return form_.QueryUnload();
    if (name == QLatin1String("cmdSave"))
        return form_.checkdata();
    if (name == QLatin1String("cmdDelete")) {
        if (!main || main->eof() || main->bof() || !askDelete())
            return false;
        if (engine::Status s = deleteCurrentRow(form_.session(), *main, form_.setCheckAlias()); !s) {
            reportNotDeleted(s.error().message);
            form_.refreshSet();
            return false;
        }
        form_.listeRefresh();
        form_.refreshSet();
        ui::messageBox(text::kDeleted, text::kDeleteCaption, ui::Icon::Information);
        return true;
    }
    if (name == QLatin1String("cmdUndo")) {
        if (main) {
            main->revert(CommitScope::AllRows);
            // If the cursor stands past its last row after the revert, one step back returns it to
            // a row, provided the table has one.
            if (main->eof())
                (void)main->skip(-1);
        }
        form_.refreshSet();
        return true;
    }
    if (name == QLatin1String("cmdAddNew")) {
        // checkdata comes first so that pending changes are settled before the cursor leaves the
        // row; a false result stops the append.
        if (!form_.checkdata() || !main)
            return false;
        if (engine::Status s = main->appendBlank(); !s) {
            ui::showErrorBox(s.error(), QStringLiteral("cmdAddNew.Click"));
            return false;
        }
        form_.refreshSet();
        return true;
    }
    if (name == QLatin1String("cmdPrint")) {
        // The control name is built from the key field, so a field `nr` is read from `txt_nr`. The
        // value is stored before checkdata and stays stored when the check fails.
        form_.setIndexValue() = form_.controlText(QStringLiteral("txt_") + form_.setKeyField());
        if (!form_.checkdata())
            return false;
        return printWith(form_.oPRN, form_.creportname, {});
    }
    return false;
}

// ---- nav_edit_detail -------------------------------------------------------------------------

nav_edit_detail::nav_edit_detail(mv_edit_detail& form)
    : EditBar(&form, QStringLiteral("Nav_edit_detail1"), QStringLiteral("Bericht drucken")), form_(form) {}

bool nav_edit_detail::runDefault(const QString& name) {
    Cursor* main = form_.cursor(form_._main_alias);
    if (name == QLatin1String("cmdClose"))
        return form_.QueryUnload();
    if (name == QLatin1String("cmdSave"))
        return save();
    if (name == QLatin1String("cmdDelete"))
        return deleteRow();
    if (name == QLatin1String("cmdUndo")) {
        if (main)
            main->revert(CommitScope::AllRows);
        form_.Refresh();
        return true;
    }
    if (name == QLatin1String("cmdAddNew")) {
        if (!form_.checkdata() || !main)
            return false;
        // Both values are taken before appendBlank, so they describe the place the cursor held
        // before the new row.
        form_._oldrecno = main->recNo();
        form_._eof_for_append = main->eof();
        if (engine::Status s = main->appendBlank(); !s) {
            ui::showErrorBox(s.error(), QStringLiteral("cmdAddNew.Click"));
            return false;
        }
        form_.Refresh();
        return true;
    }
    if (name == QLatin1String("cmdPrint")) {
        form_._index_value = form_.controlText(QStringLiteral("txt_") + form_._feld_spalte1);
        if (!form_.checkdata())
            return false;
        return printWith(form_.oPRN, form_.creportname, {});
    }
    return false;
}

// Commits the main cursor itself, where the other two bars save through the form's checkdata.
// Without an open main cursor nothing is committed and the result is true. The form is refreshed
// after a failure too.
bool nav_edit_detail::save() {
    form_.writeBindings();
    Cursor* main = form_.cursor(form_._main_alias);
    bool ok = true;
    if (main) {
        const engine::Status s = main->commit(CommitScope::AllRows, true);
        ok = s.ok();
        if (!ok && s.number() == engine::ErrUniqueViolated)
            form_._doppelter_key();
        else if (!ok)
            ui::messageBox(QStringLiteral("Fehler Nr.: %1ist aufgetreten.").arg(s.number()),
                           text::kSaveCaption, ui::Icon::Information);
    }
    form_.Refresh();
    return ok;
}

bool nav_edit_detail::deleteRow() {
    Cursor* main = form_.cursor(form_._main_alias);
    if (!main || main->eof() || main->bof() || !askDelete())
        return false;
    // Must be read before the delete, while the cursor still stands on the row. With records 3, 5
    // and 9, deleting 5 gives 9 and the cursor goes there; deleting 9 gives 0, so goBottom moves
    // to 5. If the deleted row was the only one, rowCount() is 0 and skip(1) runs.
    const int64_t next = nextVisibleRecNo(*main);
    if (engine::Status s = deleteCurrentRow(form_.session(), *main, form_._acheckAlias); !s) {
        reportNotDeleted(s.error().message);
        form_.Refresh();
        return false;
    }
    // One row forward; from the last row back onto the new last row.
    if (next != 0)
        (void)main->goTo(next);
    else if (main->rowCount() > 0)
        (void)main->goBottom();
    else
        (void)main->skip(1);
    form_.Refresh();
    return true;
}

// ---- edit_no_nav -----------------------------------------------------------------------------

edit_no_nav::edit_no_nav(EditNoNavHost& form)
    : EditBar(&form, QStringLiteral("edit_no_nav1"), QStringLiteral("Kurzliste drucken...")), form_(form) {}

bool edit_no_nav::runDefault(const QString& name) {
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
    if (name == QLatin1String("cmdPrint")) {
        // The selected cursor's filter goes to the print call, where the other two bars pass an
        // empty one; with nothing selected it is empty here too.
        Cursor* c = form_.session().selected();
        return printWith(form_.oPRN, form_.creportname, c ? c->filter() : engine::Filter());
    }
    return false;
}

bool edit_no_nav::save() {
    form_.writeBindings();
    // The check reports a failed commit itself; only a save that went through is confirmed, not
    // one whose changes the user threw away.
    form_._lastcheck_discarded = false;
    if (!form_.dataok() || !form_.checkdata())
        return false;
    // The flag was reset before the check because a true left by an earlier one would hold back
    // this confirmation.
    if (!form_._lastcheck_discarded)
        ui::messageBox(text::kDataSaved, text::kSaveCaption, ui::Icon::Information);
    // Ends the state add() set up: the new-row flag is cleared and the key control, enabled for
    // the new row, is disabled again.
    form_.statusaddnew = false;
    form_._enabled_control(form_._primary_key_control, false);
    return true;
}

bool edit_no_nav::deleteRow() {
    Cursor* main = form_.cursor(form_._main_alias);
    if (!main || main->eof() || main->bof() || !askDelete())
        return false;
    if (engine::Status s = deleteCurrentRow(form_.session(), *main, {}); !s) {
        reportNotDeleted(s.error().message);
        form_.Refresh();
        return false;
    }
    form_._enabled_control(form_._primary_key_control, false);
    form_._delete_node();
    form_.Refresh();
    return true;
}

// Asks before reverting, which the undo of the other two bars does not. After a Yes the flag is
// cleared and the form refreshed even if no main cursor is open.
bool edit_no_nav::undo() {
    if (ui::messageBox(QStringLiteral("Änderungen verwerfen?"), text::kDeleteCaption, ui::Icon::Question,
                       ui::Buttons::YesNo) != ui::Answer::Yes)
        return false;
    if (Cursor* main = form_.cursor(form_._main_alias))
        main->revert(CommitScope::AllRows);
    form_.statusaddnew = false;
    form_.Refresh();
    return true;
}

bool edit_no_nav::add() {
    if (!form_.dataok() || !form_.checkdata())
        return false;
    Cursor* main = form_.cursor(form_._main_alias);
    if (!main)
        return false;
    // A failed append returns before the new-row flag is set and the key control enabled, so the
    // form does not enter the state for a new row.
    if (engine::Status s = main->appendBlank(); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("cmdAddNew.Click"));
        return false;
    }
    form_.statusaddnew = true;
    form_._get_next_key_value(form_._primary_key_control);
    form_._enabled_control(form_._primary_key_control, true);
    form_.Refresh();
    return true;
}

// ---- the host of edit_no_nav -----------------------------------------------------------------

EditNoNavHost::EditNoNavHost(engine::Database& db, QWidget* parent) : EditBase(db, parent) {
    build();
}

EditNoNavHost::EditNoNavHost(engine::DataSession& session, QWidget* parent) : EditBase(session, parent) {
    build();
}

void EditNoNavHost::build() {
    // Has to run in both constructors, since resizeEvent uses the bar without a null test.
    edit_no_nav1 = new edit_no_nav(*this);
}

void EditNoNavHost::resizeEvent(QResizeEvent* e) {
    EditBase::resizeEvent(e);
    edit_no_nav1->Resize();
}

void EditNoNavHost::_enabled_control(const QString& name, bool enabled) {
    // An empty name or `-` means no control; a name that findChild, which compares with case, does
    // not find is ignored.
    if (name.isEmpty() || name == QLatin1String("-"))
        return;
    if (QWidget* w = findChild<QWidget*>(name))
        w->setEnabled(enabled);
}

} // namespace forms
