#include "dues/sollstellung.h"

#include "engine/Sql.h"
#include "engine/Transaction.h"
#include "engine/Value.h"

namespace dues {

using engine::Money;
using engine::Value;

namespace {

// Widths of the posting texts (the layout of mitglbu).
constexpr int kBetragsartWidth = 50;
constexpr int kFuerMitglWidth = 60;

} // namespace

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
    stamps_[size_t(posting.n - 1)].push_back(chargedMid);
    postings_.push_back(std::move(posting));
}

engine::Status prepare(engine::Database& db, const SollRun& run, int n, SollBuffer& buffer) {
    const QString amount = amountField(n);
    const QString date = dateField(n);
    // A is above 0 (NULL is not); a normal run takes only members with an empty leaving date
    // (NULL is not empty there) whose date is NULL, empty or of an earlier year; a repeat run
    // also takes a NULL leaving date and ignores the date.
    QString where = amount + QStringLiteral(" > 0");
    if (run.wiederholung) {
        where += QStringLiteral(" AND (austritt IS NULL OR austritt = '')");
    } else {
        where += QStringLiteral(" AND austritt = '' AND (%1 IS NULL OR %1 = '' OR zyear(%1) < ?)").arg(date);
    }
    if (run.nurBankeinzug)
        where += QStringLiteral(" AND bankeinzug = 1");
    const QString sql =
        QStringLiteral("SELECT mid, zahler, vname, fname, %1 FROM area.mitgl WHERE %2 ORDER BY mid")
            .arg(amount, where);
    auto st = db.prepare(sql);
    if (!st)
        return st.status();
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

engine::Status store(engine::Database& db, const SollRun& run, const SollBuffer& buffer) {
    engine::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    {
        auto insert = db.prepare(QStringLiteral("INSERT INTO area.mitglbu (buchjahr, buchmonat, buchdat, "
                                                "solldat, betrag_s, betrag_h, betragsart, "
                                                "offen, einzug, mid, fuer_mitgl, aus_feld, fuer_mid) VALUES "
                                                "(?, ?, ?, ?, ?, 0, ?, 1, 0, ?, ?, ?, ?)"));
        if (!insert)
            return insert.status();
        const Value jahr(run.buchjahr);
        const Value monat = run.solldat.hasValue() ? Value(run.solldat.qdate().month()) : Value();
        const Value buchdat(run.buchdat);
        const Value solldat(run.solldat);
        std::array<Value, kAmounts> art;
        for (int n = 1; n <= kAmounts; ++n)
            art[size_t(n - 1)] = Value(engine::cutText(run.betragsart[size_t(n - 1)], kBetragsartWidth));
        for (const PreparedPosting& p : buffer.postings()) {
            engine::Status s = insert->bind(1, jahr);
            if (s)
                s = insert->bind(2, monat);
            if (s)
                s = insert->bind(3, buchdat);
            if (s)
                s = insert->bind(4, solldat);
            if (s)
                s = insert->bind(5, Value(p.betrag));
            if (s)
                s = insert->bind(6, art[size_t(p.n - 1)]);
            if (s)
                s = insert->bind(7, Value(p.mid));
            if (s)
                s = insert->bind(8, Value(p.fuer_mitgl));
            if (s)
                s = insert->bind(9, Value(p.n - 1));
            if (s)
                s = insert->bind(10, Value(p.fuer_mid));
            if (s)
                s = insert->run();
            if (!s)
                return s;
            insert->reset();
        }
    }
    const Value solldat(run.solldat);
    for (int n = 1; n <= kAmounts; ++n) {
        const auto& mids = buffer.stamps(n);
        if (mids.empty())
            continue;
        auto update =
            db.prepare(QStringLiteral("UPDATE area.mitgl SET %1 = ? WHERE mid = ?").arg(dateField(n)));
        if (!update)
            return update.status();
        for (int64_t mid : mids) {
            engine::Status s = update->bind(1, solldat);
            if (s)
                s = update->bind(2, Value(mid));
            if (s)
                s = update->run();
            if (!s)
                return s;
            update->reset();
        }
    }
    return tx.commit();
}

} // namespace dues
