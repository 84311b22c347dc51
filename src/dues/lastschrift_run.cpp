/*
 * Turns open postings into direct-debit rows in two phases. buildLastschrift() reads the postings
 * ordered by payer, gathers them in a Payer and, whenever the payer changes, checks the bank
 * details and hands the group to addDebits(), which decides on one debit or several and has
 * makeDebit() fill the fields. Every posting that went into a debit is noted in `collected`.
 * storeLastschrift() later takes that LastschriftRun unchanged: it settles exactly those postings,
 * then writes the header and the debits that refer to it.
 */
#include "dues/lastschrift_run.h"

#include "engine/Sql.h"
#include "engine/Transaction.h"
#include "engine/Value.h"

#include <QLocale>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <optional>

namespace dues {

using engine::Money;
using engine::Value;

namespace {

constexpr int kText = 27;     // every name and purpose text of a debit
constexpr int kMaxLines = 7;  // purpose line 1 and six extensions
constexpr int kBuchtext = 50; // mitglbu.buchtext

// Compares with '0' to '9' instead of using QChar::isDigit(), which would also accept digits of
// other scripts. Empty text is no number.
bool allDigits(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar ch) {
        return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    });
}

bool notAllZeros(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar ch) { return ch != QLatin1Char('0'); });
}

QString cut(const QString& s) {
    return engine::cutText(s, kText);
}

struct Posting {
    int64_t id = 0;
    Money betrag;
    int64_t fuer_mid = 0;
    // Kept apart from fuer_mid, which is 0 for NULL as well; forOther() treats both cases as the
    // payer's own posting.
    bool fuerNull = true;
    QString fuer_mitgl;
    // Empty when the column is NULL, so that two postings without a value are not taken as
    // belonging together.
    std::optional<int64_t> aus_feld;
};

struct Payer {
    int64_t mid = 0;
    bool debit = false;
    // `name` is transliterated for the debit record; `plainName` keeps the original spelling for
    // the list of skipped payers.
    QString kontonr, blz, name, plainName;
    std::vector<Posting> postings;
};

// A posting that names another member than the payer.
bool forOther(const Posting& p) {
    return !p.fuerNull && p.fuer_mid != 0;
}

QString extraLine(const QString& fuer_mitgl, Money amount) {
    return m_transform(fuer_mitgl.trimmed()) + QLatin1Char(' ') + verwendungAmount(amount);
}

} // namespace

bool kontoOk(const QString& konto) {
    return konto.size() <= 10 && allDigits(konto) && notAllZeros(konto);
}

bool blzOk(const QString& blz) {
    return blz.size() == 8 && allDigits(blz) && notAllZeros(blz);
}

// Pads with blanks on the left to seven characters: 12,50 gets two blanks in front, 1234,50 none.
// A longer amount is not shortened, so the line grows and the later cut to kText may take its end.
QString verwendungAmount(Money amount) {
    QString s = amount.toString(2, false);
    s.replace(QLatin1Char(','), QLocale().decimalPoint());
    return s.rightJustified(7, QLatin1Char(' '));
}

namespace {

// The texts every debit of a run shares, made once: so the debits share them too.
struct RunTexts {
    QString empf;     // the payee, transliterated and cut
    QStringList head; // purpose lines 1 and 2 (when typed), transliterated and cut

    explicit RunTexts(const LastschriftInput& in) : empf(cut(m_transform(in.empfaenger.trimmed()))) {
        head << cut(m_transform(in.vw1.trimmed()));
        if (const QString vw2 = m_transform(in.vw2.trimmed()); !vw2.isEmpty())
            head << cut(vw2);
    }
};

// The record length and the number of extension parts by that number (0 to 6).
const QString& recordLength(int n) {
    static const QString lengths[] = {QStringLiteral("0187"), QStringLiteral("0216"), QStringLiteral("0245"),
                                      QStringLiteral("0274"), QStringLiteral("0303"), QStringLiteral("0332"),
                                      QStringLiteral("0361")};
    return lengths[n];
}

const QString& extensionCount(int n) {
    static const QString counts[] = {QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("02"),
                                     QStringLiteral("03"), QStringLiteral("04"), QStringLiteral("05"),
                                     QStringLiteral("06")};
    return counts[n];
}

// Fills one debit from a checked payer. `lines` must hold at least one entry, which RunTexts
// guarantees, and `amount` must be above zero, which addDebits() sees to.
CSatz makeDebit(const LastschriftInput& in, const RunTexts& texts, const Payer& payer, Money amount,
                QStringList lines) {
    // Keeps the extension count at 6 or below, the last index of both tables. Surplus member lines
    // are dropped, but the amount of the debit stays as passed in.
    if (lines.size() > kMaxLines)
        lines = lines.mid(0, kMaxLines);
    const int n = int(lines.size()) - 1;
    // Positions past the last line yield empty text for both kind and line, so unused extension
    // fields stay empty and a kind is set exactly where a line exists.
    auto line = [&](int i) { return i < lines.size() ? cut(lines[i]) : QString(); };
    auto kind = [&](int i) { return i < lines.size() ? QStringLiteral("02") : QString(); };
    CSatz c;
    c.mid = payer.mid;
    c.c_lang = recordLength(n);
    c.c_art = QStringLiteral("C");
    c.c_blz_hb = in.blz;
    c.c_blz_za = payer.blz;
    c.c_kto_za = engine::cutText(payer.kontonr, 10);
    c.c_zahlart = QStringLiteral("05000");
    c.c_kto_hb = engine::cutText(in.konto, 10);
    const int64_t units = amount.units();
    // Divides the units by 100, rounding half up, and pads with zeros to nine digits: 123449 units
    // become 000001234 and 123450 become 000001235. Adding 50 rounds correctly only for positive
    // amounts.
    c.c_betr_eur = QStringLiteral("%1").arg((units + 50) / 100, 9, 10, QLatin1Char('0'));
    c.c_name_za = cut(payer.name);
    c.c_empf = texts.empf;
    c.c_verw_1 = line(0);
    c.c_verw_2 = line(1);
    c.c_wkz = QStringLiteral("1");
    // Comes from the same n as c_lang; the two must agree, since the record length follows from
    // the number of extensions.
    c.f_18 = extensionCount(n);
    c.f_19 = kind(1);
    c.f_21 = kind(2);
    c.f_22 = line(2);
    c.f_24 = kind(3);
    c.f_25 = line(3);
    c.f_26 = kind(4);
    c.f_27 = line(4);
    c.f_28 = kind(5);
    c.f_29 = line(5);
    c.f_30 = kind(6);
    c.f_31 = line(6);
    return c;
}

// Adds the debits of one payer and notes the postings they cover. Whatever is not put into
// `collected` stays open and can be picked up by a later run.
void addDebits(const LastschriftInput& in, const RunTexts& texts, const Payer& payer, LastschriftRun& run) {
    const QStringList& head = texts.head;
    if (in.zusammen) {
        Money sum;
        // Several postings for the same text share one line: 10 and 15 for one member give a
        // single line of 25. The payer's own postings count in the sum but get no line.
        std::map<QString, Money> perMember; // ascending by the text
        for (const Posting& p : payer.postings) {
            sum += p.betrag;
            if (forOther(p))
                perMember[p.fuer_mitgl] += p.betrag;
        }
        // Negative postings reduce the joint debit. With 50 and -50 nothing remains to be
        // collected, so there is no debit and both postings stay open.
        if (sum <= Money())
            return;
        QStringList lines = head;
        for (const auto& [who, amount] : perMember)
            lines << extraLine(who, amount);
        run.c.push_back(makeDebit(in, texts, payer, sum, lines));
        run.total += sum;
        // Includes the negative postings, as they have already been set off in the sum.
        for (const Posting& p : payer.postings)
            run.collected.push_back(p.id);
        return;
    }
    for (const Posting& p : payer.postings) {
        // Without joining, a credit is not set off against other postings; it is passed over and
        // stays open.
        if (p.betrag <= Money())
            continue;
        QStringList lines = head;
        // Lists all of the payer's postings with the same fuer_mid and aus_feld, this one
        // included. When aus_feld is NULL nothing matches, not even the posting itself, and the
        // debit carries just the head lines.
        if (forOther(p))
            for (const Posting& q : payer.postings)
                if (forOther(q) && q.fuer_mid == p.fuer_mid && q.aus_feld && p.aus_feld &&
                    *q.aus_feld == *p.aus_feld)
                    lines << extraLine(q.fuer_mitgl, q.betrag);
        run.c.push_back(makeDebit(in, texts, payer, p.betrag, lines));
        run.total += p.betrag;
        run.collected.push_back(p.id);
    }
}

} // namespace

engine::Result<LastschriftRun> buildLastschrift(engine::Database& db, const LastschriftInput& in) {
    LastschriftRun run;
    run.buchtext = engine::cutText(QStringLiteral("LS ") + in.vw1.trimmed(), kBuchtext);
    const QDate day = in.zahldat.qdate();
    // The values follow the member order of ASatz. The account number goes through an integer to
    // reach ten digits whatever zeros it was typed with: 12345 becomes 0000012345. An invalid date
    // leaves its field empty.
    run.a = ASatz{QStringLiteral("0128"),
                  QStringLiteral("A"),
                  QStringLiteral("LK"),
                  in.blz,
                  cut(m_transform(in.empfaenger.trimmed())),
                  day.isValid() ? day.toString(QStringLiteral("ddMMyy")) : QString(),
                  QStringLiteral("%1").arg(in.konto.toULongLong(), 10, 10, QLatin1Char('0')),
                  QStringLiteral("0000000000"),
                  QStringLiteral("1")};

    auto members = db.queryValue(QStringLiteral("SELECT count(*) FROM area.mitgl WHERE bankeinzug = 1 "
                                                "AND kontonr IS NOT NULL AND blz IS NOT NULL"));
    if (!members)
        return members.error();
    // No member with a debit mandate and bank details is not an error: the answer is a run with a
    // header and no debits.
    if (members->toInt() == 0)
        return run;

    // The columns are read by position below, so their order is fixed. Whether the payer takes
    // part in debits is column 6 rather than a condition; finish() drops the others. A NULL in
    // stoplast counts as not stopped, whereas NULL in offen or einzug excludes the posting.
    QString sql = QStringLiteral(
        "SELECT b.id, b.mid, b.betrag_s, b.fuer_mid, b.fuer_mitgl, b.aus_feld, "
        "m.bankeinzug = 1 AND m.kontonr IS NOT NULL AND m.blz IS NOT NULL, m.kontonr, m.blz, m.fname, "
        "m.vname, m.bankinh FROM area.mitglbu AS b JOIN area.mitgl AS m ON m.mid = b.mid "
        "WHERE b.offen = 1 AND b.einzug = 0 AND coalesce(b.stoplast, 0) = 0");
    std::vector<Value> params;
    // Each optional condition adds its placeholder and its value together, which keeps `params` in
    // placeholder order for the binding loop.
    if (!in.alle) {
        sql += QStringLiteral(" AND trim(b.betragsart) = ?");
        params.emplace_back(in.betragsart.trimmed());
    }
    if (!in.nurBlz.isEmpty()) {
        sql += QStringLiteral(" AND m.blz = ?");
        params.emplace_back(in.nurBlz);
    }
    // Grouping relies on this order: a payer whose postings were not adjacent would be finished
    // more than once and get separate debits.
    sql += QStringLiteral(" ORDER BY b.mid, b.id");
    auto st = db.prepare(sql);
    if (!st)
        return st.error();
    for (size_t i = 0; i < params.size(); ++i)
        if (engine::Status s = st->bind(int(i) + 1, params[i]); !s)
            return s.error();

    const RunTexts texts(in);
    Payer payer;
    // Closes the group collected so far. A mid of 0 means that no payer has been started, as on
    // the first row or with an empty result.
    auto finish = [&] {
        if (payer.mid == 0 || !payer.debit)
            return;
        // Unusable bank details exclude the payer as a whole; the postings are not collected and
        // the name is reported.
        if (!kontoOk(payer.kontonr) || !blzOk(payer.blz)) {
            run.skipped.push_back({payer.mid, payer.plainName});
            return;
        }
        addDebits(in, texts, payer, run);
    };
    for (;;) {
        auto more = st->step();
        if (!more)
            return more.error();
        if (!*more)
            break;
        const int64_t mid = st->columnInt(1);
        if (mid != payer.mid) {
            finish();
            // A fresh Payer also empties the posting list, which would otherwise carry over to the
            // next member.
            payer = Payer{};
            payer.mid = mid;
            payer.debit = st->columnInt(6) == 1;
            payer.kontonr = st->columnText(7).trimmed();
            payer.blz = st->columnText(8);
            const QString fname = st->columnText(9).trimmed(), vname = st->columnText(10).trimmed();
            const QString inh = st->columnText(11).trimmed();
            // An account holder, when given, replaces the member's own name in the debit.
            payer.name =
                inh.isEmpty() ? m_transform(fname) + QLatin1Char(' ') + m_transform(vname) : m_transform(inh);
            payer.plainName = fname + QStringLiteral(", ") + vname;
        }
        Posting p;
        p.id = st->columnInt(0);
        // A NULL amount counts as 0: it yields no debit of its own, but is collected along with a
        // joint one.
        p.betrag = Money::fromUnits(st->columnIsNull(2) ? 0 : st->columnInt(2));
        p.fuerNull = st->columnIsNull(3);
        p.fuer_mid = p.fuerNull ? 0 : st->columnInt(3);
        p.fuer_mitgl = st->columnText(4);
        if (!st->columnIsNull(5))
            p.aus_feld = st->columnInt(5);
        payer.postings.push_back(std::move(p));
    }
    // The last payer has no following row to trigger this.
    finish();
    return run;
}

namespace {

// Runs a statement and keeps its bindings for the next row.
engine::Status runKeeping(engine::Statement& st) {
    engine::Status s = st.run();
    // sqlite3_reset() leaves the bindings in place. Its return value would only repeat an error of
    // the run, which `s` already holds.
    sqlite3_reset(st.handle());
    return s;
}

// SQLite numbers parameters from 1, hence the offset. Stops at the first value that fails to bind.
engine::Status bindAll(engine::Statement& st, const std::vector<Value>& values) {
    for (size_t i = 0; i < values.size(); ++i)
        if (engine::Status s = st.bind(int(i) + 1, values[i]); !s)
            return s;
    return {};
}

} // namespace

// Every early return leaves before the commit, so a failure at any row keeps the whole run out of
// the tables. A run without debits still writes its header if it is passed in.
engine::Result<int64_t> storeLastschrift(engine::Database& db, const LastschriftRun& run,
                                         const engine::Date& zahldat) {
    engine::Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    auto mark = db.prepare(QStringLiteral("UPDATE area.mitglbu SET offen = 0, einzug = 1, zahldat = ?1, "
                                          "betrag_h = betrag_s, buchtext = ?2 WHERE id = ?3"));
    if (!mark)
        return mark.error();
    // Date and text are the same for all postings and are bound once; the loop changes just the
    // id.
    engine::Status s = bindAll(*mark, {Value(zahldat), Value(run.buchtext)});
    for (size_t i = 0; s && i < run.collected.size(); ++i) {
        s = mark->bind(3, Value(run.collected[i]));
        if (s)
            s = runKeeping(*mark);
    }
    if (!s)
        return s.error();
    const ASatz& a = run.a;
    s = db.exec(QStringLiteral("INSERT INTO area.a_satz (a_lang, a_art, a_kz, a_blz_hb, a_empf, a_datum, "
                               "a_kto_hb, a_refnr, a_wkz) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {Value(a.a_lang), Value(a.a_art), Value(a.a_kz), Value(a.a_blz_hb), Value(a.a_empf),
                 Value(a.a_datum), Value(a.a_kto_hb), Value(a.a_refnr), Value(a.a_wkz)});
    if (!s)
        return s.error();
    // Must be read before the debits go in, because each further insert on this connection
    // replaces the value.
    const int64_t aId = sqlite3_last_insert_rowid(db.handle());
    auto insert = db.prepare(QStringLiteral(
        "INSERT INTO area.c_satz (a_id, mid, c_lang, c_art, c_blz_hb, c_blz_za, c_kto_za, c_zahlart, "
        "c_betr_dm, c_kto_hb, c_betr_eur, c_name_za, c_empf, c_verw_1, c_verw_2, c_wkz, c_teil2, f_18, f_19, "
        "f_21, f_22, f_23, f_24, f_25, f_26, f_27, f_28, f_29, f_30, f_31) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
        "?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!insert)
        return insert.error();
    auto t = [](const QString& v) { return Value(engine::rtrimBlanks(v)); };
    for (const CSatz& c : run.c) {
        // The order must match the column list above, where the f_ fields go from f_19 straight to
        // f_21. A swap would go unnoticed, as nearly all values are text.
        s = bindAll(*insert, {Value(aId),      Value(c.mid),   t(c.c_lang),    t(c.c_art),     t(c.c_blz_hb),
                              t(c.c_blz_za),   t(c.c_kto_za),  t(c.c_zahlart), t(c.c_betr_dm), t(c.c_kto_hb),
                              t(c.c_betr_eur), t(c.c_name_za), t(c.c_empf),    t(c.c_verw_1),  t(c.c_verw_2),
                              t(c.c_wkz),      t(c.c_teil2),   t(c.f_18),      t(c.f_19),      t(c.f_21),
                              t(c.f_22),       t(c.f_23),      t(c.f_24),      t(c.f_25),      t(c.f_26),
                              t(c.f_27),       t(c.f_28),      t(c.f_29),      t(c.f_30),      t(c.f_31)});
        if (s)
            s = runKeeping(*insert);
        if (!s)
            return s.error();
    }
    if (engine::Status done = tx.commit(); !done)
        return done.error();
    return aId;
}

engine::Result<QStringList> betragsarten(engine::Database& db) {
    // The second sort key settles the order of texts that the collation ranks as equal.
    auto rows =
        db.query(QStringLiteral("SELECT DISTINCT betragsart FROM area.mitglbu WHERE betragsart IS NOT NULL "
                                "ORDER BY betragsart COLLATE UNIQWT, betragsart"));
    if (!rows)
        return rows.error();
    QStringList out;
    for (const auto& row : *rows)
        out << row[0].toText();
    return out;
}

} // namespace dues
