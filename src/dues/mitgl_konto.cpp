/*
 * Reads and writes the postings behind the account form. KontoLists caches the years and kinds
 * under the data version of the area file, and kontoSums() adds up whatever rows the form's cursor
 * holds. Charges and payments share insertPosting(), which fills the row differently for each;
 * bookPayment() then works out the balance in SQL over the same mid and year that kontoFilter()
 * selects. settlePosting() changes an existing posting instead of adding one.
 */
#include "dues/mitgl_konto.h"

#include "engine/Cursor.h"
#include "engine/ReadScope.h"

namespace dues {

using engine::Value;

namespace {

constexpr int kTextWidth = 50; // betragsart and buchtext

// Text as the table stores it: right-trimmed and cut to the field's width.
Value stored(const QString& text, int width = kTextWidth) {
    QString t = text;
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    return Value(t.left(width));
}

Value money(engine::Money m) {
    return Value(m);
}

} // namespace

engine::Filter kontoFilter(int64_t mid, std::optional<int> buchjahr) {
    // Built on every re-point of the account form: one fixed condition per shape, its display
    // as the generated one reads.
    static const QStringList member{QStringLiteral("mid")};
    static const QStringList memberYear{QStringLiteral("mid"), QStringLiteral("buchjahr")};
    const QString display = QStringLiteral("mid = ") + QString::number(mid);
    if (!buchjahr)
        return engine::Filter::fromExpression(QStringLiteral("\"mid\" = ?"), {Value(mid)}, member, display);
    return engine::Filter::fromExpression(
        QStringLiteral("\"mid\" = ? AND \"buchjahr\" = ?"), {Value(mid), Value(int64_t(*buchjahr))},
        memberYear, display + QStringLiteral(" AND buchjahr = ") + QString::number(*buchjahr));
}

bool KontoLists::current(const engine::Database& db) const {
    // Before the first read the version is -1, so the lists count as outdated without asking the
    // file.
    return dataVersion_ >= 0 && db.fileDataVersion(engine::kAreaSchema) == dataVersion_;
}

engine::Status KontoLists::refresh(engine::Database& db) {
    if (current(db))
        return {};
    // Both lists and the version under one read lock, so that no commit falls between them.
    engine::ReadScope reads(db);
    auto years =
        db.query(QStringLiteral("SELECT DISTINCT buchjahr FROM area.mitglbu WHERE buchjahr IS NOT NULL "
                                "ORDER BY buchjahr"));
    if (!years)
        return years.error();
    auto kinds =
        db.query(QStringLiteral("SELECT DISTINCT betragsart FROM area.mitglbu WHERE betragsart IS NOT "
                                "NULL ORDER BY betragsart COLLATE UNIQWT"));
    if (!kinds)
        return kinds.error();
    // Replaced only after both queries have succeeded; on an error the former lists and their
    // version stay together.
    years_.clear();
    for (const auto& row : *years)
        years_.push_back(int(row[0].toInt()));
    kinds_.clear();
    for (const auto& row : *kinds)
        kinds_ << row[0].toText();
    // Taken while `reads` is still in force, so the number belongs to the data just read. Taken
    // later, it could cover a commit that the lists do not contain.
    dataVersion_ = db.fileDataVersion(engine::kAreaSchema);
    return {};
}

KontoSums kontoSums(const engine::Cursor& postings) {
    KontoSums sums;
    const int s = postings.fieldIndex(QStringLiteral("betrag_s"));
    const int h = postings.fieldIndex(QStringLiteral("betrag_h"));
    // A cursor without either amount column gives zero sums instead of an error.
    if (s < 0 || h < 0)
        return sums;
    for (int pos = 0; pos < postings.size(); ++pos) {
        if (postings.isDeletedAt(pos))
            continue;
        const Value debit = postings.valueAt(pos, s);
        const Value credit = postings.valueAt(pos, h);
        sums.soll += debit.toMoney();
        sums.haben += credit.toMoney();
        // Credit minus debit, so money owed is negative: 50 charged and 20 paid give -30. A debit
        // of 50 with a NULL credit raises Soll but leaves Saldo alone.
        if (!debit.isNull() && !credit.isNull())
            sums.saldo += credit.toMoney() - debit.toMoney();
    }
    return sums;
}

namespace {

// A charge is open, due on e.datum and has no payment date. A payment is closed from the start,
// due today and paid on e.datum. The unused amount is stored as 0, not NULL, because a NULL would
// keep the row out of the balance.
engine::Status insertPosting(engine::Database& db, const KontoEntry& e, const engine::Date& today,
                             bool charge) {
    const QString sql = QStringLiteral(
        "INSERT INTO area.mitglbu (mid, buchjahr, buchdat, solldat, betrag_s, betrag_h, betragsart, zahldat, "
        "buchtext, offen, einzug, fuer_mitgl, aus_feld, stoplast, fuer_mid) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 0, 0)");
    const engine::Money zero;
    return db.exec(sql,
                   {Value(e.mid), Value(int64_t(e.buchjahr)), Value(today), Value(charge ? e.datum : today),
                    money(charge ? e.betrag : zero), money(charge ? zero : e.betrag), stored(e.betragsart),
                    charge ? Value() : Value(e.datum), stored(e.buchtext.trimmed()), Value::logical(charge),
                    charge ? Value(QStringLiteral("-")) : Value(), charge ? Value(int64_t(9)) : Value()});
}

} // namespace

engine::Status bookCharge(engine::Database& db, const KontoEntry& e, const engine::Date& today) {
    return insertPosting(db, e, today, true);
}

engine::Status bookPayment(engine::Database& db, const KontoEntry& e, const engine::Date& today,
                           std::optional<int> shownYear) {
    // The payment goes in first so that the balance below already includes it.
    if (engine::Status s = insertPosting(db, e, today, false); !s)
        return s;
    // Stays NULL for all years, which makes the year condition in `shown` true for every row. The
    // value is bound twice because the condition has two placeholders for it.
    Value year;
    if (shownYear)
        year = Value(int64_t(*shownYear));
    const QString shown = QStringLiteral("mid = ? AND (? IS NULL OR buchjahr = ?)");
    auto saldo = db.queryValue(
        QStringLiteral("SELECT coalesce(sum(betrag_h - betrag_s), 0) FROM area.mitglbu WHERE ") + shown +
            QStringLiteral(" AND betrag_h IS NOT NULL AND betrag_s IS NOT NULL"),
        {Value(e.mid), year, year});
    if (!saldo)
        return saldo.error();
    // With charges of 30 and 20 and an earlier payment of 10, a payment of 40 brings 0 and closes
    // the postings. With 39 the balance is -1 and their marks stay; an overpayment closes nothing
    // either.
    if (saldo->toInt() != 0)
        return {};
    return db.exec(QStringLiteral("UPDATE area.mitglbu SET offen = 0 WHERE ") + shown,
                   {Value(e.mid), year, year});
}

// The amount replaces the credit already stored and is not added to it. Only the amount, text and
// date of `e` are used; year, kind and member of the posting stay as they are.
engine::Status settlePosting(engine::Database& db, int64_t id, const KontoEntry& e) {
    return db.exec(
        QStringLiteral("UPDATE area.mitglbu SET betrag_h = ?, buchtext = ?, zahldat = ?, offen = 0 "
                       "WHERE id = ?"),
        {money(e.betrag), stored(e.buchtext), Value(e.datum), Value(id)});
}

} // namespace dues
