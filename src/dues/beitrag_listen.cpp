/*
 * Opens the read-only cursors behind the dues lists. Each function assembles its SQL from fixed
 * text fragments chosen by the caller's options, binds the values as parameters and opens the
 * result in the caller's session under a fixed cursor name. The amounts overview also takes its
 * five captions from betragUebCaptions() and returns them as columns in every row.
 */
#include "dues/beitrag_listen.h"

#include "dues/betrag_labels.h"

namespace dues {

using engine::Value;

QStringList betragUebCaptions() {
    const std::optional<QStringList> stored = storedBetragLabels();
    QStringList captions;
    for (int n = 1; n <= 5; ++n) {
        const QString value = stored ? stored->value(n - 1) : QString();
        // Trimming serves the test for emptiness alone; the caption keeps its outer blanks as
        // underscores, so " Kurs A" becomes "_Kurs_A". replace() works in place, hence the copy of
        // the constant value.
        captions << (value.trimmed().isEmpty() ? QStringLiteral("Betrag%1").arg(n)
                                               : QString(value).replace(QLatin1Char(' '), QLatin1Char('_')));
    }
    return captions;
}

engine::Result<engine::Cursor*> openCurBetrag(engine::DataSession& session, const BetragUebRun& run) {
    const QStringList captions = betragUebCaptions();
    QString choice;
    // Each fragment begins with AND because it follows the bracketed leaving condition; for Alle
    // it stays empty and that condition stands alone.
    switch (run.wahl) {
    case BetragWahl::Bankabbucher:
        choice = QStringLiteral(" AND bankeinzug = 1");
        break;
    case BetragWahl::Barzahler:
        choice = QStringLiteral(" AND bankeinzug = 0");
        break;
    case BetragWahl::Beitragsfrei:
        choice = QStringLiteral(" AND beitrag = 0");
        break;
    case BetragWahl::Alle:
        break;
    }
    QString order;
    switch (run.sort) {
    case BetragSort::Geburtsjahr:
        order = QStringLiteral("geboren");
        break;
    case BetragSort::Beitrag:
        order = QStringLiteral("beitrag");
        break;
    case BetragSort::Name:
        order = QStringLiteral("fname COLLATE UNIQWT");
        break;
    }
    // Applies to the chosen sort column. The mid appended to the ORDER BY stays ascending and
    // gives members with equal values a fixed order.
    const QString direction = run.descending ? QStringLiteral(" DESC") : QString();
    engine::Query q;
    // A member without a leaving date (empty or NULL) is listed; a NULL flag or dues matches no
    // condition.
    q.sql = QStringLiteral("SELECT mid, fname, vname, geschlecht, ? - zyear(geboren) AS \"Alter\", beitrag, "
                           "betrag1, ? AS Bez1, betrag2, ? AS Bez2, betrag3, ? AS Bez3, betrag4, ? AS Bez4, "
                           "betrag5, ? AS Bez5, betragges FROM area.mitgl "
                           "WHERE (austritt >= ? OR coalesce(austritt, '') = '')%1 ORDER BY %2%3, mid")
                .arg(choice, order, direction);
    // The values are bound by position and must follow the seven question marks: the year, the
    // five captions, then the leaving date. With currentYear 2024 and a birth year of 1980, Alter
    // is 44, whether or not the birthday has passed.
    q.params = {Value(int64_t(run.currentYear))};
    for (const QString& c : captions)
        q.params.emplace_back(c);
    q.params.emplace_back(run.austritt.toStorage());
    // Alter and Bez1 to Bez5 are computed, not table columns, so their types and widths are given
    // here. The 99 matches the longest caption read from MV.INI.
    q.fields = {engine::I(QStringLiteral("Alter"))};
    for (int n = 1; n <= 5; ++n)
        q.fields.push_back(engine::C(QStringLiteral("Bez%1").arg(n), 99));
    return session.openQuery(q, QStringLiteral("curBetrag"));
}

// Joins mitgl to itself through zahler. The left join keeps members without a payer, for instance
// with zahler 0, and coalesce gives them empty payer names instead of NULL.
engine::Result<engine::Cursor*> openCurZahler(engine::DataSession& session) {
    engine::Query q;
    q.sql = QStringLiteral("SELECT m.fname, m.vname, m.mid, m.zahler, coalesce(z.fname, '') AS z_fname, "
                           "coalesce(z.vname, '') AS z_vname FROM area.mitgl AS m "
                           "LEFT JOIN area.mitgl AS z ON z.mid = m.zahler AND m.zahler > 0 ORDER BY m.mid");
    q.fields = {engine::C(QStringLiteral("z_fname"), 50), engine::C(QStringLiteral("z_vname"), 50)};
    return session.openQuery(q, QStringLiteral("curZahler"));
}

engine::Result<engine::Cursor*> openVopBeitrag(engine::DataSession& session, std::optional<int> buchjahr,
                                               int currentYear, bool byKind, bool descending) {
    const QString direction = descending ? QStringLiteral(" DESC") : QString();
    // The direction is inserted behind both name columns, since DESC applies to a single sort
    // term; with one DESC the first names would still run upwards.
    const QString order =
        byKind ? QStringLiteral("b.betragsart COLLATE UNIQWT%1").arg(direction)
               : QStringLiteral("m.fname COLLATE UNIQWT%1, m.vname COLLATE UNIQWT%1").arg(direction);
    engine::Query q;
    q.sql = QStringLiteral(
                "SELECT m.fname, m.vname, m.bankeinzug, b.buchjahr, b.solldat, b.betrag_s, b.offen, "
                "b.fuer_mitgl, b.betragsart FROM area.mitglbu AS b JOIN area.mitgl AS m ON m.mid = b.mid "
                "WHERE b.offen = 1 AND %1 ORDER BY %2, b.id")
                .arg(buchjahr ? QStringLiteral("b.buchjahr = ?") : QStringLiteral("b.buchjahr <= ?"), order);
    // Both forms of the year condition have one placeholder, so one value suffices: buchjahr 2023
    // selects that year alone, while nullopt with currentYear 2024 selects 2024 and everything
    // earlier.
    q.params = {Value(int64_t(buchjahr ? *buchjahr : currentYear))};
    return session.openQuery(q, QStringLiteral("vop_beitrag"));
}

} // namespace dues
