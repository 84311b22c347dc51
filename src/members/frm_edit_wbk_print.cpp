// The printout of the card form: every card of the owner that has entries, one line per entry,
// cards in the order of their ids and entries by their running number. What is stored is printed;
// pending changes are not saved first.
#include "members/frm_edit_wbk.h"

#include "app/app.h"
#include "engine/Database.h"
#include "forms/env.h"
#include "forms/report_direct.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QDir>
#include <QListWidget>

namespace members {

using engine::Value;

namespace {

// curWBK: the card's fields, the owner's two names, then the entry's fields (the two ids as
// id_a and id_b). A club's names are its short names, a member's the first name and surname.
engine::Query curWbk(const QString& kind, const QString& owner) {
    const QString names = kind == u"V" ? QStringLiteral("o.kurzbez1 AS kurzbez1, o.kurzbez2 AS kurzbez2")
                                       : QStringLiteral("o.vname AS kurzbez1, o.fname AS kurzbez2");
    const QString join = kind == u"V" ? QStringLiteral("LEFT JOIN area.ve o ON o.venr = w.mkqnr_venr")
                                      : QStringLiteral("LEFT JOIN area.mitgl o ON o.mkqnr = w.mkqnr_venr");
    engine::Query q;
    q.sql = QStringLiteral(
                "SELECT w.id AS id_a, w.wbknr, w.mkqnr_venr, w.vertreter, w.ausort, w.ausdat, w.ausamt,"
                " w.amtleintr, %1, e.id AS id_b, e.wbk_id, e.lfdnr, e.waffenart, e.munition, e.erwerbbis,"
                " e.hersteller, e.herstnr, e.erwerbmun, e.erwerbam, e.erwerbvon, e.abgabeam, e.abgabean"
                " FROM area.wbk w JOIN area.wbkeintr e ON e.wbk_id = w.id %2"
                " WHERE w.mkqnr_venr = ? ORDER BY w.id, e.lfdnr, e.id")
                .arg(names, join);
    q.params = {Value(owner)};
    return q;
}

} // namespace

bool frm_edit_wbk::drucken() {
    const QString alias = QStringLiteral("curWBK");
    const int chosen = lstWbk->currentRow();
    engine::DataSession print(session().database());
    auto rows = print.openQuery(curWbk(_var, _main_key), alias);
    if (!rows.ok()) {
        ui::showErrorBox(rows.status().error(), QStringLiteral("frm_edit_wbk.cmdPrint.Click"));
        return false;
    }
    bool printed = false;
    if ((*rows)->rowCount() == 0) {
        ui::messageBox(QStringLiteral("Bericht enthält keine Daten."), QStringLiteral("Drucken"),
                       ui::Icon::Information);
    } else {
        (void)(*rows)->goTop();
        const bool pdf = app::hasOApp() && app::oApp().pdf_printer_treiber_ok;
        if (pdf) {
            forms::Env env(&print, this);
            printed = env.printpdf(QStringLiteral("wbk"),
                                   QDir(app::oApp().c_listen_pfad).filePath(QStringLiteral("wbk.pdf")));
        } else {
            printed = forms::previewReport(QStringLiteral("wbk"), **rows, {}, this);
        }
    }
    print.close(alias);
    m_read_data();
    if (chosen >= 0 && chosen < lstWbk->count())
        lstWbk->setCurrentRow(chosen);
    return printed;
}

} // namespace members
