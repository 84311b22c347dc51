/*
 * Turns a list choice into one SQL statement and opens it as the cursor a report reads.
 * openListCursor looks the type up in the fixed table, then has either rowQuery (single entries)
 * or monthQuery (sums per month) build the text. The placeholders are positional, so each builder
 * must add its parameters in the order in which their question marks appear in the finished
 * statement. The types' aliases decide which earlier cursor a new list replaces.
 */
#include "dues/fibu_listen_queries.h"

#include "engine/DataSession.h"

namespace dues {

using engine::Value;

namespace {

// The entries joined to the first account of their number in table order.
const QString kEntriesWithAccount =
    QStringLiteral("FROM area.buchung b "
                   "JOIN (SELECT kontonr, kontobez FROM area.konten k1 WHERE k1.rowid = "
                   "(SELECT min(k2.rowid) FROM area.konten k2 WHERE k2.kontonr = k1.kontonr)) k "
                   "ON b.konto = k.kontonr ");

// Ends in a blank because kEntriesWithAccount follows directly; `k` is the account alias defined
// there.
const QString kRowFields =
    QStringLiteral("b.id, b.konto, k.kontobez, b.gkonto, b.buchjahr, b.belegdat, b.belegnr, b.buchtext, "
                   "b.betrag, b.stbetrag, b.buchart ");

const QString kVatRowFields =
    QStringLiteral("b.id, b.konto, k.kontobez, b.gkonto, b.buchjahr, b.belegdat, b.belegnr, b.steuerart, "
                   "b.betrag, b.stbetrag, coalesce(b.betrag, 0) - coalesce(b.stbetrag, 0) AS nBetrag, "
                   "b.buchart ");

// The second column settles ties in the first; rowQuery adds b.id as the last tie-breaker.
QString dateOrder(bool byBelegnr) {
    return byBelegnr ? QStringLiteral("b.belegnr, b.belegdat") : QStringLiteral("b.belegdat, b.belegnr");
}

// The twelve months with their names, as a table `m(nr, monatbez)`; its values come first in
// the parameters.
QString monthTable(std::vector<Value>& params) {
    QStringList rows;
    for (int m = 1; m <= 12; ++m) {
        // The number is written into the text and the name is bound, so January becomes `(1, ?)`
        // with monthNames()[0] as its parameter.
        rows << QStringLiteral("(%1, ?)").arg(m);
        params.emplace_back(monthNames()[m - 1]);
    }
    return QStringLiteral("WITH m(nr, monatbez) AS (VALUES %1) ").arg(rows.join(u','));
}

// sum(expr) over the month's postings of one tax kind (compared without surrounding blanks).
QString kindSum(const QString& expr, const QString& kind, std::vector<Value>& params) {
    // Binds the kind at the moment of the call, so calls must run in the order in which their text
    // stands in the statement. Postings of other kinds give null, which sum() skips; coalesce
    // turns a sum without a match into 0.
    params.emplace_back(kind);
    return QStringLiteral("coalesce(sum(CASE WHEN trim(b.steuerart) = ? THEN %1 END), 0)").arg(expr);
}

// Expects type 1 to 6, 8 or 9, each of which sets the `order` that the ORDER BY needs;
// openListCursor sends 7 and 10 to monthQuery. Parameters run year, then the type's own, then the
// account.
engine::Query rowQuery(const ListChoice& c) {
    engine::Query q;
    QString where = QStringLiteral("WHERE b.buchjahr = ? ");
    q.params.emplace_back(c.buchjahr);
    QString order;
    QString fields = kRowFields;
    switch (c.type) {
    // `buchtyp` 0 leaves out the counter entries of income and expense, which carry their main
    // entry's id there. The "U" entry of a transfer has 0 and stays in, so both money accounts
    // show the transfer.
    case 1:
        where += QStringLiteral("AND b.buchtyp = 0 ");
        order = QStringLiteral("b.konto, ") + dateOrder(c.byBelegnr);
        break;
    // `buchtyp` above 0 picks the counter entries, which stand on the expense or income account
    // with a positive amount.
    case 2:
    case 4:
        where += QStringLiteral("AND b.buchart = ? AND b.buchtyp > 0 ");
        q.params.emplace_back(c.type == 2 ? QStringLiteral("A") : QStringLiteral("E"));
        order = dateOrder(c.byBelegnr);
        break;
    // The same entries as types 2 and 4, but sorted so that those of one account lie together.
    // Nothing is summed here, and byBelegnr has no effect.
    case 3:
    case 5:
        where += QStringLiteral("AND b.buchart = ? AND b.buchtyp > 0 ");
        q.params.emplace_back(c.type == 3 ? QStringLiteral("A") : QStringLiteral("E"));
        order = QStringLiteral("b.buchart, b.konto");
        break;
    // The coalesce keeps entries without a kind: a plain comparison of null with 'T' would give
    // null and drop them.
    case 6:
        where += QStringLiteral("AND coalesce(b.buchart, '') <> 'T' AND b.buchtyp > 0 ");
        order = QStringLiteral("b.buchart, b.konto");
        break;
    // The first four characters select the tax side, so "USt. voll", "USt. ermäßigt" and "USt.
    // ohne" all match "USt.", while "Ohne" does not.
    case 8:
    case 9:
        fields = kVatRowFields;
        where += QStringLiteral("AND b.buchart = ? AND b.buchtyp > 0 AND substr(b.steuerart, 1, 4) = ? ");
        q.params.emplace_back(c.type == 8 ? QStringLiteral("E") : QStringLiteral("A"));
        q.params.emplace_back(c.type == 8 ? QStringLiteral("USt.") : QStringLiteral("VSt."));
        order = QStringLiteral("b.steuerart");
        q.fields.push_back(engine::Y(QStringLiteral("nBetrag")));
        break;
    default:
        break;
    }
    // The account filter covers types 1 to 5 only; the others ignore a chosen account. Its
    // placeholder comes last in the WHERE text, so its parameter is added last.
    if (c.konto != 0 && c.type <= 5) {
        where += QStringLiteral("AND b.konto = ? ");
        q.params.emplace_back(c.konto);
    }
    q.sql = QStringLiteral("SELECT ") + fields + kEntriesWithAccount + where + QStringLiteral("ORDER BY ") +
            order + QStringLiteral(", b.id");
    q.fields.push_back(engine::C(QStringLiteral("kontobez"), 50));
    return q;
}

// Parameters run month names, tax kinds, year: 12 + 6 + 1 = 19 for type 10, and 12 + 1 = 13 for
// type 7, whose sums bind nothing.
engine::Query monthQuery(const ListChoice& c) {
    engine::Query q;
    const QString months = monthTable(q.params);
    QString sums;
    // Counter entries are positive for both kinds, so the balance betrag_s subtracts: income
    // 500.00 and expense 120.00 give 380.00.
    if (c.type == 7) {
        sums = QStringLiteral("coalesce(sum(CASE WHEN b.buchart = 'A' THEN b.betrag END), 0) AS betrag_a, "
                              "coalesce(sum(CASE WHEN b.buchart = 'E' THEN b.betrag END), 0) AS betrag_e, "
                              "coalesce(sum(CASE WHEN b.buchart = 'E' THEN b.betrag END), 0) - "
                              "coalesce(sum(CASE WHEN b.buchart = 'A' THEN b.betrag END), 0) AS betrag_s ");
        for (const char* name : {"betrag_a", "betrag_e", "betrag_s"})
            q.fields.push_back(engine::Y(QString::fromLatin1(name)));
    } else {
        // For type 10 the turnover is split into net and tax by rate, while betrag_vst adds the
        // input tax of both rates in one column. betrag_e is the reduced-rate net here, but the
        // income in type 7.
        const QString net = QStringLiteral("coalesce(b.betrag, 0) - coalesce(b.stbetrag, 0)");
        const QString tax = QStringLiteral("coalesce(b.stbetrag, 0)");
        const QString full = QStringLiteral("USt. voll");
        const QString reduced = QStringLiteral("USt. ermäßigt");
        // One after the other: the parameters follow the order of the columns.
        sums = kindSum(net, full, q.params) + QStringLiteral(" AS betrag_v, ");
        sums += kindSum(net, reduced, q.params) + QStringLiteral(" AS betrag_e, ");
        sums += kindSum(tax, full, q.params) + QStringLiteral(" AS betrag_stv, ");
        sums += kindSum(tax, reduced, q.params) + QStringLiteral(" AS betrag_ste, ");
        sums += kindSum(tax, QStringLiteral("VSt. voll"), q.params) + QStringLiteral(" + ");
        sums += kindSum(tax, QStringLiteral("VSt. ermäßigt"), q.params) + QStringLiteral(" AS betrag_vst ");
        for (const char* name : {"betrag_v", "betrag_e", "betrag_stv", "betrag_ste", "betrag_vst"})
            q.fields.push_back(engine::Y(QString::fromLatin1(name)));
    }
    // Year and `buchtyp` are tested in the join condition, not in a WHERE, so a month without
    // postings keeps its row, with sums of 0. The year's placeholder stands behind the sums, hence
    // its parameter is added after theirs.
    q.sql = months + QStringLiteral("SELECT m.monatbez, ") + sums +
            QStringLiteral("FROM m LEFT JOIN area.buchung b ON b.buchmonat = m.nr AND b.buchjahr = ? "
                           "AND b.buchtyp > 0 GROUP BY m.nr ORDER BY m.nr");
    q.params.emplace_back(c.buchjahr);
    q.fields.push_back(engine::C(QStringLiteral("monatbez"), 12));
    return q;
}

} // namespace

// Built once and kept until the program ends, so pointers from listType stay valid. Types 1 to 9
// share the alias "curBJ": in one session, opening one of them closes the one before.
const std::vector<ListType>& listTypes() {
    static const std::vector<ListType> types = {
        {1, QStringLiteral("Finanzen"), QStringLiteral("N"), QStringLiteral("fibu_liste"),
         QStringLiteral("curBJ")},
        {2, QStringLiteral("Ausgaben"), QStringLiteral("A"), QStringLiteral("ea_liste"),
         QStringLiteral("curBJ")},
        {3, QStringLiteral("Ausgaben - Kontensummen"), QStringLiteral("A"), QStringLiteral("ea_liste_kto"),
         QStringLiteral("curBJ")},
        {4, QStringLiteral("Einnahmen"), QStringLiteral("E"), QStringLiteral("ea_liste"),
         QStringLiteral("curBJ")},
        {5, QStringLiteral("Einnahmen - Kontensummen"), QStringLiteral("E"), QStringLiteral("ea_liste_kto"),
         QStringLiteral("curBJ")},
        {6, QStringLiteral("Einnahmen/Ausgaben - Kontensummen"), QString(), QStringLiteral("ea_liste_ges"),
         QStringLiteral("curBJ")},
        {7, QStringLiteral("Einnahmen/Ausgaben - Monatssummen"), QString(), QStringLiteral("ea_liste_monat"),
         QStringLiteral("curBJ")},
        {8, QStringLiteral("Umsatzsteuerliste"), QString(), QStringLiteral("ust_liste"),
         QStringLiteral("curBJ")},
        {9, QStringLiteral("Vorsteuerliste"), QString(), QStringLiteral("ust_liste"),
         QStringLiteral("curBJ")},
        {10, QStringLiteral("Umsatzsteuerauswertung"), QString(), QStringLiteral("ust_liste_ausw"),
         QStringLiteral("curBU")},
    };
    return types;
}

const ListType* listType(int number) {
    for (const ListType& t : listTypes())
        if (t.number == number)
            return &t;
    return nullptr;
}

// The order is fixed: monthTable takes the name of month m from position m - 1.
const QStringList& monthNames() {
    static const QStringList names = {
        QStringLiteral("Januar"),  QStringLiteral("Februar"),  QStringLiteral("März"),
        QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
        QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
    return names;
}

// Rules out just the two month lists, so an unknown number counts as a row list too;
// openListCursor checks the number with listType first.
bool isRowList(int type) {
    return type != 7 && type != 10;
}

QString listTitle(const ListChoice& choice) {
    const ListType* t = listType(choice.type);
    if (!t)
        return {};
    return isRowList(choice.type) ? t->name
                                  : t->name + QStringLiteral(" - ") + QString::number(choice.buchjahr);
}

engine::Result<engine::Cursor*> openListCursor(engine::DataSession& session, const ListChoice& choice) {
    const ListType* t = listType(choice.type);
    if (!t)
        return engine::EngineError{engine::ErrNotFound, QStringLiteral("Unbekannte Liste."),
                                   QString::number(choice.type)};
    // An unknown type has already returned by now, so it leaves an open cursor untouched. The old
    // cursor must go before the alias is used again.
    session.close(t->alias);
    auto c = session.openQuery(isRowList(choice.type) ? rowQuery(choice) : monthQuery(choice), t->alias);
    if (!c)
        return c.error();
    if (engine::Status s = (*c)->goTop(); !s)
        return s.error();
    return *c;
}

} // namespace dues
