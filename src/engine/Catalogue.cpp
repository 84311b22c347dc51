/*
 * Translates the catalogue's enums and tag parts into text and back. Each fixed table serves both
 * directions, nameOf() from value to word and fromName() from word to value, so the two cannot
 * drift apart; the collation names are written out in their own pair of functions. partsText() and
 * partsFromText() build a list format on the kParts table, and validName() limits the field names
 * accepted when reading.
 */
#include "engine/Catalogue.h"

#include <QStringList>
#include <array>
#include <utility>

namespace engine::catalogue {

namespace {
constexpr std::array<std::pair<FieldType, const char*>, 8> kTypes{{{FieldType::Char, "C"},
                                                                   {FieldType::Integer, "I"},
                                                                   {FieldType::Numeric, "N"},
                                                                   {FieldType::Currency, "Y"},
                                                                   {FieldType::Date, "D"},
                                                                   {FieldType::DateTime, "T"},
                                                                   {FieldType::Logical, "L"},
                                                                   {FieldType::Memo, "M"}}};
constexpr std::array<std::pair<TagKind, const char*>, 3> kKinds{
    {{TagKind::Regular, "regular"}, {TagKind::Candidate, "candidate"}, {TagKind::Primary, "primary"}}};
// partsText() writes these words and partsFromText() looks them up, so text written with a word
// that is later renamed here can no longer be read.
constexpr std::array<std::pair<TagPart::Kind, const char*>, 6> kParts{{{TagPart::Kind::Field, "field"},
                                                                       {TagPart::Kind::Trim, "trim"},
                                                                       {TagPart::Kind::Left, "left"},
                                                                       {TagPart::Kind::Digits, "digits"},
                                                                       {TagPart::Kind::Str, "str"},
                                                                       {TagPart::Kind::Upper, "upper"}}};

// A value missing from the table gives a null QString, so a new enum value needs a row in its
// table.
template <class E, size_t N> QString nameOf(const std::array<std::pair<E, const char*>, N>& table, E e) {
    for (const auto& [k, n] : table)
        if (k == e)
            return QString::fromLatin1(n);
    return {};
}

// The match is exact, including case: "C" gives FieldType::Char, "c" gives nullopt.
template <class E, size_t N>
std::optional<E> fromName(const std::array<std::pair<E, const char*>, N>& table, const QString& s) {
    for (const auto& [k, n] : table)
        if (s == QLatin1String(n))
            return k;
    return std::nullopt;
}
} // namespace

QString typeCode(FieldType t) {
    return nameOf(kTypes, t);
}
std::optional<FieldType> typeFromCode(const QString& code) {
    return fromName(kTypes, code);
}
QString kindName(TagKind k) {
    return nameOf(kKinds, k);
}
std::optional<TagKind> kindFromName(const QString& name) {
    return fromName(kKinds, name);
}

// Any value other than Uniqwt is written as MACHINE, while collationFromName() refuses unknown
// names.
QString collationName(Collation c) {
    return c == Collation::Uniqwt ? QStringLiteral("UNIQWT") : QStringLiteral("MACHINE");
}

std::optional<Collation> collationFromName(const QString& name) {
    if (name == QLatin1String("UNIQWT"))
        return Collation::Uniqwt;
    if (name == QLatin1String("MACHINE"))
        return Collation::Machine;
    return std::nullopt;
}

QString partsText(const std::vector<TagPart>& parts) {
    QStringList out;
    for (const TagPart& p : parts) {
        QString s = nameOf(kParts, p.kind) + u':' + p.field;
        // Only these three kinds carry a number: Left on a field ort with n = 3 gives
        // "left:ort:3", Trim gives "trim:ort".
        if (p.kind == TagPart::Kind::Left || p.kind == TagPart::Kind::Digits || p.kind == TagPart::Kind::Str)
            s += u':' + QString::number(p.n);
        out << s;
    }
    return out.join(u';');
}

// One bad item rejects the whole text, and so does a text without items; empty items between
// semicolons are skipped. An item without a number leaves n at 0.
std::optional<std::vector<TagPart>> partsFromText(const QString& text) {
    std::vector<TagPart> parts;
    for (const QString& item : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = item.split(u':');
        if (f.size() < 2 || f.size() > 3)
            return std::nullopt;
        const auto kind = fromName(kParts, f[0]);
        if (!kind || !validName(f[1]))
            return std::nullopt;
        TagPart p{*kind, f[1], 0};
        if (f.size() == 3) {
            bool ok = false;
            p.n = f[2].toInt(&ok);
            if (!ok)
                return std::nullopt;
        }
        parts.push_back(p);
    }
    if (parts.empty())
        return std::nullopt;
    return parts;
}

// Letters outside ASCII pass, a leading digit does not. Colon and semicolon are refused, so an
// accepted name cannot break up the format of partsText().
bool validName(const QString& name) {
    if (name.isEmpty() || name.size() > 128 || name[0].isDigit())
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    return true;
}

} // namespace engine::catalogue
