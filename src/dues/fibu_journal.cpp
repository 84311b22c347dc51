/*
 * Books, changes and removes entries in buchung, where a booking is a main entry and, except for
 * kind V, a counter entry with the two accounts swapped. A counter entry names its main entry's id
 * in buchtyp; a transfer is a T row and a U row with buchtyp 0, so counterOf() finds the partner
 * by its contents. book(), rebook() and remove() each run in one transaction and commit after the
 * last entry is written. Rows are written through the cursor opened in the constructor, while
 * lookups use SQL.
 */
#include "dues/fibu_journal.h"

#include "engine/Database.h"
#include "engine/Transaction.h"

namespace dues {

using engine::Money;
using engine::Result;
using engine::Status;
using engine::Value;

namespace {

const QString kTable = QStringLiteral("buchung");

bool isTransfer(const QString& kind) {
    return kind == QLatin1String("T");
}

// Only the main entry carries this sign: kind A over 50 is stored as -50 there and as 50 in the
// counter entry.
bool negated(const QString& kind) {
    return kind == QLatin1String("A") || isTransfer(kind);
}

Status noRow(int64_t id) {
    return engine::EngineError{engine::ErrNoRow, QStringLiteral("Die Buchung ist nicht mehr vorhanden."),
                               QStringLiteral("buchung.id = %1").arg(id)};
}

} // namespace

Journal::Journal(engine::Database& db, int buchjahr) : db_(db), buchjahr_(buchjahr) {
    auto c = engine::Cursor::openTable(db, engine::kAreaSchema, kTable, QStringLiteral("buchung_journal"));
    // A constructor cannot return the error, so it is kept; book(), rebook() and remove() answer
    // it before they use rows_.
    if (c)
        rows_ = std::move(c.value());
    else
        opened_ = c.error();
}

Journal::~Journal() = default;

Journal::Values Journal::mainValues(const Booking& b, const engine::Date& today) const {
    const Money sign = negated(b.kind) ? -b.betrag : b.betrag;
    const Money tax = negated(b.kind) ? -b.stbetrag : b.stbetrag;
    // buchmonat follows the voucher date, 0 without one, while buchjahr is the journal's own year
    // whatever the date says.
    Values v = {{QStringLiteral("konto"), Value(b.konto)},
                {QStringLiteral("gkonto"), Value(b.gkonto)},
                {QStringLiteral("buchjahr"), Value(buchjahr_)},
                {QStringLiteral("buchmonat"), Value(b.belegdat.hasValue() ? b.belegdat.qdate().month() : 0)},
                {QStringLiteral("buchdat"), Value(today)},
                {QStringLiteral("belegdat"), Value(b.belegdat)},
                {QStringLiteral("belegnr"), Value(b.belegnr)},
                {QStringLiteral("buchtyp"), Value(0)},
                {QStringLiteral("buchtext"), Value(b.buchtext.trimmed())},
                {QStringLiteral("stsatz"), Value(b.stsatz)},
                {QStringLiteral("stbetrag"), Value(tax)},
                {QStringLiteral("betrag"), Value(sign)},
                {QStringLiteral("buchart"), Value(b.kind)},
                {QStringLiteral("steuerart"), Value(b.steuerart)}};
    if (rows_ && rows_->fieldIndex(QStringLiteral("st_id")) >= 0)
        v.emplace_back(QStringLiteral("st_id"), Value(b.st_id));
    return v;
}

// Starts from the main values and replaces what differs, so tax rate, dates and text stay equal in
// both. A transfer of 50 with konto 1000 and gkonto 1200 gives a T row of -50 on 1000 and this U
// row of 50 on 1200.
Journal::Values Journal::counterValues(const Booking& b, const engine::Date& today, int64_t mainId) const {
    Values v = mainValues(b, today);
    for (auto& [name, value] : v) {
        if (name == QLatin1String("konto"))
            value = Value(b.gkonto);
        else if (name == QLatin1String("gkonto"))
            value = Value(b.konto);
        else if (name == QLatin1String("buchtyp"))
            value = Value(isTransfer(b.kind) ? int64_t(0) : mainId);
        else if (name == QLatin1String("buchart"))
            value = Value(isTransfer(b.kind) ? QStringLiteral("U") : b.kind);
        else if (name == QLatin1String("betrag"))
            value = Value(b.betrag);
        else if (name == QLatin1String("stbetrag"))
            value = Value(b.stbetrag);
    }
    return v;
}

Result<int64_t> Journal::appendEntry(const Values& values) {
    if (Status s = rows_->appendRow(values); !s)
        return s.error();
    // The cursor's record number serves as buchung.id: callers store it in buchtyp and look
    // entries up by it.
    return rows_->recNo();
}

Status Journal::overwrite(int64_t id, const Values& values) {
    if (Status s = rows_->refresh(); !s)
        return s;
    // A jump that succeeds but lands on another record also counts as a missing booking, so no
    // other row is changed.
    if (Status s = rows_->goTo(id); !s || rows_->recNo() != id)
        return s ? noRow(id) : s;
    for (const auto& [name, value] : values)
        if (Status s = rows_->set(name, value); !s)
            return s;
    return {};
}

Status Journal::deleteEntry(int64_t id) {
    if (Status s = rows_->refresh(); !s)
        return s;
    if (Status s = rows_->goTo(id); !s || rows_->recNo() != id)
        return s ? noRow(id) : s;
    return rows_->deleteRow();
}

Result<int64_t> Journal::book(const Booking& b, const engine::Date& today) {
    if (!opened_)
        return opened_.error();
    engine::Transaction tx(db_);
    if (!tx.begun())
        return tx.begun().error();
    auto mainId = appendEntry(mainValues(b, today));
    if (!mainId)
        return mainId.error();
    if (b.kind != QLatin1String("V"))
        if (auto counter = appendEntry(counterValues(b, today, *mainId)); !counter)
            return counter.error();
    if (Status s = tx.commit(); !s)
        return s.error();
    return *mainId;
}

Result<int64_t> Journal::counterOf(int64_t mainId) const {
    auto main = db_.query(QStringLiteral("SELECT buchart, buchjahr, belegnr, coalesce(belegdat, ''), konto, "
                                         "gkonto, betrag FROM area.buchung WHERE id = ?"),
                          {Value(mainId)});
    if (!main)
        return main.error();
    if (main->empty())
        return noRow(mainId).error();
    const engine::Row& m = main->front();
    const QString kind = m[0].toText().trimmed();
    Result<Value> found = Value();
    if (kind == QLatin1String("V"))
        return int64_t(0);
    // Nothing links a transfer's two rows, so the partner is searched by mirrored contents: for a
    // T row with konto 1000, gkonto 1200 and betrag -50, a U row with 1200, 1000 and 50. IS lets
    // NULL match NULL, and of several equal rows the first by rowid is taken.
    if (isTransfer(kind))
        found = db_.queryValue(
            QStringLiteral("SELECT id FROM area.buchung WHERE buchart = 'U' AND coalesce(buchtyp, 0) = 0 "
                           "AND buchjahr IS ? AND belegnr IS ? AND coalesce(belegdat, '') = ? "
                           "AND konto IS ? AND gkonto IS ? AND betrag IS ? ORDER BY rowid LIMIT 1"),
            {m[1], m[2], m[3], m[5], m[4], Value(-m[6].toInt())});
    else
        found = db_.queryValue(
            QStringLiteral("SELECT id FROM area.buchung WHERE buchtyp = ? ORDER BY rowid LIMIT 1"),
            {Value(mainId)});
    if (!found)
        return found.error();
    return found->isNull() ? int64_t(0) : found->toInt();
}

// Overwrites the main entry, then makes the counter entry fit the new kind: V deletes it, an
// existing one is rewritten, and a booking that was V gets a new one. When an expected counter
// entry is not found, the main entry is deleted, this is committed and the answer is
// CounterMissing, so mainId no longer names a booking.
Result<Rebooked> Journal::rebook(int64_t mainId, const Booking& b, const engine::Date& today) {
    if (!opened_)
        return opened_.error();
    engine::Transaction tx(db_);
    if (!tx.begun())
        return tx.begun().error();
    auto oldKind =
        db_.queryValue(QStringLiteral("SELECT buchart FROM area.buchung WHERE id = ?"), {Value(mainId)});
    if (!oldKind)
        return oldKind.error();
    if (oldKind->isNull())
        return noRow(mainId).error();
    const bool fromCarry = oldKind->toText().trimmed() == QLatin1String("V");
    // The counter entry is found by the booking as it was, before the main entry changes.
    auto counter = counterOf(mainId);
    if (!counter)
        return counter.error();
    // A transfer raised from 50 to 80 shows why the order matters: its U row still holds 50, so a
    // search by 80 would miss it.
    if (Status s = overwrite(mainId, mainValues(b, today)); !s)
        return s.error();
    Rebooked result = Rebooked::Done;
    if (b.kind == QLatin1String("V")) {
        if (*counter != 0)
            if (Status s = deleteEntry(*counter); !s)
                return s.error();
    } else if (*counter != 0) {
        // Every field is set again, so a change from T to A also turns buchtyp 0 into mainId and U
        // into A.
        if (Status s = overwrite(*counter, counterValues(b, today, mainId)); !s)
            return s.error();
    } else if (fromCarry) {
        if (auto added = appendEntry(counterValues(b, today, mainId)); !added)
            return added.error();
    } else {
        if (Status s = deleteEntry(mainId); !s)
            return s.error();
        result = Rebooked::CounterMissing;
    }
    if (Status s = tx.commit(); !s)
        return s.error();
    return result;
}

Status Journal::remove(int64_t mainId) {
    if (!opened_)
        return opened_;
    engine::Transaction tx(db_);
    if (!tx.begun())
        return tx.begun();
    auto main = db_.query(QStringLiteral("SELECT buchart, buchjahr, belegnr FROM area.buchung WHERE id = ?"),
                          {Value(mainId)});
    if (!main)
        return main.error();
    if (main->empty())
        return noRow(mainId);
    const engine::Row& m = main->front();
    // The ids are collected before the first deletion, since counterOf() needs the main row.
    std::vector<int64_t> counters;
    if (isTransfer(m[0].toText().trimmed())) {
        auto twin = counterOf(mainId);
        if (!twin)
            return twin.error();
        if (*twin != 0)
            counters.push_back(*twin);
    } else {
        // Every entry that names this booking as its main entry in the same year and voucher.
        auto rows =
            db_.query(QStringLiteral("SELECT id FROM area.buchung WHERE buchtyp = ? AND buchjahr IS ? "
                                     "AND belegnr IS ? ORDER BY rowid"),
                      {Value(mainId), m[1], m[2]});
        if (!rows)
            return rows.error();
        for (const engine::Row& r : *rows)
            counters.push_back(r[0].toInt());
    }
    for (int64_t id : counters)
        if (Status s = deleteEntry(id); !s)
            return s;
    if (Status s = deleteEntry(mainId); !s)
        return s;
    return tx.commit();
}

Result<int64_t> Journal::nextBelegnr() const {
    // The highest number counts over all years, not just buchjahr_: after 41 comes 42, and an
    // empty table starts at 1.
    auto max = db_.queryValue(QStringLiteral("SELECT coalesce(max(belegnr), 0) FROM area.buchung"));
    if (!max)
        return max.error();
    return max->toInt() + 1;
}

} // namespace dues
