#include "app/app.h"
#include "engine/Filter.h"
#include "forms/printhook.h"
#include "forms/report_direct.h"
#include "members/frm_edit_mitgl.h"

namespace members {

using engine::Cursor;
using engine::Filter;
using engine::Value;

void frm_edit_mitgl::printStammblatt() {
    Cursor* m = cursor(QStringLiteral("mitgl"));
    if (!m || m->eof() || m->bof())
        return;
    const QString mkqnr = m->value(QStringLiteral("mkqnr")).toText().trimmed();
    const int64_t member = m->recNo();
    const Filter only = Filter::equals(QStringLiteral("mkqnr"), Value(mkqnr));
    // The member's row may hold changes whose save question was cancelled. Under the row buffer
    // every move writes them, so the pointer only moves when it is not already on the member:
    // a filter keeps the pointer on a row it still lists.
    (void)m->setFilter(only);
    if (m->recNo() != member)
        (void)m->goTop();
    if (app::hasOApp() && app::oApp().pdf_printer_treiber_ok)
        (void)forms::printWith(oPRN, QStringLiteral("mitgl_stamm"), only);
    else
        (void)forms::previewReport(QStringLiteral("mitgl_stamm"), *m, {}, this);
    // The restriction goes, and a filter set before goes with it.
    (void)m->setFilter({});
    if (m->recNo() != member) {
        if (auto found = m->seek(QStringLiteral("mkqnr"), Value(mkqnr)); !found.ok() || !*found)
            (void)m->goTop();
    }
    checkrecord();
}

} // namespace members
