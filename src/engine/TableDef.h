// Compiled-in table layouts: the single source for creating tables, the structure update,
// structure listings and tests. Every container also keeps its actual layout in the catalogue
// tables _fields and _tags, so "the first tag" and "how many tags" stay answerable.
#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace engine {

// Field types of the original store and how they are kept in SQLite:
//   Char      C(n)   TEXT, right-trimmed, cut to n characters on write (leading blanks kept)
//   Integer   I      INTEGER
//   Numeric   N(p,s) INTEGER when s = 0, else REAL rounded to s decimals on write
//   Currency  Y      INTEGER in ten-thousandths (engine::Money)
//   Date      D      TEXT YYYY-MM-DD, the empty date is ''
//   DateTime  T      TEXT YYYY-MM-DDTHH:MM:SS, empty is ''
//   Logical   L      INTEGER 0/1
//   Memo      M      TEXT of any length
enum class FieldType { Char, Integer, Numeric, Currency, Date, DateTime, Logical, Memo };

struct FieldDef {
    QString name; // as the system names it, lower case (`straße` keeps its ß)
    FieldType type = FieldType::Char;
    int width = 0;    // C(n): n; N(p,s): p; others 0
    int decimals = 0; // N(p,s): s
    bool nullable = true;
    bool autoInc = false;  // integer filled on insert, 1, 2, 3 …; never NULL
    QVariant defaultValue; // invalid QVariant: no default (blank value for the type)
    QString comment;       // field comment kept in the container (only `wbk` has them)
};

// One part of a tag's key expression. A key is the plain concatenation of its parts.
struct TagPart {
    enum class Kind {
        Field,  // the whole field: C(n) padded with blanks to n, D as YYYYMMDD (blank date 8 blanks),
                // I/N as their natural order (a single numeric part only)
        Trim,   // the text field with trailing and leading blanks removed
        Left,   // the first `n` characters of the padded text field
        Digits, // an integer as `n` digits with leading zeros (PADL(STR(x), n, "0"))
        Str,    // an integer as text right-aligned in `n` characters (STR(x, n))
        Upper,  // the padded text field in upper case
    };
    Kind kind = Kind::Field;
    QString field;
    int n = 0;
};

enum class Collation { None, Machine, Uniqwt };
enum class TagKind { Regular, Candidate, Primary };

struct TagDef {
    QString name;               // tag name, lower case
    std::vector<TagPart> parts; // key expression parts, concatenated
    Collation collation = Collation::Machine;
    TagKind kind = TagKind::Regular;

    bool unique() const { return kind != TagKind::Regular; }
};

struct TableDef {
    QString name; // table name, lower case (`order`, `as` are SQL keywords: always quoted)
    std::vector<FieldDef> fields;
    std::vector<TagDef> tags; // in creation order

    const FieldDef* field(const QString& fieldName) const; // case-insensitive, nullptr when unknown
    const TagDef* tag(const QString& tagName) const;       // case-insensitive, nullptr when unknown
    int fieldIndex(const QString& fieldName) const;        // -1 when unknown
    // The same, looking at position `hint` first: for names that mostly come in layout order.
    int fieldIndex(const QString& fieldName, int hint) const;
    QString autoIncField() const; // empty when the table has none
};

// Short builders so that layouts read like the tables they transcribe.
FieldDef C(const QString& name, int width, bool nullable = true);
FieldDef I(const QString& name, bool nullable = true);
FieldDef IAuto(const QString& name);
FieldDef N(const QString& name, int precision, int decimals, bool nullable = true);
FieldDef Y(const QString& name, bool nullable = true);
FieldDef D(const QString& name, bool nullable = true);
FieldDef T(const QString& name, bool nullable = true);
FieldDef L(const QString& name, bool nullable = true);
FieldDef M(const QString& name, bool nullable = true);
FieldDef withDefault(FieldDef f, const QVariant& value);
FieldDef withComment(FieldDef f, const QString& comment);

TagPart part(const QString& field);          // Kind::Field
TagPart trimmed(const QString& field);       // Kind::Trim
TagPart left(const QString& field, int n);   // Kind::Left
TagPart digits(const QString& field, int n); // Kind::Digits
TagPart str(const QString& field, int n);    // Kind::Str
TagPart upper(const QString& field);         // Kind::Upper

// A tag on one whole field, the tag named like the field.
TagDef tag(const QString& field, Collation c = Collation::Machine, TagKind k = TagKind::Regular);
// A tag with its own name and parts.
TagDef tag(const QString& name, std::vector<TagPart> parts, Collation c = Collation::Machine,
           TagKind k = TagKind::Regular);

} // namespace engine
