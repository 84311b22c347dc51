/*
 * Prints two lists from one stored direct-debit run. The query joins the run's header, its debits
 * and the bank names; a single cursor on it feeds both lists, one after the other, with the same
 * context of club values and file name. The session lives for the whole of printBegleitlisten(),
 * as the cursor is opened through it.
 */
#include "dues/begleitlisten.h"

#include "engine/DataSession.h"
#include "forms/list_output.h"
#include "report/CursorSource.h"
#include "ui/ErrorBox.h"

namespace dues {

// The inner SELECT reduces the bank table to one row per code; otherwise a code stored twice would
// list its debits twice. betrag is computed from text: " 1234" is trimmed, cast and multiplied to
// 123400.
engine::Query begleitlistenQuery(int64_t nidAsatz, bool byBlz) {
    engine::Query q;
    q.sql =
        QStringLiteral(
            "SELECT a.id AS id_a, a.a_lang, a.a_art, a.a_kz, a.a_blz_hb, a.a_empf, a.a_datum, a.a_kto_hb, "
            "a.a_refnr, a.a_wkz, c.*, c.id AS id_b, coalesce(b.blz, '') AS blz, coalesce(b.bank, '') AS "
            "bank, "
            "CAST(trim(c.c_betr_eur) AS INTEGER) * 100 AS betrag FROM area.a_satz AS a "
            "JOIN area.c_satz AS c ON c.a_id = a.id LEFT JOIN (SELECT blz, bank, min(rowid) FROM area.blz "
            "GROUP BY blz) AS b ON b.blz = c.c_blz_za WHERE a.id = ? ORDER BY c.%1, c.id")
            .arg(byBlz ? QStringLiteral("c_blz_za") : QStringLiteral("c_name_za"));
    q.params = {engine::Value(nidAsatz)};
    q.fields = {engine::C("blz", 8), engine::C("bank", 30), engine::Y("betrag")};
    return q;
}

report::ReportContext begleitlistenContext(engine::Database& db, const QString& dtausName) {
    report::ReportContext context = forms::clubContext(db);
    context.setValue(QStringLiteral("_name_dtaus_file"), dtausName);
    return context;
}

void printBegleitlisten(engine::Database& db, int64_t nidAsatz, bool byBlz, const QString& dtausName) {
    engine::DataSession session(db);
    auto cursor = session.openQuery(begleitlistenQuery(nidAsatz, byBlz), QStringLiteral("vDTAUS_PROT"));
    if (!cursor) {
        ui::showErrorBox(cursor.error(), QStringLiteral("frm_lastschrift._do_dtaus_prot"));
        return;
    }
    const report::ReportContext context = begleitlistenContext(db, dtausName);
    {
        report::CursorSource rows(**cursor);
        forms::printList(QStringLiteral("begleit_liste"), QStringLiteral("begleit_liste.pdf"), rows, context);
    }
    // The first list has read through the cursor, so it must go back to the top before the second;
    // if that fails, the second list is not printed.
    if (!(*cursor)->goTop().ok())
        return;
    report::CursorSource rows(**cursor);
    forms::printList(QStringLiteral("begleit_zettel"), QStringLiteral("begleit_zettel.pdf"), rows, context);
}

} // namespace dues
