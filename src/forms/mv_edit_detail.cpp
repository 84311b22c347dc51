/*
 * Takes one row of a sub-table through opening, editing, saving and closing. openDetail sets up
 * the filtered cursor and names the alias that checkdata later asks about, so it has to run before
 * the form is used. Confirmed saves and closing both go through checkdata, whose outcome stays in
 * lastCheck_ for saveConfirmed to read. After a save, keepShown swaps the filter when the old one
 * would leave the form without a row.
 */
#include "forms/mv_edit_detail.h"

#include "engine/Database.h"
#include "forms/edit_bars.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace forms {

using engine::Cursor;

mv_edit_detail::mv_edit_detail(engine::Database& db, QWidget* parent) : EditBase(db, parent) {
    setupBar();
}

// The main table belongs to the caller's session here, so QueryUnload has to take this form's
// filter off it again.
mv_edit_detail::mv_edit_detail(engine::DataSession& shared, QWidget* parent) : EditBase(shared, parent) {
    ownsMain_ = false;
    setupBar();
}

void mv_edit_detail::setupBar() {
    setWindowIcon(graphicsPicture(QStringLiteral("zorv.ico")));
    auto* layout = new QVBoxLayout(this);
    body_ = new QWidget(this);
    layout->addWidget(body_, 1);
    Nav_edit_detail1 = new nav_edit_detail(*this);
    layout->addWidget(Nav_edit_detail1);
    Nav_edit_detail1->setClick(QStringLiteral("cmdSave"), [this] {
        if (_confirmed_save)
            return saveConfirmed();
        // Taken before the write, while the cursor still stands on the edited row; afterwards the
        // old filter may no longer show it.
        const engine::Filter row = rowRestriction();
        const bool ok = Nav_edit_detail1->runDefault(QStringLiteral("cmdSave"));
        if (ok)
            keepShown(row);
        return ok;
    });
    Nav_edit_detail1->setClick(QStringLiteral("cmdAddNew"), [this] {
        if (!Nav_edit_detail1->runDefault(QStringLiteral("cmdAddNew")))
            return false;
        newRowDefaults();
        Refresh();
        return true;
    });
}

void mv_edit_detail::resizeEvent(QResizeEvent* e) {
    EditBase::resizeEvent(e);
    Nav_edit_detail1->Resize();
}

void mv_edit_detail::Init() {
    checkrecord();
    _main_alias = session().selectedAlias();
}

bool mv_edit_detail::openDetail(const QString& table, const engine::Filter& restriction,
                                const QString& caption) {
    // A cursor already open under this alias is used as it is, so a form on a shared session works
    // on the caller's table.
    Cursor* c = cursor(table);
    if (!c) {
        auto opened = session().openTable(engine::kAreaSchema, table, table, engine::Buffering::Row);
        if (!opened.ok()) {
            ui::showErrorBox(opened.status().error(), objectName() + QStringLiteral(".Init"));
            return false;
        }
        c = *opened;
    }
    (void)session().select(table);
    // Init takes the selected alias as _main_alias, so the table must be selected before this call
    // and the check list filled after it.
    Init();
    _acheckAlias = {_main_alias};
    setWindowTitle(caption);
    // Print belongs to form sets; a member detail form has none.
    if (QPushButton* print = Nav_edit_detail1->button(QStringLiteral("cmdPrint")))
        print->setEnabled(false);
    // Only a cursor taken over can need the switch, since the one opened above was asked for row
    // buffering. When the switch fails, opening goes on and can still answer true, with the
    // changing buttons and the controls disabled.
    if (c->buffering() != engine::Buffering::Row && !c->setBuffering(engine::Buffering::Row).ok()) {
        ui::messageBox(text::kNoBuffering, QString());
        for (const char* name : {"cmdSave", "cmdDelete", "cmdUndo", "cmdAddNew"})
            Nav_edit_detail1->button(QLatin1String(name))->setEnabled(false);
        body_->setEnabled(false);
    }
    restriction_ = restriction;
    if (engine::Status s = c->setFilter(restriction); !s) {
        ui::showErrorBox(s.error(), objectName() + QStringLiteral(".Init"));
        return false;
    }
    (void)c->goTop();
    Refresh();
    return true;
}

bool mv_edit_detail::checkdata() {
    writeBindings();
    // Read after writeBindings, so an override that builds its filter from the key sees the value
    // just typed.
    const engine::Filter row = rowRestriction();
    PerAliasRules rules;
    rules.onDuplicate = [this] { _doppelter_key(); };
    rules.refresh = [this] { Refresh(); };
    // Other aliases in the check list may be written too, but only the main one decides which row
    // is shown.
    rules.afterSave = [this, row](Cursor& c) {
        if (c.alias() == _main_alias)
            keepShown(row);
    };
    lastCheck_ = checkEachAlias(session(), _acheckAlias, rules);
    return lastCheck_.proceed;
}

// Does nothing while the cursor stands on a row. If the filter asked for key 5, the row was saved
// with key 7 and the cursor ended at eof, a row restriction for key 7 brings it back. An empty
// restriction is refused, as it would show the whole table.
void mv_edit_detail::keepShown(const engine::Filter& row) {
    Cursor* c = cursor(_main_alias);
    if (!c || !c->eof() || row.isEmpty())
        return;
    restriction_ = row;
    (void)c->setFilter(row);
    (void)c->goTop();
    Refresh();
}

bool mv_edit_detail::_doppelter_key() {
    // The duplicate is looked up with _feld_spalte1 and _index_value, so both must describe the
    // key before a save can run into one.
    const bool r = doppelterKey(session(), _main_alias, _feld_spalte1, _index_value);
    Refresh();
    return r;
}

bool mv_edit_detail::saveConfirmed() {
    writeBindings();
    if (!dataok()) {
        ui::messageBox(text::kIncomplete, text::kSaveCaption, ui::Icon::Information);
        return false;
    }
    if (!checkdata())
        return false;
    // checkdata can let the caller go on although the changes were discarded; no success message
    // may appear then.
    if (!lastCheck_.discarded)
        ui::messageBox(text::kChangeSaved, text::kSaveCaption, ui::Icon::Information);
    Refresh();
    return true;
}

// Nothing is taken down until checkdata agrees, so a refused close leaves filter and bindings
// intact and the form usable.
bool mv_edit_detail::QueryUnload() {
    if (!checkdata())
        return false;
    // The caller's table shows all its rows again; an own table goes with the form's session.
    if (!ownsMain_)
        if (Cursor* c = cursor(_main_alias)) {
            (void)c->setFilter({});
            (void)c->goTop();
        }
    unbindAll();
    release();
    return true;
}

} // namespace forms
