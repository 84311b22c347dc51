/*
 * Builds the SQL that finds the addresses of a label run and turns the resulting rows into the
 * label cursor `cNowEtikett`. labelAddressQuery gives the columns of each source the same nine
 * address names, so fillNowEtikett can copy rows by name without knowing where they come from. The
 * sender text takes its own way, from clubSender through senderLine, and blankLabels works out how
 * many empty rows go in front. Errors of the filter, a sort key or a cursor step go back to the
 * caller as results.
 */
#include "lists/etikett_query.h"

#include "datastore/area_schema.h"
#include "engine/Database.h"
#include "engine/Sql.h"
#include "forms/filter_text.h"
#include "forms/pool_expressions.h"
#include "lists/work_cursor.h"

namespace lists {

using engine::Value;

namespace {

// The nine address columns of the label rows, in this order.
const QStringList& addressColumns() {
    // These names serve as aliases in the query, as lookups in the address cursor and as fields of
    // `cNowEtikett`. A change here needs the same change in the association mapping and in the
    // cursor's field list.
    static const QStringList c = {"anrede", "vname", "fname", "zusatz1", "zusatz2",
                                  "straße", "land",  "plz",   "ort"};
    return c;
}

// The alias is the bare table name, so column() and the literal conditions can write
// "mitgl"."mkqnr" without the schema.
QString area(const QString& table) {
    return engine::qualified(engine::kAreaSchema, table) + QStringLiteral(" AS ") + engine::quoteIdent(table);
}

QString column(const QString& table, const QString& name) {
    return engine::quoteIdent(table) + u'.' + engine::quoteIdent(name);
}

} // namespace

// An `absender` of nothing but blanks counts as unset. A row with all fields empty gives an empty
// text, not nullopt.
std::optional<QString> senderLine(const SenderFields& club) {
    if (!club.absender.trimmed().isEmpty())
        return club.absender.trimmed();
    QStringList names;
    for (const QString& n : {club.vname.trimmed(), club.fname.trimmed()})
        if (!n.isEmpty())
            names << n;
    QString text = names.join(u' ');
    // The glue stands before its part, so a missing part takes its glue along. The name "Chor
    // Nord" without a street, with D, 12345 and Ort, gives "Chor Nord - D 12345 - Ort".
    const std::pair<const char*, QString> parts[] = {{" - ", club.strasse.trimmed()},
                                                     {" - ", club.land.trimmed()},
                                                     {" ", club.plz.trimmed()},
                                                     {" - ", club.ort.trimmed()}};
    for (const auto& [glue, value] : parts) {
        if (value.isEmpty())
            continue;
        // This can only hold at the first filled part, since the text is no longer empty
        // afterwards.
        if (text.isEmpty())
            return std::nullopt;
        text += QString::fromUtf8(glue) + value;
    }
    return text;
}

SenderFields clubSender(const engine::Database& db) {
    SenderFields s;
    auto rows = db.query(QStringLiteral("SELECT absender, vname, fname, \"straße\", land, plz, ort FROM %1"
                                        " ORDER BY rowid LIMIT 1")
                             .arg(engine::qualified(engine::kAreaSchema, QStringLiteral("ve"))));
    // A failed read ends like a missing row, in empty fields, from which senderLine makes an empty
    // text.
    if (!rows || rows->empty())
        return s;
    const engine::Row& r = rows->front();
    // The values are assigned by position, so the SELECT must list its columns in the member order
    // of SenderFields.
    s = {r[0].toText(), r[1].toText(), r[2].toText(), r[3].toText(),
         r[4].toText(), r[5].toText(), r[6].toText()};
    return s;
}

// Start row and column count from 1, so 1 and 1 give no blanks. Horizontally, 3 columns with row
// 2, column 3 give 3 × 1 + 2 = 5; vertically, 8 rows per sheet with row 3, column 2 give 8 × 1 + 2
// = 10.
int blankLabels(bool horizontal, int rowsPerSheet, int columns, int startRow, int startColumn) {
    if (horizontal)
        return columns * (startRow - 1) + (startColumn - 1);
    return rowsPerSheet * (startColumn - 1) + (startRow - 1);
}

// The keys are columns of the source table, not the aliases of the query: associations sort by
// `vbbez`, although it is selected as `vname`.
std::vector<LabelSortField> labelSortFields(const QString& pool) {
    if (pool.trimmed() == QStringLiteral("Verbände"))
        return {{"Verband", "vbbez"},
                {"Zusatz 1", "vbzusatz1"},
                {"Zusatz 2", "vbzusatz2"},
                {"Postleitzahl", "plz"},
                {"Ort", "ort"}};
    return {{"Familienname", "fname"}, {"Vorname", "vname"},    {"Zusatz 1", "zusatz1"},
            {"Zusatz 2", "zusatz2"},   {"Postleitzahl", "plz"}, {"Ort", "ort"}};
}

engine::Result<engine::Query> labelAddressQuery(const QString& tableName, const QString& filterText,
                                                const QStringList& sortKeys, bool descending, int year) {
    const QString table = tableName.trimmed().toLower();
    const bool offices = table == QLatin1String("vfunktionen");
    const bool associations = table == QLatin1String("vb");
    // The table the addresses come from, and the one the condition reads.
    const QString source = offices ? QStringLiteral("mitgl") : table;
    const QString conditionTable = offices ? QStringLiteral("mitglfkt") : table;
    const engine::TableDef* def = datastore::area_table(source);
    if (!associations && def)
        for (const QString& c : addressColumns())
            if (!def->field(c))
                def = nullptr;
    if (!def)
        return engine::EngineError{
            engine::ErrNotFound, QStringLiteral("Die Tabelle %1 enthält keine Adressen.").arg(tableName), {}};

    auto filter = forms::parseFilterText(
        filterText, forms::PoolExpressions::forTables({conditionTable}, datastore::area_table), year);
    if (!filter)
        return filter.error();

    QStringList select;
    if (associations) {
        // A null source yields a single space under the alias, because associations supply neither
        // a salutation nor a second name column.
        const std::pair<const char*, const char*> mapping[] = {
            {nullptr, "anrede"},      {"vbbez", "vname"},       {nullptr, "fname"},
            {"vbzusatz1", "zusatz1"}, {"vbzusatz2", "zusatz2"}, {"vbstrasse", "straße"},
            {"la", "land"},           {"plz", "plz"},           {"ort", "ort"}};
        for (const auto& [from, as] : mapping)
            select << (from ? column(source, QString::fromUtf8(from)) : QStringLiteral("' '")) +
                          QStringLiteral(" AS ") + engine::quoteIdent(QString::fromUtf8(as));
    } else {
        for (const QString& c : addressColumns())
            select << column(source, c) + QStringLiteral(" AS ") + engine::quoteIdent(c);
    }

    // For offices, IN gives a member with two matching active functions one row, where a join
    // would give two. The brackets around the filter keep an OR inside it from letting inactive
    // functions through.
    QString where;
    std::vector<Value> params;
    if (offices) {
        where = QStringLiteral(" WHERE \"mitgl\".\"mkqnr\" IN (SELECT \"mitglfkt\".\"mkqnr\" FROM %1"
                               " WHERE \"mitglfkt\".\"aktiv\" = 1%2)")
                    .arg(area(QStringLiteral("mitglfkt")),
                         filter->isEmpty() ? QString() : QStringLiteral(" AND (") + filter->sql() + u')');
        params = filter->params();
    } else if (!filter->isEmpty()) {
        where = QStringLiteral(" WHERE ") + filter->sql();
        params = filter->params();
    } else if (table == QLatin1String("adr")) {
        where = QStringLiteral(" WHERE coalesce(\"adr\".\"vname\", '') <> ''");
    } else if (associations) {
        where = QStringLiteral(" WHERE coalesce(\"vb\".\"vbbez\", '') <> ''");
    }

    QStringList order;
    const auto known = labelSortFields(associations ? QStringLiteral("Verbände") : QString());
    for (const QString& key : sortKeys) {
        // The key becomes part of the SQL text and cannot be bound as a value, so it must equal a
        // listed column; an unknown one ends the call instead of being skipped.
        const bool listed =
            std::any_of(known.begin(), known.end(), [&](const LabelSortField& f) { return f.key == key; });
        if (!listed)
            return engine::EngineError{engine::ErrNotFound, QStringLiteral("Unbekanntes Sortierfeld."), key};
        // SQL applies DESC to a single sort term, so it is repeated for each key.
        order << column(source, key) + QStringLiteral(" COLLATE UNIQWT") +
                     (descending ? QStringLiteral(" DESC") : QString());
    }

    engine::Query q;
    q.sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
            area(source) + where;
    if (!order.isEmpty())
        q.sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    q.params = std::move(params);
    return q;
}

engine::Result<engine::Cursor*> fillNowEtikett(engine::DataSession& session, engine::Cursor& addresses,
                                               int blanks, const QString& sender) {
    using namespace engine;
    auto now =
        openWorkCursor(session, QStringLiteral("cNowEtikett"),
                       {C("absender", 100), C("anrede", 15), C("vname", 45), C("fname", 30), C("zusatz1", 30),
                        C("zusatz2", 30), C("straße", 45), C("land", 3), C("plz", 5), C("ort", 50)});
    if (!now)
        return now;
    // The blanks must be appended before the addresses, because row order is printing order.
    for (int i = 0; i < blanks; ++i)
        if (Status s = (*now)->appendRow({{"absender", Value(QString())}}); !s)
            return s.error();
    const QString text = sender.trimmed();
    // `s` carries the outcome of goTop, appendRow and skip in turn. The break on a failed append
    // keeps the next skip from overwriting the error.
    Status s = addresses.goTop();
    for (; s && !addresses.eof(); s = addresses.skip()) {
        std::vector<std::pair<QString, Value>> row{{QStringLiteral("absender"), Value(text)}};
        for (const QString& c : addressColumns())
            row.emplace_back(c, addresses.value(c));
        if (s = (*now)->appendRow(row); !s)
            break;
    }
    if (!s)
        return s.error();
    return now;
}

} // namespace lists
