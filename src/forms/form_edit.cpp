/*
 * Puts a check in front of the navigation bar's add and print actions: when it returns false, the
 * bar's default action is not run.
 */
#include "forms/form_edit.h"

#include "forms/nav.h"

namespace forms {

form_edit::form_edit(engine::Database& db, QWidget* parent) : NavFormBase(db, parent) {
    Nav1->setClick(QStringLiteral("cmdAddNew"),
                   [this] { return checkdata() && Nav1->runDefault(QStringLiteral("cmdAddNew")); });
    Nav1->setClick(QStringLiteral("cmdPrint"), [this] {
        if (!dataok())
            return false;
        // "alias.filter"; without a filter the report gets none.
        engine::Cursor* c = session().selected();
        cfilter = c && !c->filter().isEmpty() ? c->alias() + QStringLiteral(".") + c->filter().display()
                                              : QString();
        return Nav1->runDefault(QStringLiteral("cmdPrint"));
    });
}

bool form_edit::checkdata() {
    // Control contents must reach the buffers first; otherwise the question would be decided
    // without the user's latest typing.
    writeBindings();
    return checkAllOnce(session(), _acheckAlias).proceed;
}

} // namespace forms
