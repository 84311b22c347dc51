/*
 * Builds the key of an index tag on two sides: as an SQL expression over the columns and as a
 * value computed from given field values. tagKeyExpr decides which field types each part kind
 * accepts, and padKey runs it first so that keyPiece can rely on those checks. A tag made of one
 * whole non-memo field takes a shorter path on both sides, the bare column in SQL and the result
 * of forField for the value. Both sides must change together, because a seek finds a row only when
 * they yield the same text.
 */
#include "engine/TagSql.h"

#include "engine/Sql.h"
#include "engine/Text.h"

namespace engine {

namespace {

using K = TagPart::Kind;

QString blanks(int n) {
    return QString(n, u' ');
}

// substr("f" || '   ', 1, n): the stored (right-trimmed) text padded back to its width.
QString padded(const QString& col, int n) {
    // Without the padding a short text would shift every part behind it. With n = 4, 'ab' gets
    // four blanks appended and is cut to 'ab  '. A longer text is cut to n, which the Left parts
    // use. A NULL column makes the piece NULL, since || passes NULL on.
    return QStringLiteral("substr(%1 || '%2', 1, %3)").arg(col, blanks(n)).arg(n);
}

// A Numeric without decimals counts too, because forField turns it into an int64.
bool isWholeNumber(const FieldDef& f) {
    return f.type == FieldType::Integer || (f.type == FieldType::Numeric && f.decimals == 0);
}

EngineError badPart(const TableDef& t, const TagDef& tag, const QString& why) {
    return {ErrGeneric, QStringLiteral("Ungültiger Indexausdruck für %1.%2.").arg(t.name, tag.name), why};
}

// Characters counted as the key counts them (a character outside the BMP is one).
int charCount(const QString& s) {
    // SQLite's substr and length count code points, so counting UTF-16 units here would pad too
    // little.
    int n = 0;
    for (qsizetype i = 0; i < s.size(); ++i, ++n)
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
    return n;
}

QString padText(const QString& s, int width) {
    // Counterpart of padded() for a value. cutText also drops trailing blanks, which the padding
    // puts back. For width 0 cutText does not cut, and max() keeps the number of blanks from going
    // negative.
    const QString cut = cutText(s, width);
    return cut + blanks(std::max(0, width - charCount(cut)));
}

QString trimBlanks(const QString& s) {
    // Strips only U+0020, like trim(x, ' ') in the expression; QString::trimmed would take tabs
    // and line breaks as well.
    qsizetype b = 0;
    while (b < s.size() && s[b] == u' ')
        ++b;
    return rtrimBlanks(s.mid(b));
}

} // namespace

// An unknown field gives false, so after a true result the callers dereference table.field()
// without a check.
bool isPlainColumnTag(const TableDef& table, const TagDef& tag) {
    if (tag.parts.size() != 1 || tag.parts[0].kind != K::Field)
        return false;
    const FieldDef* f = table.field(tag.parts[0].field);
    return f && f->type != FieldType::Memo;
}

Result<QString> tagKeyExpr(const TableDef& table, const TagDef& tag, const QString& qualifier) {
    const auto column = [&](const QString& name) {
        return qualifier.isEmpty() ? quoteIdent(name) : quoteIdent(qualifier) + u'.' + quoteIdent(name);
    };
    if (tag.parts.empty())
        return badPart(table, tag, QStringLiteral("Der Schlüssel hat keine Teile."));
    if (isPlainColumnTag(table, tag))
        return column(table.field(tag.parts[0].field)->name);
    QStringList pieces;
    for (const TagPart& p : tag.parts) {
        const FieldDef* f = table.field(p.field);
        if (!f)
            return badPart(table, tag, QStringLiteral("Unbekanntes Feld %1.").arg(p.field));
        const QString col = column(f->name);
        const bool text = f->type == FieldType::Char;
        switch (p.kind) {
        case K::Field:
            // Dates lose their separators: '2024-03-05' becomes 20240305, and an empty date
            // becomes eight blanks, so the piece keeps its width. Date-times work the same way
            // with 14 characters. The remaining types have no fixed-width text here and are
            // refused.
            if (text)
                pieces << padded(col, f->width);
            else if (f->type == FieldType::Date)
                pieces << QStringLiteral("substr(replace(%1, '-', '') || '%2', 1, 8)").arg(col, blanks(8));
            else if (f->type == FieldType::DateTime)
                pieces << QStringLiteral("substr(replace(replace(replace(%1, '-', ''), 'T', ''), ':', '') || "
                                         "'%2', 1, 14)")
                              .arg(col, blanks(14));
            else
                return badPart(table, tag,
                               QStringLiteral("Feld %1 passt nur als einziger Teil.").arg(f->name));
            break;
        case K::Trim:
            // The length of this piece varies with the value. A whole number is written without
            // padding, as QString::number does in keyPiece.
            if (text)
                pieces << QStringLiteral("trim(%1, ' ')").arg(col);
            else if (isWholeNumber(*f))
                pieces << QStringLiteral("CAST(%1 AS TEXT)").arg(col);
            else
                return badPart(table, tag, QStringLiteral("trim auf %1.").arg(f->name));
            break;
        case K::Left:
            if (!text || p.n <= 0)
                return badPart(table, tag, QStringLiteral("left auf %1.").arg(f->name));
            // A count above the field's width adds no blanks beyond that width; keyPiece applies
            // the same limit.
            pieces << padded(col, std::min(p.n, f->width));
            break;
        case K::Digits:
            if (!isWholeNumber(*f) || p.n <= 0)
                return badPart(table, tag, QStringLiteral("digits auf %1.").arg(f->name));
            // printf('%05d', 42) gives 00042. printf turns NULL into 0, so the CASE is needed to
            // keep a NULL key NULL. The text is joined with + because arg() would take '%05' for a
            // place marker.
            pieces << QStringLiteral("CASE WHEN ") + col +
                          QStringLiteral(" IS NULL THEN NULL ELSE printf('%0") + QString::number(p.n) +
                          QStringLiteral("d', ") + col + QStringLiteral(") END");
            break;
        case K::Str:
            if (!isWholeNumber(*f) || p.n <= 0)
                return badPart(table, tag, QStringLiteral("str auf %1.").arg(f->name));
            {
                // The number is right-aligned in n characters, and one that needs more room
                // becomes asterisks, so the width holds: with n = 3, 42 gives ' 42' and 1234 gives
                // '***'.
                const QString fmt =
                    QStringLiteral("printf('%") + QString::number(p.n) + QStringLiteral("d', ") + col + u')';
                pieces << QStringLiteral("CASE WHEN ") + col +
                              QStringLiteral(" IS NULL THEN NULL WHEN length(") + fmt +
                              QStringLiteral(") > ") + QString::number(p.n) + QStringLiteral(" THEN '") +
                              QString(p.n, u'*') + QStringLiteral("' ELSE ") + fmt + QStringLiteral(" END");
            }
            break;
        case K::Upper:
            if (!text)
                return badPart(table, tag, QStringLiteral("upper auf %1.").arg(f->name));
            // Index key and seek key agree only as long as vupper maps letters as germanUpper does
            // in keyPiece.
            pieces << QStringLiteral("vupper(%1)").arg(padded(col, f->width));
            break;
        }
    }
    return pieces.join(QStringLiteral(" || "));
}

Result<QString> tagKeySql(const TableDef& table, const TagDef& tag, const QString& qualifier) {
    auto expr = tagKeyExpr(table, tag, qualifier);
    if (!expr || tag.collation != Collation::Uniqwt)
        return expr;
    const bool single = isPlainColumnTag(table, tag);
    // COLLATE binds tighter than ||, so without the parentheses it would attach to the last piece
    // alone.
    return (single ? expr.value() : u'(' + expr.value() + u')') + QStringLiteral(" COLLATE UNIQWT");
}

namespace {

// Expects a value that is not NULL and a part that tagKeyExpr has accepted; padKey ensures both.
// Each case must give the text of the matching case there.
Result<QString> keyPiece(const TableDef& table, const TagDef& tag, const TagPart& p, const Value& v) {
    const FieldDef* f = table.field(p.field);
    if (!f)
        return badPart(table, tag, QStringLiteral("Unbekanntes Feld %1.").arg(p.field));
    switch (p.kind) {
    case K::Field:
        if (f->type == FieldType::Date)
            return v.toDate().toDtos();
        if (f->type == FieldType::DateTime) {
            // 2024-03-05 14:30 gives 20240305143000. A null or empty date-time gives 14 blanks, as
            // the expression does for ''.
            const DateTime dt = v.toDateTime();
            return dt.hasValue() ? dt.qdatetime().toString(QStringLiteral("yyyyMMddHHmmss")) : blanks(14);
        }
        return padText(v.toText(), f->width);
    case K::Trim:
        // The kind of the value decides here, not the type of the field.
        return v.isText() ? trimBlanks(v.toText()) : QString::number(v.toInt());
    case K::Left:
        return padText(v.toText(), std::min(p.n, f->width));
    case K::Digits:
        // A number with more digits than p.n is not cut: with p.n = 3, 7 gives 007 and 1234 stays
        // 1234.
        return QString::asprintf("%0*lld", p.n, static_cast<long long>(v.toInt()));
    case K::Str: {
        const QString s = QString::asprintf("%*lld", p.n, static_cast<long long>(v.toInt()));
        return s.size() > p.n ? QString(p.n, u'*') : s;
    }
    case K::Upper:
        return germanUpper(padText(v.toText(), f->width));
    }
    return QString();
}

} // namespace

Result<Value> padKey(const TableDef& table, const TagDef& tag, const std::vector<Value>& values) {
    // The values belong to the first parts in tag order. For two text parts of widths 4 and 12,
    // the single value "7" gives "7   ", the common start of all keys with that first part.
    if (values.empty() || values.size() > tag.parts.size())
        return EngineError{
            ErrGeneric, QStringLiteral("Falsche Anzahl von Schlüsselwerten für %1.").arg(tag.name), {}};
    if (isPlainColumnTag(table, tag)) {
        // The key is the value in its stored form; NULL stays NULL whatever the field allows
        // (forField looks at nullability only for NULL).
        if (values[0].isNull())
            return Value();
        return forField(*table.field(tag.parts[0].field), values[0]);
    }
    // The parts are checked as the key expression checks them.
    auto check = tagKeyExpr(table, tag);
    // The expression text is dropped; only the verdict counts. Every part is checked, also those
    // without a value in a partial key.
    if (!check)
        return check.error();
    QString key;
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i].isNull())
            return Value(); // NULL in any part makes the whole key NULL, as in the expression
        auto piece = keyPiece(table, tag, tag.parts[i], values[i]);
        if (!piece)
            return piece.error();
        key += piece.value();
    }
    return Value(key);
}

Result<Value> rowKey(const TableDef& table, const TagDef& tag, const std::vector<Value>& rowValues) {
    std::vector<Value> parts;
    // rowValues follows the table's field order, so each part is looked up by its field index.
    // Every part gets a value, so the key is never a partial one.
    for (const TagPart& p : tag.parts) {
        const int i = table.fieldIndex(p.field);
        if (i < 0 || size_t(i) >= rowValues.size())
            return badPart(table, tag, QStringLiteral("Unbekanntes Feld %1.").arg(p.field));
        parts.push_back(rowValues[size_t(i)]);
    }
    return padKey(table, tag, parts);
}

} // namespace engine
