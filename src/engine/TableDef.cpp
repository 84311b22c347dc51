/*
 * Looks up fields and tags in a table layout and supplies the small builders from which layouts
 * are composed. Lookups walk the vectors in order and ignore case, so the first match wins. The
 * builders return plain values that can be nested, and they neither check nor register anything.
 */
#include "engine/TableDef.h"

namespace engine {

namespace {
// Names compare case-insensitively (Qt's case folding). Names of different lengths never match
// that way; ASCII characters fold as a-z/A-Z, so only a difference involving another character
// needs the full comparison.
bool sameName(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    const QChar* p = a.constData();
    const QChar* q = b.constData();
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = p[i].unicode(), y = q[i].unicode();
        if (x == y)
            continue;
        // One character outside ASCII is enough to need Qt's folding, as the Kelvin sign folds to
        // an ordinary k. Equal characters were skipped above, so "Straße" and "straße" never get
        // here.
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        // Only letters are shifted: 'S' (83) becomes 's' (115), whereas '@' (64) must not become
        // '`' (96).
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

// The pointer leads into the fields vector and is valid only until that vector changes or the
// TableDef goes away.
const FieldDef* TableDef::field(const QString& fieldName) const {
    const int i = fieldIndex(fieldName);
    return i < 0 ? nullptr : &fields[static_cast<size_t>(i)];
}

const TagDef* TableDef::tag(const QString& tagName) const {
    for (const auto& t : tags)
        if (sameName(t.name, tagName))
            return &t;
    return nullptr;
}

int TableDef::fieldIndex(const QString& fieldName) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (sameName(fields[i].name, fieldName))
            return static_cast<int>(i);
    return -1;
}

// The hint is checked for range and name before it is trusted, so a stale one or -1 costs just the
// normal search. A caller reading names in layout order can pass the last index plus one and avoid
// the search for each match.
int TableDef::fieldIndex(const QString& fieldName, int hint) const {
    if (hint >= 0 && size_t(hint) < fields.size() && sameName(fields[size_t(hint)].name, fieldName))
        return hint;
    return fieldIndex(fieldName);
}

// Returns the first field flagged autoInc; any further one is ignored.
QString TableDef::autoIncField() const {
    for (const auto& f : fields)
        if (f.autoInc)
            return f.name;
    return {};
}

namespace {
// Leaves autoInc false, the comment empty and defaultValue invalid, which stands for no default.
FieldDef make(const QString& name, FieldType type, int width, int decimals, bool nullable) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.width = width;
    f.decimals = decimals;
    f.nullable = nullable;
    return f;
}
} // namespace

FieldDef C(const QString& name, int width, bool nullable) {
    return make(name, FieldType::Char, width, 0, nullable);
}
FieldDef I(const QString& name, bool nullable) {
    return make(name, FieldType::Integer, 0, 0, nullable);
}
// Not nullable by construction, in keeping with the rule that such a field never holds NULL.
FieldDef IAuto(const QString& name) {
    FieldDef f = make(name, FieldType::Integer, 0, 0, false);
    f.autoInc = true;
    return f;
}
// The precision goes into width: N("x", 8, 2) has width 8 and decimals 2.
FieldDef N(const QString& name, int precision, int decimals, bool nullable) {
    return make(name, FieldType::Numeric, precision, decimals, nullable);
}
FieldDef Y(const QString& name, bool nullable) {
    return make(name, FieldType::Currency, 0, 0, nullable);
}
FieldDef D(const QString& name, bool nullable) {
    return make(name, FieldType::Date, 0, 0, nullable);
}
FieldDef T(const QString& name, bool nullable) {
    return make(name, FieldType::DateTime, 0, 0, nullable);
}
FieldDef L(const QString& name, bool nullable) {
    return make(name, FieldType::Logical, 0, 0, nullable);
}
FieldDef M(const QString& name, bool nullable) {
    return make(name, FieldType::Memo, 0, 0, nullable);
}

// Works on its own copy, so calls can be nested, as in withComment(withDefault(I("x"), 0),
// "text"), without touching the original field.
FieldDef withDefault(FieldDef f, const QVariant& value) {
    f.defaultValue = value;
    return f;
}

FieldDef withComment(FieldDef f, const QString& comment) {
    f.comment = comment;
    return f;
}

TagPart part(const QString& field) {
    return {TagPart::Kind::Field, field, 0};
}
TagPart trimmed(const QString& field) {
    return {TagPart::Kind::Trim, field, 0};
}
// Here and in the two builders below, n is only recorded with the part; no key text is produced.
// The kinds without a length store 0.
TagPart left(const QString& field, int n) {
    return {TagPart::Kind::Left, field, n};
}
TagPart digits(const QString& field, int n) {
    return {TagPart::Kind::Digits, field, n};
}
TagPart str(const QString& field, int n) {
    return {TagPart::Kind::Str, field, n};
}
TagPart upper(const QString& field) {
    return {TagPart::Kind::Upper, field, 0};
}

// The field name serves twice, as tag name and as the single key part: tag("mid") is named "mid"
// and has the one part {Field, "mid", 0}.
TagDef tag(const QString& field, Collation c, TagKind k) {
    return TagDef{field, {part(field)}, c, k};
}

// The order of the parts is kept and matters, since the key is their concatenation: swapping two
// parts gives a different sort order.
TagDef tag(const QString& name, std::vector<TagPart> parts, Collation c, TagKind k) {
    return TagDef{name, std::move(parts), c, k};
}

} // namespace engine
