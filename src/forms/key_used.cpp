/*
 * Counts the rows of a catalogue table whose field equals a given key and answers whether there is
 * at least one. keyUsed first resolves table and field in the catalogue and builds the statement
 * from the quoted names found there, while the key and the row id are bound as parameters. The key
 * kind decides whether asNumber or asText brings the value into the form the comparison needs.
 */
#include "forms/key_used.h"

#include "engine/Database.h"
#include "engine/Sql.h"

#include <QLocale>

namespace forms {

using engine::Value;

namespace {

// A number typed as text ("12", "1,5") as the number; nullopt when it is none.
std::optional<double> asNumber(const Value& v) {
    if (v.isNumeric())
        return v.toDouble();
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    // The German locale reads the comma as decimal sign and the dot as grouping, so "1.234,5"
    // gives 1234.5. An empty text fails the conversion and ends as nullopt.
    const double d = QLocale(QLocale::German, QLocale::Germany).toDouble(v.toText().trimmed(), &ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

QString asText(const Value& v) {
    if (v.kind() == Value::Kind::Number) {
        const double d = v.toDouble();
        // A whole number is written without decimals, so 12.0 is compared as "12".
        return d == double(int64_t(d)) ? QString::number(int64_t(d)) : QString::number(d, 'f', -1);
    }
    if (v.kind() == Value::Kind::Money)
        return v.toMoney().toString(2, false);
    return v.toText().trimmed();
}

} // namespace

engine::Result<bool> keyUsed(engine::Database& db, const QString& table, const QString& field,
                             const Value& value, KeyKind kind, int64_t exceptRowId) {
    auto def = db.tableDef(engine::kAreaSchema, table.trimmed().toLower());
    if (!def.ok())
        return def.error();
    const engine::FieldDef* f = def->field(field.trimmed());
    if (!f)
        return engine::EngineError{
            kKeyFieldMissing,
            QStringLiteral("Feld %1 ist in Tabelle %2 nicht vorhanden.").arg(field.trimmed(), def->name),
            {}};
    QString sql = QStringLiteral("SELECT count(*) FROM area.%1 WHERE ").arg(engine::quoteIdent(def->name));
    Value bound;
    if (kind == KeyKind::Number) {
        const std::optional<double> n = asNumber(value);
        if (!n)
            return false; // no row holds a number that is none as its key
        sql += engine::quoteIdent(f->name) + QStringLiteral(" = ?");
        bound = Value(*n);
    } else {
        // Only the stored side needs trimming in SQL; asText delivers the bound side without outer
        // blanks.
        sql += QStringLiteral("trim(%1) = ?").arg(engine::quoteIdent(f->name));
        bound = Value(asText(value));
    }
    // The same test decides about the second parameter below; the two must stay in step, or
    // placeholders and bound values no longer match in number.
    if (exceptRowId > 0)
        sql += QStringLiteral(" AND rowid <> ?");
    const std::vector<Value> params =
        exceptRowId > 0 ? std::vector<Value>{bound, Value(exceptRowId)} : std::vector<Value>{bound};
    auto found = db.queryValue(sql, params);
    if (!found.ok())
        return found.error();
    return found->toInt() > 0;
}

} // namespace forms
