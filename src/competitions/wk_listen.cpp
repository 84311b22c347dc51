/*
 * Assembles and prints the entry and result lists from one table of definitions. m_create_tmprpt
 * looks up the definition, sets the report values, has buildTmpRpt fill the cursor tmpRpt and
 * starts the print dialog. buildTmpRpt joins the column part from selectOf with the definition's
 * condition and order, so the table aliases in all three must agree. For team results numberTeams
 * then writes the places into the cursor, relying on the sort order the definition asks for.
 */
#include "competitions/wk_listen.h"

#include "app/app.h"
#include "competitions/platz.h"
#include "competitions/texts.h"
#include "engine/DataSession.h"
#include "engine/Database.h"
#include "forms/printtools.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

namespace competitions {
namespace {

using engine::Value;

// Lists 4 to 7 take the class name from the first class row (in key order) with the code and the
// bow flag of the list, so that class rows sharing a code (by sex) give one line, not one each.
const QString kClassOf = QStringLiteral("a.akprim = (SELECT min(x.akprim) FROM area.ak x WHERE x.ak = %1 AND "
                                        "x.akbogen = :bogen)");

// Gives the statement up to its joins; buildTmpRpt adds the rest. The aliases are m for entries, w
// for evaluation rows, p for members, d for disciplines and a for classes. The joins are inner, so
// a row whose discipline or class is not found drops out of the list.
QString selectOf(ListShape shape) {
    switch (shape) {
    case ListShape::Entries:
        return QStringLiteral(
            "SELECT m.man_nr, m.dz_mldg, d.dzbez, m.fname, m.vname, m.ak_mldg, m.erge_mldg, "
            "m.wkbid, a.akbez, m.man_mldg FROM area.wkmeldg m "
            "JOIN area.dz d ON d.dz = m.dz_mldg JOIN area.ak a ON a.akprim = m.dzak_wa_e");
    case ListShape::TeamEntries:
        return QStringLiteral(
            "SELECT m.man_nr, m.dz_mldg, d.dzbez, m.fname, m.vname, m.ak_mldg, m.ergm_mldg, "
            "m.erge_mldg, m.wkbid, a.akbez, m.man_mldg FROM area.wkmeldg m "
            "JOIN area.dz d ON d.dz = m.dz_mldg JOIN area.ak a ON a.akprim = m.dzak_wa_e");
    case ListShape::Individual:
        // A code that already has its point after the first character keeps it ("1.10", not "1..10").
        return QStringLiteral(
                   "SELECT CASE WHEN substr(w.dz, 2, 1) = '.' THEN w.dz "
                   "ELSE substr(w.dz, 1, 1) || '.' || substr(w.dz, 2) END AS dz, w.ak, w.wkjahr, "
                   "w.ergebnis_e, w.platz_e, d.dzbez, a.akbez, p.fname, p.vname FROM area.wkausw w "
                   "JOIN area.mitgl p ON p.mkqnr = w.mkqnr JOIN area.dz d ON d.dz = w.dz "
                   "JOIN area.ak a ON ") +
               kClassOf.arg(QStringLiteral("w.ak"));
    // The constant 0 only reserves the column Platz; numberTeams fills it after the query.
    case ListShape::Teams:
        return QStringLiteral("SELECT 0 AS Platz, m.man_nr, m.dz_mldg, d.dzbez, m.fname, m.vname, m.ak_mldg, "
                              "m.ergm_mldg, m.erge_mldg, m.wkbid, a.akbez, m.man_mldg, m.dzak_st_m "
                              "FROM area.wkmeldg m JOIN area.dz d ON d.dz = m.dz_mldg JOIN area.ak a ON ") +
               kClassOf.arg(QStringLiteral("m.ak_mldg"));
    }
    return {};
}

// The first column has no alias yet; names() puts it in front, so that "m" gives "m.fname COLLATE
// UNIQWT, m.vname COLLATE UNIQWT".
const QString kNames = QStringLiteral("fname COLLATE UNIQWT, %1.vname COLLATE UNIQWT");

QString names(const QString& alias) {
    return alias + u'.' + kNames.arg(alias);
}

// Numbers the teams of the team result list: each team (a change of team id) gets the place
// rule's place within its team class, the first team of a class place 1; its rows share it.
engine::Status numberTeams(engine::Cursor& rows) {
    // The rows must come sorted by team class, then by falling team result, with the rows of a
    // team together. A team split by another one's rows would be counted twice.
    PlaceRule rule;
    QString team, teamClass;
    int place = 0;
    for (engine::Status s = rows.goTop(); !rows.eof(); s = rows.skip()) {
        if (!s)
            return s;
        const QString id = rows.value(QStringLiteral("wkbid")).toText();
        const QString cls = rows.value(QStringLiteral("dzak_st_m")).toText().trimmed();
        const int64_t result = rows.value(QStringLiteral("ergm_mldg")).toInt();
        // Rows of the teams A, A, A, B, B, B in one class and C in the next call first() for A,
        // next() for B and first() again for C; the repeated rows keep the place already found.
        if (id != team)
            place = cls != teamClass ? rule.first(result) : rule.next(result);
        team = id;
        teamClass = cls;
        if (engine::Status w = rows.set(QStringLiteral("Platz"), Value(place)); !w)
            return w;
    }
    // The loop ends behind the last row, so the cursor is put back on the first one.
    return rows.goTop();
}

} // namespace

// The table is built on the first call and lives until the program ends, so the pointers given out
// by competitionList stay valid.
const std::vector<CompetitionList>& competitionLists() {
    const QString valid = QStringLiteral("m.mldg_valid <> 0");
    // The first character of the discipline code splits the results: '6' goes to lists 6 and 7,
    // other codes to 4 and 5. The column is left open as %1 because evaluation rows and entries
    // name it differently.
    const QString standard = QStringLiteral("substr(%1, 1, 1) <> '6'");
    const QString bowDz = QStringLiteral("substr(%1, 1, 1) = '6'");
    const QString inTeam = QStringLiteral("coalesce(m.man_mldg, 0) <> 0 AND ");
    const QString results = QStringLiteral("w.dzak_e, w.platz_e, ") + names(QStringLiteral("p"));
    // numberTeams depends on this order. man_nr and wkbid stand before the names so that two teams
    // with equal totals in a class do not mix their rows.
    const QString teams =
        QStringLiteral("m.dzak_st_m, m.ergm_mldg DESC, m.man_nr, m.wkbid, ") + names(QStringLiteral("m"));
    static const std::vector<CompetitionList> lists = {
        {"1", "Meldungen - Gesamtliste", "Meldeliste kpl. - ", ListShape::Entries, false, valid,
         QStringLiteral("m.dz_mldg, m.ak_mldg, ") + names(QStringLiteral("m")), "wkmeldg_einzel"},
        {"2", "Meldungen - Einzelstarter", "Meldeliste (Einzelstarter) - ", ListShape::Entries, false,
         valid + QStringLiteral(" AND coalesce(m.man_mldg, 0) = 0"),
         QStringLiteral("m.man_nr, m.dz_mldg, m.wkbid, ") + names(QStringLiteral("m")), "wkmeldg_einzel"},
        {"3", "Meldungen - Mannschaftsstarter", "Meldeliste (Mannschaftsstarter) - ", ListShape::TeamEntries,
         false, valid + QStringLiteral(" AND coalesce(m.man_chk, 0) <> 0"),
         QStringLiteral("m.dz_mldg, m.man_nr, m.wkbid, ") + names(QStringLiteral("m")), "wkmeldg_mannsch"},
        {"4", "Ergebnisliste - Einzel", "Einzelergebnisse - ", ListShape::Individual, false,
         standard.arg(QStringLiteral("w.dz")), results, "wk_einzelerg"},
        {"5", "Ergebnisliste - Mannschaft", "Mannschaftsergebnisse - ", ListShape::Teams, false,
         inTeam + standard.arg(QStringLiteral("m.dz_mldg")), teams, "wk_mannscherg"},
        {"6", "Ergebnisliste (Bogen) - Einzel", "Einzelergebnisse - ", ListShape::Individual, true,
         bowDz.arg(QStringLiteral("w.dz")), results, "wk_einzelerg"},
        {"7", "Ergebnisliste (Bogen) - Mannschaft", "Mannschaftsergebnisse - ", ListShape::Teams, true,
         inTeam + bowDz.arg(QStringLiteral("m.dz_mldg")), teams, "wk_mannscherg"},
    };
    return lists;
}

// Compares the code exactly, blanks included, so m_create_tmprpt trims its argument first.
const CompetitionList* competitionList(const QString& code) {
    for (const CompetitionList& l : competitionLists())
        if (l.code == code)
            return &l;
    return nullptr;
}

// A failed query gives the empty text too, so it does not stop the list from being printed.
QString veText(engine::Database& db) {
    auto row = db.query(QStringLiteral("SELECT venr, langbez FROM area.ve ORDER BY venr LIMIT 1"));
    if (!row.ok() || row->empty())
        return {};
    return (*row)[0][0].toText().trimmed() + QStringLiteral(" - ") + (*row)[0][1].toText().trimmed();
}

engine::Result<int> buildTmpRpt(engine::DataSession& session, const CompetitionList& list) {
    session.close(kTmpRpt);
    engine::Query q;
    q.sql = selectOf(list.shape) + QStringLiteral(" WHERE ") + list.where + QStringLiteral(" ORDER BY ") +
            list.order;
    // Only these two shapes have :bogen in their class lookup; the flag is passed as the text "1"
    // or "0".
    if (list.shape == ListShape::Individual || list.shape == ListShape::Teams)
        q.named = {{QStringLiteral(":bogen"), Value(list.bow ? QStringLiteral("1") : QStringLiteral("0"))}};
    // dz is computed in this shape, so its type is stated here: five characters, with the added
    // point counted, as in "1.10".
    if (list.shape == ListShape::Individual)
        q.fields = {engine::C(QStringLiteral("dz"), 5)};
    if (list.shape == ListShape::Teams) {
        // numberTeams writes into the rows, so this cursor has to be writable.
        q.readWrite = true;
        q.fields = {engine::N(QStringLiteral("Platz"), 3, 0)};
    }
    auto opened = session.openQuery(q, kTmpRpt);
    if (!opened.ok())
        return opened.status().error();
    engine::Cursor& rows = **opened;
    if (list.shape == ListShape::Teams)
        if (engine::Status s = numberTeams(rows); !s) {
            // A list numbered only in part is closed rather than left for printing.
            session.close(kTmpRpt);
            return s.error();
        }
    if (engine::Status s = session.select(kTmpRpt); !s)
        return s.error();
    return rows.rowCount();
}

void m_create_tmprpt(engine::DataSession& session, forms::Printtools& prn, const QString& lnVariante,
                     const QString& wkjahr) {
    const CompetitionList* list = competitionList(lnVariante.trimmed());
    if (!list)
        return;
    report::ReportContext& vars = app::oApp().reportvars;
    vars.setValue(QStringLiteral("_ve"), veText(session.database()));
    vars.setValue(QStringLiteral("_ListTitel"), list->titlePrefix + wkjahr);
    // The selection is remembered before buildTmpRpt makes tmpRpt the selected cursor.
    const QString before = session.selectedAlias();
    auto built = buildTmpRpt(session, *list);
    if (!built.ok()) {
        ui::showErrorBox(built.status().error(), QStringLiteral("m_create_tmprpt"));
    } else if (*built == 0) {
        ui::messageBox(list->shape == ListShape::Individual ? text::kKeineErgebnisdaten
                                                            : text::kKeineDatensaetze,
                       text::kHinweis, ui::Icon::Information);
    } else {
        // The dialog is modal: the list is closed only once it has closed.
        prn.printreport(QStringLiteral("reports\\") + list->layout);
    }
    // Reached after an error, an empty list and a print alike. The earlier selection comes back
    // only if its cursor is still open; had it been tmpRpt itself, it is gone by now.
    session.close(kTmpRpt);
    if (!before.isEmpty() && session.isOpen(before))
        (void)session.select(before);
}

} // namespace competitions
