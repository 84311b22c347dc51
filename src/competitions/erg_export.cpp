/*
 * Builds the result table from a fixed catalogue of SQL expressions. The chosen catalogue indexes
 * decide three things in one pass: the header names, the selected columns and the sort keys. One
 * query then reads all rows, and each value becomes a QVariant of a fitting type, so numbers stay
 * numbers for the spreadsheet. Header, date marks and cells are matched by position alone, so they
 * have to grow together.
 */
#include "competitions/erg_export.h"

#include "engine/Database.h"

#include <QDate>

namespace competitions {

// The position in this list is the index that `ergTabelle` takes, so inserting or moving a field
// changes what a given index means.
const std::vector<ErgFeld>& ergFelder() {
    static const std::vector<ErgFeld> felder{
        {QStringLiteral("Anrede"), QStringLiteral("mitgl.anrede"), false, QStringLiteral("Anrede")},
        {QStringLiteral("Titel"), QStringLiteral("mitgl.titel"), false, QStringLiteral("Titel")},
        {QStringLiteral("Name"), QStringLiteral("wkmeldg.fname"), true, QStringLiteral("Nachname")},
        {QStringLiteral("Vorname"), QStringLiteral("wkmeldg.vname"), true, QStringLiteral("Vorname")},
        {QStringLiteral("Straße"), QStringLiteral("mitgl.\"straße\""), false, QStringLiteral("Straße")},
        {QStringLiteral("Postleitzahl"), QStringLiteral("mitgl.plz"), false, QStringLiteral("PLZ")},
        {QStringLiteral("Ort"), QStringLiteral("mitgl.ort"), false, QStringLiteral("Ort")},
        {QStringLiteral("Nationalität"), QStringLiteral("mitgl.nation"), false, QStringLiteral("Nation")},
        {QStringLiteral("Geburtsdatum"), QStringLiteral("mitgl.geboren"), false, QStringLiteral("GebDat"),
         false},
        {QStringLiteral("Jahrgang"),
         QStringLiteral(
             "CASE WHEN length(mitgl.geboren) >= 4 THEN CAST(substr(mitgl.geboren, 1, 4) AS INTEGER) END"),
         false, QStringLiteral("Jahrgang"), false},
        {QStringLiteral("Klasse (KZ)"), QStringLiteral("wkmeldg.ak_mldg"), true, QStringLiteral("Klasse")},
        {QStringLiteral("Klassen (Name)"), QStringLiteral("ak.akbez"), false, QStringLiteral("KLName")},
        {QStringLiteral("Disziplin (KZ)"), QStringLiteral("wkmeldg.dz_mldg"), true,
         QStringLiteral("Disziplin")},
        {QStringLiteral("Disziplin (Name)"), QStringLiteral("dz.dzbez"), false, QStringLiteral("DZName")},
        {QStringLiteral("Ergebnis"), QStringLiteral("wkmeldg.erge_mldg"), true, QStringLiteral("Ergebnis"),
         false},
        {QStringLiteral("Mannschaft"), QStringLiteral("wkmeldg.man_nr"), true, QStringLiteral("Mannschaft"),
         false},
    };
    return felder;
}

// `chosen` needs at least one index, as SELECT would otherwise have no column. An index outside
// the catalogue makes `at` throw.
engine::Result<ErgTabelle> ergTabelle(engine::Database& db, const std::vector<int>& chosen) {
    const std::vector<ErgFeld>& felder = ergFelder();
    ErgTabelle out;
    QStringList columns, keys;
    std::vector<bool> isDate;
    for (int index : chosen) {
        const ErgFeld& f = felder.at(size_t(index));
        out.header << f.column;
        columns << f.expr;
        // Birth dates are known by their column name; renaming `GebDat` in the catalogue would
        // switch off their formatting below.
        isDate.push_back(f.column == QLatin1String("GebDat"));
        // Choosing indexes 2 and 14 sorts by `wkmeldg.fname COLLATE UNIQWT, wkmeldg.erge_mldg,
        // wkmeldg.rowid`: names in text order, results as numbers.
        if (f.sort)
            keys << (f.text ? f.expr + QStringLiteral(" COLLATE UNIQWT") : f.expr);
    }
    // The row id settles ties and keeps ORDER BY valid when no chosen field carries a sort mark.
    keys << QStringLiteral("wkmeldg.rowid");
    auto rows = db.query(QStringLiteral("SELECT %1 FROM area.wkmeldg "
                                        "JOIN area.mitgl ON mitgl.mkqnr = wkmeldg.mkqnr "
                                        "JOIN area.dz ON dz.dz = wkmeldg.dz_mldg "
                                        "JOIN area.ak ON ak.akprim = wkmeldg.dzak_wa_e "
                                        "ORDER BY %2")
                             .arg(columns.join(QStringLiteral(", ")), keys.join(QStringLiteral(", "))));
    if (!rows)
        return rows.error();
    for (const engine::Row& row : *rows) {
        QVariantList cells;
        for (size_t i = 0; i < row.size(); ++i) {
            const engine::Value& v = row[i];
            // NULL and an empty date both give an empty cell. A date such as 1980-05-09 becomes
            // the text 09.05.1980, while the year of birth stays a number because its SQL casts
            // it.
            if (v.isNull())
                cells << QVariant();
            else if (isDate[i])
                cells << (v.toText().isEmpty() ? QVariant()
                                               : QVariant(QDate::fromString(v.toText(), Qt::ISODate)
                                                              .toString(QStringLiteral("dd.MM.yyyy"))));
            else if (v.kind() == engine::Value::Kind::Integer)
                cells << QVariant(qlonglong(v.toInt()));
            else if (v.kind() == engine::Value::Kind::Number)
                cells << QVariant(v.toDouble());
            else
                cells << QVariant(v.toText());
        }
        out.rows.push_back(std::move(cells));
    }
    return out;
}

} // namespace competitions
