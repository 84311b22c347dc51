/*
 * Provides an edit page above a navigation bar that works alone or inside a form set. The optional
 * formSet pointer decides whose main alias is used and whether redisplays reach the set as well.
 * checkdata brings the controls' values into the cursors before it asks about pending changes, and
 * closing depends on its answer.
 */
#include "forms/mv_edit_form.h"

#include "app/app.h"
#include "forms/edit_bars.h"

#include <QVBoxLayout>

namespace forms {

mv_edit_form::mv_edit_form(engine::Database& db, QWidget* parent) : EditBase(db, parent) {
    build();
}

mv_edit_form::mv_edit_form(engine::DataSession& session, QWidget* parent) : EditBase(session, parent) {
    build();
}

void mv_edit_form::build() {
    setWindowIcon(graphicsPicture(QStringLiteral("zorv.ico")));
    auto* layout = new QVBoxLayout(this);
    body_ = new QWidget(this);
    layout->addWidget(body_, 1);
    Nav_tbl1 = new nav_tbl(*this);
    layout->addWidget(Nav_tbl1);
}

void mv_edit_form::resizeEvent(QResizeEvent* e) {
    EditBase::resizeEvent(e);
    Nav_tbl1->Resize();
}

void mv_edit_form::refreshSet() {
    if (formSet)
        formSet->Refresh();
    Refresh();
}

void mv_edit_form::listeRefresh() {
    if (formSet)
        formSet->_liste_refresh();
}

void mv_edit_form::Init() {
    selectnumber = session().selectedAlias();
    checkrecord();
    if (app::hasOApp()) {
        // Without a cursor for the main alias the list is emptied, so _felder does not keep the
        // fields of a form opened earlier.
        engine::Cursor* c = cursor(setMainAlias());
        app::oApp()._felder = c ? c->layout().fields : std::vector<engine::FieldDef>{};
    }
}

bool mv_edit_form::checkdata() {
    writeBindings();
    PerAliasRules rules;
    rules.refresh = [this] { refreshSet(); };
    // A change in a row other than the current one is asked about as well, never dropped.
    rules.anyPendingRow = true;
    return checkEachAlias(session(), _acheckAlias, rules).proceed;
}

bool mv_edit_form::QueryUnload() {
    if (!checkdata())
        return false;
    // The page is only hidden: unlike mv_edit_detail it keeps its bindings and is not released
    // here, so it can be shown again.
    hide();
    return true;
}

} // namespace forms
