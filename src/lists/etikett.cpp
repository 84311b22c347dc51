/*
 * Stores label sheet formats and does the arithmetic for showing, reading and laying them out. In
 * memory a length is a whole number of ten-thousandths of a centimetre, so 70000 is 7 cm; the
 * table holds centimetres, and measureValue and measureOf convert at that border. ensure_etikett
 * has to run before the other database functions and fills an empty table with stock sheets
 * through save_etikett. The text and layout functions work on values alone and need no database.
 */
#include "lists/etikett.h"

#include "datastore/global_tables.h"
#include "engine/Sql.h"
#include "engine/Transaction.h"

#include <cmath>

namespace lists {

using engine::Status;
using engine::Value;

namespace {

const QString kTable = QStringLiteral("etikett");

QString table() {
    return engine::qualified(engine::kMainSchema, kTable);
}

// This order is shared by values(), which supplies the parameters, and by the row indexes in
// etikett_rows; a new field must be added at the same position in the three places.
const QStringList& columns() {
    static const QStringList c = {"e_name", "e_abmess", "e_breit",  "e_hoch",   "e_links",
                                  "e_oben", "e_leer_s", "e_leer_z", "e_spalten"};
    return c;
}

Value measureValue(qint64 v) {
    return Value(double(v) / double(kMeasureUnit));
}

qint64 measureOf(const Value& v) {
    // Rounding is needed because the product of a decimal fraction can land just below the whole
    // number, and plain truncation would then lose one unit.
    return qint64(std::llround(v.toDouble() * double(kMeasureUnit)));
}

// The stored fields in column order, then the key.
std::vector<Value> values(const Etikett& e) {
    // The key stands last to fill the WHERE placeholder of the UPDATE; save_etikett removes it for
    // an INSERT.
    return {Value(e.e_name),          Value(e.e_abmess),        measureValue(e.e_breit),
            measureValue(e.e_hoch),   measureValue(e.e_links),  measureValue(e.e_oben),
            measureValue(e.e_leer_s), measureValue(e.e_leer_z), Value(e.e_spalten),
            Value::integer(e.e_id)};
}

Etikett sheet(const char* name, qint64 breit, qint64 hoch, qint64 links, qint64 oben, qint64 leerS,
              qint64 leerZ, int spalten) {
    Etikett e;
    e.e_name = QString::fromUtf8(name);
    e.e_breit = breit;
    e.e_hoch = hoch;
    e.e_links = links;
    e.e_oben = oben;
    e.e_leer_s = leerS;
    e.e_leer_z = leerZ;
    e.e_spalten = spalten;
    // A fixed German locale gives the stored text a decimal comma whatever the user's settings:
    // 70000 and 36000 become " 7,00 cm x  3,60 cm".
    e.e_abmess = _get_abmessung(breit, hoch, QLocale(QLocale::German));
    return e;
}

// Common A4 address-label sheets; each keeps to the width rule.
std::vector<Etikett> stockSheets() {
    return {
        sheet("A4 3 x 8 Etiketten 70 x 36 mm", 70000, 36000, 0, 4500, 0, 0, 3),
        sheet("A4 3 x 8 Etiketten 63,5 x 33,9 mm", 63500, 33900, 7200, 12900, 2500, 0, 3),
        sheet("A4 3 x 11 Etiketten 70 x 25,4 mm", 70000, 25400, 0, 8800, 0, 0, 3),
        sheet("A4 2 x 8 Etiketten 105 x 37 mm", 105000, 37000, 0, 0, 0, 0, 2),
        sheet("A4 3 x 7 Etiketten 70 x 42,3 mm", 70000, 42300, 0, 0, 0, 0, 3),
    };
}

} // namespace

const engine::TableDef& etikett_table() {
    using namespace engine;
    // Four decimals of a centimetre are exactly one in-memory unit, so lengths survive storing and
    // loading unchanged.
    static const TableDef def = {"etikett",
                                 {IAuto("e_id"), C("e_name", 50), C("e_abmess", 30), N("e_breit", 7, 4),
                                  N("e_hoch", 7, 4), N("e_links", 7, 4), N("e_oben", 7, 4),
                                  N("e_leer_s", 7, 4), N("e_leer_z", 7, 4), I("e_spalten")},
                                 {tag("e_id", Collation::Machine, TagKind::Candidate)}};
    return def;
}

Status ensure_etikett(engine::Database& db) {
    if (Status s = datastore::ensure_global_table(db, etikett_table()); !s)
        return s;
    auto count = db.queryValue(QStringLiteral("SELECT count(*) FROM %1").arg(table()));
    if (!count)
        return count.status();
    // One existing row is enough to skip the stock. A table whose rows were all deleted is filled
    // again at the next call.
    if (count->toInt() > 0)
        return {};
    // The stock sheets share one transaction, committed after the last insert has succeeded, since
    // a partly filled table would no longer count as empty.
    engine::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    for (const Etikett& e : stockSheets())
        if (auto id = save_etikett(db, e); !id)
            return id.status();
    return tx.commit();
}

engine::Result<std::vector<Etikett>> etikett_rows(const engine::Database& db) {
    QStringList cols;
    for (const QString& c : columns())
        cols << engine::quoteIdent(c);
    // e_id comes first, so a field's index in the row is its position in columns() plus one.
    auto rows = db.query(QStringLiteral("SELECT e_id, %1 FROM %2 ORDER BY e_id")
                             .arg(cols.join(QStringLiteral(", ")), table()));
    if (!rows)
        return rows.error();
    std::vector<Etikett> out;
    for (const engine::Row& r : rows.value()) {
        Etikett e;
        e.e_id = r[0].toInt();
        e.e_name = r[1].toText();
        e.e_abmess = r[2].toText();
        e.e_breit = measureOf(r[3]);
        e.e_hoch = measureOf(r[4]);
        e.e_links = measureOf(r[5]);
        e.e_oben = measureOf(r[6]);
        e.e_leer_s = measureOf(r[7]);
        e.e_leer_z = measureOf(r[8]);
        e.e_spalten = int(r[9].toInt());
        out.push_back(e);
    }
    return out;
}

// Updates the row when e_id is above 0 and otherwise inserts one. Returns the row's id, which the
// caller must keep after an insert because the Etikett passed in is not changed.
engine::Result<qint64> save_etikett(engine::Database& db, const Etikett& e) {
    QStringList quoted, marks, sets;
    for (const QString& c : columns()) {
        quoted << engine::quoteIdent(c);
        marks << QStringLiteral("?");
        sets << engine::quoteIdent(c) + QStringLiteral(" = ?");
    }
    std::vector<Value> params = values(e);
    if (e.e_id > 0) {
        if (Status s = db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE e_id = ?")
                                   .arg(table(), sets.join(QStringLiteral(", "))),
                               params);
            !s)
            return s.error();
        return e.e_id;
    }
    // The INSERT has nine placeholders against ten in the UPDATE, and the database assigns the
    // key.
    params.pop_back();
    if (Status s =
            db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table(), quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                    params);
        !s)
        return s.error();
    auto id = db.queryValue(QStringLiteral("SELECT last_insert_rowid()"));
    if (!id)
        return id.error();
    return id->toInt();
}

Status delete_etikett(engine::Database& db, qint64 id) {
    return db.exec(QStringLiteral("DELETE FROM %1 WHERE e_id = ?").arg(table()), {Value(id)});
}

// Gives four decimals, so 63500 reads "6,3500" with a decimal comma. The sign is split off first
// because '%' keeps it in C++: -2500 has the whole part 0 and would lose its minus there.
QString measureText(qint64 value, const QLocale& locale) {
    const bool negative = value < 0;
    const qint64 a = negative ? -value : value;
    return QStringLiteral("%1%2%3%4")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(a / kMeasureUnit)
        .arg(locale.decimalPoint())
        .arg(a % kMeasureUnit, 4, 10, QLatin1Char('0'));
}

QString _get_abmessung(qint64 breit, qint64 hoch, const QLocale& locale) {
    // Two decimals, rounded half away from zero, in five characters.
    auto part = [&](qint64 v) {
        const bool negative = v < 0;
        // Adding 50 before the division rounds: 12350 gives 124 and thus 1,24, while 12345 gives
        // 123. The literals assume 10000 units to the centimetre.
        const qint64 hundredths = ((negative ? -v : v) + 50) / 100;
        QString t = QStringLiteral("%1%2%3%4")
                        .arg(negative ? QStringLiteral("-") : QString())
                        .arg(hundredths / 100)
                        .arg(locale.decimalPoint())
                        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
        // Pads "7,00" to five characters so that it lines up with "10,50"; longer text is not cut.
        return t.rightJustified(5, u' ') + QStringLiteral(" cm");
    };
    return part(breit) + QStringLiteral(" x ") + part(hoch);
}

// Reads centimetres with a comma or dot, so "6,35" gives 60000 + 3500 = 63500. Empty text means 0.
// Signs, grouping marks, more than two whole digits or more than four decimals give nullopt, which
// limits results to 0 through 999999.
std::optional<qint64> parseMeasure(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    qsizetype sep = t.indexOf(u',');
    if (sep < 0)
        sep = t.indexOf(u'.');
    const QString whole = sep < 0 ? t : t.left(sep);
    const QString fraction = sep < 0 ? QString() : t.mid(sep + 1);
    // One side of the separator may be missing: ",5" is 5000 and "5," is 50000, but a lone
    // separator is refused.
    if (whole.size() > 2 || fraction.size() > 4 || (whole.isEmpty() && fraction.isEmpty()))
        return std::nullopt;
    // Must come before the conversion, because toLongLong turns unreadable text into 0 instead of
    // refusing it.
    for (QChar c : whole + fraction)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    // Zeros are added on the right, so the fraction "5" counts as 5000 units, not 5.
    return whole.toLongLong() * kMeasureUnit + fraction.leftJustified(4, u'0').toLongLong();
}

int rowsPerSheet(const Etikett& e) {
    const qint64 room = kSheetHeight - e.e_oben;
    // The gap is part of the pitch, so the last row also needs room for the gap below it.
    const qint64 pitch = e.e_hoch + e.e_leer_z;
    if (pitch <= 0 || room <= 0)
        return 0;
    // The quotient in thousandths, rounded half up, then its whole part.
    const qint64 thousandths = (room * 2000 + pitch) / (2 * pitch);
    return int(thousandths / 1000);
}

bool fitsSheetWidth(const Etikett& e) {
    // One gap is counted per column, including one after the last. The stock sheet of 63,5 mm
    // labels needs 7200 + 3 * 2500 + 3 * 63500 = 205200; a sum equal to the sheet width still
    // fits.
    return e.e_links + e.e_spalten * e.e_leer_s + e.e_spalten * e.e_breit <= kSheetWidth;
}

} // namespace lists
