/*
 * Turns a charging run into debit postings and date stamps in two phases. prepare() handles one
 * amount per call: it reads the members to charge and appends to a SollBuffer, which sums the
 * total and lists the charged members per amount. store() then writes the buffer in one
 * transaction: insertPostings() fills mitglbu, and stampMembers() sets the date fields in mitgl
 * that a later normal run tests. The amount number n selects the member fields, the stamp list and
 * the stored aus_feld, which is n - 1.
 */
#include "dues/sollstellung.h"

#include "engine/Sql.h"
#include "engine/Transaction.h"
#include "engine/Value.h"

#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>

namespace dues {

using engine::Money;
using engine::Value;

namespace {

// Widths of the posting texts (the layout of mitglbu).
constexpr int kBetragsartWidth = 50;
constexpr int kFuerMitglWidth = 60;

} // namespace

// Amount 1 has a name of its own and the others count from 1, so n = 3 gives betrag2 here and
// einzdat2 in dateField(). The caller keeps n within 1 to 6; 7 would still give a name, betrag6.
QString amountField(int n) {
    return n == 1 ? QStringLiteral("beitrag") : QStringLiteral("betrag%1").arg(n - 1);
}

QString dateField(int n) {
    return n == 1 ? QStringLiteral("einzdat") : QStringLiteral("einzdat%1").arg(n - 1);
}

void SollBuffer::clear() {
    postings_.clear();
    for (auto& s : stamps_)
        s.clear();
    total_ = Money();
}

void SollBuffer::add(PreparedPosting posting, int64_t chargedMid) {
    total_ += posting.betrag;
    // The index needs posting.n from 1 to 6. The stamp goes to the charged member, who differs
    // from posting.mid when someone else pays.
    stamps_[size_t(posting.n - 1)].push_back(chargedMid);
    postings_.push_back(std::move(posting));
}

// Appends without clearing, so calls for several amounts gather in one buffer; an error part way
// leaves the rows already added in it.
engine::Status prepare(engine::Database& db, const SollRun& run, int n, SollBuffer& buffer) {
    const QString amount = amountField(n);
    const QString date = dateField(n);
    // A is above 0 (NULL is not); only members without a leaving date (stored empty or NULL: a
    // member entered since the last reorganisation may still hold NULL); a normal run only those
    // whose date is NULL, empty or of an earlier year, a repeat run ignores the date.
    QString where = amount + QStringLiteral(" > 0 AND coalesce(austritt, '') = ''");
    if (!run.wiederholung)
        where += QStringLiteral(" AND (%1 IS NULL OR %1 = '' OR zyear(%1) < ?)").arg(date);
    if (run.nurBankeinzug)
        where += QStringLiteral(" AND bankeinzug = 1");
    const QString sql =
        QStringLiteral("SELECT mid, zahler, vname, fname, %1 FROM area.mitgl WHERE %2 ORDER BY mid")
            .arg(amount, where);
    auto st = db.prepare(sql);
    if (!st)
        return st.status();
    // The statement has a placeholder only in a normal run, so the year is bound only then. With
    // buchjahr 2024 a date in 2023 lets the member through, one in 2024 or 2025 does not.
    if (!run.wiederholung)
        if (engine::Status s = st->bind(1, Value(int64_t(run.buchjahr))); !s)
            return s;
    for (;;) {
        auto more = st->step();
        if (!more)
            return more.status();
        if (!*more)
            break;
        PreparedPosting p;
        p.n = n;
        const int64_t mid = st->columnInt(0);
        const int64_t zahler = st->columnIsNull(1) ? 0 : st->columnInt(1);
        p.betrag = Money::fromUnits(st->columnInt(4));
        // Member 12 with zahler 7 gives a posting with mid 7 and fuer_mid 12; with zahler NULL or
        // 0 it gives mid 12 and fuer_mid 0. The stamp is for 12 in both cases.
        if (zahler > 0) {
            p.mid = zahler;
            p.fuer_mitgl =
                engine::cutText(st->columnText(2).trimmed() + QLatin1Char(' ') + st->columnText(3).trimmed(),
                                kFuerMitglWidth);
            p.fuer_mid = mid;
        } else {
            p.mid = mid;
            p.fuer_mitgl = QStringLiteral("-");
            p.fuer_mid = 0;
        }
        buffer.add(std::move(p), mid);
    }
    return {};
}

namespace {

// Runs a statement whose bindings stay for the next row: only the values that change are bound
// again (a run writes some 100 000 rows in one go).
engine::Status runKeepingBindings(engine::Statement& st) {
    engine::Status s = st.run();
    // sqlite3_reset makes the statement ready to run again but leaves its bound values in place,
    // which insertPostings() relies on.
    sqlite3_reset(st.handle());
    return s;
}

engine::Status insertPostings(engine::Database& db, const SollRun& run, const SollBuffer& buffer) {
    auto insert = db.prepare(QStringLiteral(
        "INSERT INTO area.mitglbu (buchjahr, buchmonat, buchdat, solldat, betrag_s, betrag_h, betragsart, "
        "offen, einzug, stoplast, mid, fuer_mitgl, aus_feld, fuer_mid) VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6, 1, "
        "0, "
        "0, ?7, ?8, ?9, ?10)"));
    if (!insert)
        return insert.status();
    engine::Status s = insert->bind(1, Value(run.buchjahr));
    if (s)
        s = insert->bind(2, run.solldat.hasValue() ? Value(run.solldat.qdate().month()) : Value());
    if (s)
        s = insert->bind(3, Value(run.buchdat));
    if (s)
        s = insert->bind(4, Value(run.solldat));
    // 0 is no valid amount, so the first posting binds ?6 and ?9. They are bound again only when n
    // changes: for n = 3, ?6 is betragsart[2] and ?9 is 2.
    int boundAmount = 0;
    for (const PreparedPosting& p : buffer.postings()) {
        if (s && p.n != boundAmount) {
            boundAmount = p.n;
            s = insert->bind(6, Value(engine::cutText(run.betragsart[size_t(p.n - 1)], kBetragsartWidth)));
            if (s)
                s = insert->bind(9, Value(p.n - 1));
        }
        if (s)
            s = insert->bind(5, Value(p.betrag));
        if (s)
            s = insert->bind(7, Value(p.mid));
        if (s)
            s = insert->bind(8, Value(p.fuer_mitgl));
        if (s)
            s = insert->bind(10, Value(p.fuer_mid));
        if (s)
            s = runKeepingBindings(*insert);
        if (!s)
            return s;
    }
    return s;
}

// The stamps: every charged member with the set of amounts charged to him into a temporary list,
// then one UPDATE per such set, so that each member row is written once.
engine::Status stampMembers(engine::Database& db, const SollRun& run, const SollBuffer& buffer) {
    std::unordered_map<int64_t, unsigned> amountsOf;
    std::vector<int64_t> members;
    for (int n = 1; n <= kAmounts; ++n)
        for (int64_t mid : buffer.stamps(n)) {
            auto [it, added] = amountsOf.try_emplace(mid, 0u);
            if (added)
                members.push_back(mid);
            // One bit per amount: a member charged for amounts 1 and 3 gets 1 | 4 = 5, and the
            // UPDATE for set 5 writes einzdat and einzdat2 together.
            it->second |= 1u << (n - 1);
        }
    if (members.empty())
        return {};
    const QString list = QStringLiteral("temp.\"sollstellung_%1\"").arg(reinterpret_cast<quintptr>(&buffer));
    engine::Status s =
        db.exec(QStringLiteral("CREATE TABLE %1 (mid INTEGER PRIMARY KEY, amounts INTEGER)").arg(list));
    auto add = db.prepare(QStringLiteral("INSERT INTO %1 (mid, amounts) VALUES (?, ?)").arg(list));
    if (s && !add)
        s = add.status();
    // Six amounts allow at most 63 different sets, so the linear search stays short and at most 63
    // UPDATEs follow.
    std::vector<unsigned> sets;
    for (size_t i = 0; s && i < members.size(); ++i) {
        const unsigned amounts = amountsOf[members[i]];
        if (std::find(sets.begin(), sets.end(), amounts) == sets.end())
            sets.push_back(amounts);
        s = add->bind(1, Value(members[i]));
        if (s)
            s = add->bind(2, Value(int64_t(amounts)));
        if (s)
            s = runKeepingBindings(*add);
    }
    for (size_t i = 0; s && i < sets.size(); ++i) {
        QStringList fields;
        for (int n = 1; n <= kAmounts; ++n)
            if (sets[i] & (1u << (n - 1)))
                fields << dateField(n) + QStringLiteral(" = ?1");
        s = db.exec(
            QStringLiteral("UPDATE area.mitgl SET %1 WHERE mid IN (SELECT mid FROM %2 WHERE amounts = ?2)")
                .arg(fields.join(QStringLiteral(", ")), list),
            {Value(run.solldat), Value(int64_t(sets[i]))});
    }
    // Runs after a failure too, but its own result counts only when all went well, so the first
    // error is not hidden.
    const engine::Status dropped = db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(list));
    return s ? dropped : s;
}

} // namespace

// The buffer is not emptied here, so a second call would run the same inserts again.
engine::Status store(engine::Database& db, const SollRun& run, const SollBuffer& buffer) {
    engine::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    if (engine::Status s = insertPostings(db, run, buffer); !s)
        return s;
    if (engine::Status s = stampMembers(db, run, buffer); !s)
        return s;
    return tx.commit();
}

} // namespace dues
