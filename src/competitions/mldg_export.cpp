/*
 * Turns the valid entries into the bytes of a comma-separated file. mldgExportZeilen() reads the
 * rows and sends each through mldgExportKopie(); mldgDatei() then formats them field by field with
 * mldgFeldText() and converts the finished text once at the end. The steps share one layout and
 * rely on value i of a row belonging to field i, which is why the query names its columns from
 * that layout.
 */
#include "competitions/mldg_export.h"

#include "datastore/area_schema.h"
#include "engine/Database.h"
#include "engine/Money.h"
#include "platform/codepage.h"

namespace competitions {

using engine::FieldType;
using engine::Value;

namespace {

QString rtrimmed(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// Trimming comes first, so line breaks at the end vanish while inner ones become blanks, a CR LF
// giving two. The text a"b goes out as "a""b", and an empty text as a pair of quotes.
QString quoted(QString text) {
    text = rtrimmed(text);
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// A stored date (YYYY-MM-DD, a date-time with its time) as MM/DD/YYYY; empty when unset.
QString usDate(const QString& stored, bool withTime) {
    // Works on fixed character positions: 2024-03-05 becomes 03/05/2024. Anything shorter than ten
    // characters counts as unset.
    if (stored.size() < 10)
        return {};
    QString out = stored.mid(5, 2) + u'/' + stored.mid(8, 2) + u'/' + stored.left(4);
    if (withTime && stored.size() >= 19)
        out += u' ' + stored.mid(11, 8);
    return out;
}

QString plainNumber(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

QString currency(const Value& value) {
    // Amounts are counted in ten-thousandths: 12345 gives 1.2345. The sign is taken from the
    // units, because for -5 the whole part is 0 and would lose it; the result is -0.0005.
    const int64_t units = value.kind() == Value::Kind::Money ? value.toMoney().units() : value.toInt();
    const int64_t whole = units / 10000;
    const int64_t rest = units % 10000;
    QString out = (units < 0 ? QStringLiteral("-") : QString()) + QString::number(whole < 0 ? -whole : whole);
    return out + u'.' + QStringLiteral("%1").arg(rest < 0 ? -rest : rest, 4, 10, QLatin1Char('0'));
}

int fieldAt(const engine::TableDef& layout, const char* name) {
    return layout.fieldIndex(QLatin1String(name));
}

} // namespace

const engine::TableDef& wkmeldgLayout() {
    return *datastore::area_table(QStringLiteral("wkmeldg"));
}

QString mldgFeldText(const engine::FieldDef& field, const Value& value) {
    // Null is settled before the type is looked at, so a null text gives an empty field without
    // quotes.
    if (value.isNull())
        return {};
    switch (field.type) {
    case FieldType::Char:
    case FieldType::Memo:
        return quoted(value.toText());
    case FieldType::Integer:
        return QString::number(value.toInt());
    case FieldType::Numeric:
        return field.decimals == 0 ? QString::number(value.toInt())
                                   : plainNumber(value.toDouble(), field.decimals);
    case FieldType::Currency:
        return currency(value);
    case FieldType::Date:
        return usDate(value.toText(), false);
    case FieldType::DateTime:
        return usDate(value.toText(), true);
    case FieldType::Logical:
        return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    }
    return {};
}

void mldgExportKopie(const engine::TableDef& layout, std::vector<Value>& row) {
    auto at = [&](const char* name) -> Value& { return row[size_t(fieldAt(layout, name))]; };
    // Only an entry marked for a team but not checked for it is changed; all three team fields are
    // reset together.
    if (at("man_mldg").toBool() && !at("man_chk").toBool()) {
        at("man_mldg") = Value(false);
        at("man_nr") = Value(0);
        at("ergm_mldg") = Value(0);
    }
    // The query has already picked the rows by mldg_valid, so clearing it in the copy does not
    // affect which entries go out.
    for (const char* flag :
         {"mldg_valid", "mldg_chk1", "mldg_chk2", "mldg_chk3", "mldg_chk4", "mldg_chk5", "mldg_chk6"})
        at(flag) = Value(false);
    for (const char* text : {"wkbid", "wkstand", "abmldg_grd"})
        at(text) = Value(QString());
}

QByteArray mldgDatei(const engine::TableDef& layout, const std::vector<engine::Row>& rows) {
    QStringList names;
    for (const engine::FieldDef& f : layout.fields)
        names << f.name.toLower();
    QString text = names.join(u',') + QStringLiteral("\r\n");
    QStringList cells;
    for (const engine::Row& row : rows) {
        cells.clear();
        // A row shorter than the layout is filled up with default values, which keeps the number
        // of cells equal on every line.
        for (size_t i = 0; i < layout.fields.size(); ++i)
            cells << mldgFeldText(layout.fields[i], i < row.size() ? row[i] : Value());
        text += cells.join(u',') + QStringLiteral("\r\n");
    }
    return platform::codepage::toWindows1252(text);
}

engine::Result<std::vector<engine::Row>> mldgExportZeilen(engine::Database& db) {
    const engine::TableDef& layout = wkmeldgLayout();
    QStringList columns;
    for (const engine::FieldDef& f : layout.fields)
        columns << u'"' + f.name + u'"';
    auto rows = db.query(QStringLiteral("SELECT %1 FROM area.wkmeldg WHERE mldg_valid = 1 ORDER BY rowid")
                             .arg(columns.join(u',')));
    if (!rows)
        return rows.error();
    for (engine::Row& row : *rows)
        mldgExportKopie(layout, row);
    return std::move(*rows);
}

} // namespace competitions
