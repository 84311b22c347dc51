/*
 * Turns a stored cursor definition into a checked CursorDef, from which the SQL of the staging
 * table is then built. parse_cur_def drives one Parser from left to right over the text, and
 * columnType reads the type behind each column name from that same Parser, so the order of the
 * calls is the grammar. The first mismatch ends the parse with nullopt; a partly read definition
 * is never returned.
 */
#include "exchange/cur_def.h"

#include "engine/Sql.h"

#include <QSet>
#include <QStringList>

namespace exchange {

namespace {

constexpr int kMaxName = 64;
constexpr int kMaxChar = 254;
constexpr int kMaxPrecision = 20;

// Holds a reference to the text, not a copy, so the text must outlive the parser. i_ is the one
// reading position shared by all methods.
class Parser {
public:
    explicit Parser(const QString& text) : s_(text) {}

    void blanks() {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
    }
    bool atEnd() {
        blanks();
        return i_ >= s_.size();
    }
    // A character (after blanks).
    bool take(QChar c) {
        blanks();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // An identifier or keyword: a letter, then letters, digits and "_".
    std::optional<QString> word() {
        blanks();
        const qsizetype start = i_;
        if (i_ >= s_.size() || !s_[i_].isLetter())
            return std::nullopt;
        while (i_ < s_.size() && (s_[i_].isLetterOrNumber() || s_[i_] == u'_'))
            ++i_;
        // A name of 64 characters passes; one of 65 is refused, not cut.
        if (i_ - start > kMaxName)
            return std::nullopt;
        return s_.mid(start, i_ - start);
    }
    bool keyword(const char* kw) {
        // A mismatch restores the old position, so a caller can probe for OPTIONAL and still read
        // the "," or ")" that stands there instead.
        const qsizetype at = i_;
        const auto w = word();
        if (w && w->compare(QLatin1String(kw), Qt::CaseInsensitive) == 0)
            return true;
        i_ = at;
        return false;
    }
    std::optional<int> number() {
        blanks();
        const qsizetype start = i_;
        // Stops after four digits, and a fifth one refuses the number: 12345 gives nullopt, not
        // 1234, and toInt cannot overflow.
        while (i_ < s_.size() && s_[i_] >= u'0' && s_[i_] <= u'9' && i_ - start < 4)
            ++i_;
        if (i_ == start || (i_ < s_.size() && s_[i_].isDigit()))
            return std::nullopt;
        return s_.mid(start, i_ - start).toInt();
    }

private:
    const QString& s_;
    qsizetype i_ = 0;
};

// The type after a column name; nullopt when it is none of the known types.
std::optional<engine::FieldDef> columnType(Parser& p, const QString& name) {
    const auto letter = p.word();
    if (!letter || letter->size() != 1)
        return std::nullopt;
    switch (letter->at(0).toUpper().unicode()) {
    case u'C': {
        if (!p.take(u'('))
            return std::nullopt;
        const auto n = p.number();
        if (!n || *n < 1 || *n > kMaxChar || !p.take(u')'))
            return std::nullopt;
        return engine::C(name, *n);
    }
    case u'N': {
        if (!p.take(u'('))
            return std::nullopt;
        const auto precision = p.number();
        if (!precision || *precision < 1 || *precision > kMaxPrecision)
            return std::nullopt;
        int scale = 0;
        if (p.take(u',')) {
            const auto s = p.number();
            // The scale must stay below the precision: N(5,2) passes, N(5,5) does not.
            if (!s || *s >= *precision)
                return std::nullopt;
            scale = *s;
        }
        if (!p.take(u')'))
            return std::nullopt;
        return engine::N(name, *precision, scale);
    }
    case u'I':
        return engine::I(name);
    case u'D':
        return engine::D(name);
    case u'L':
        return engine::L(name);
    case u'M':
        return engine::M(name);
    case u'Y':
        return engine::Y(name);
    default:
        return std::nullopt;
    }
}

QString storageType(const engine::FieldDef& f) {
    switch (f.type) {
    case engine::FieldType::Numeric:
        // N(5) is stored as INTEGER, N(5,2) as REAL.
        return f.decimals == 0 ? QStringLiteral("INTEGER") : QStringLiteral("REAL");
    case engine::FieldType::Integer:
    case engine::FieldType::Currency:
    case engine::FieldType::Logical:
        return QStringLiteral("INTEGER");
    default:
        return QStringLiteral("TEXT");
    }
}

} // namespace

// Since parse_cur_def accepts optional columns only at the end, this count is also the index of
// the first optional one: two plain columns followed by one OPTIONAL give 2.
int CursorDef::required() const {
    int n = 0;
    for (const CursorColumn& c : columns)
        if (!c.optional)
            ++n;
    return n;
}

int CursorDef::columnIndex(const QString& column) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].field.name.compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString CursorDef::createSql() const {
    QStringList cols;
    for (const CursorColumn& c : columns)
        cols << engine::quoteIdent(c.field.name) + u' ' + storageType(c.field);
    return QStringLiteral("CREATE TEMP TABLE %1 (%2)")
        .arg(engine::qualified(QStringLiteral("temp"), name), cols.join(QStringLiteral(", ")));
}

std::optional<CursorDef> parse_cur_def(const QString& text, const QString& dtable) {
    Parser p(text);
    if (!p.keyword("CREATE") || !p.keyword("CURSOR"))
        return std::nullopt;
    const auto name = p.word();
    const QString expected = QStringLiteral("r_") + dtable.trimmed();
    if (!name || name->compare(expected, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    CursorDef def;
    // Taken from dtable, not from the text, so a definition that spells the name R_PLZ still
    // yields r_plz.
    def.name = expected.toLower();
    if (!p.take(u'('))
        return std::nullopt;
    QSet<QString> names;
    do {
        const auto column = p.word();
        if (!column)
            return std::nullopt;
        const QString lower = column->toLower();
        // Compared in lower case, so PLZ after plz counts as a duplicate; columnIndex ignores case
        // and could never reach the second one.
        if (names.contains(lower))
            return std::nullopt;
        names.insert(lower);
        auto field = columnType(p, lower);
        if (!field)
            return std::nullopt;
        const bool optional = p.keyword("OPTIONAL");
        if (!optional && !def.columns.empty() && def.columns.back().optional)
            return std::nullopt; // only trailing columns may be optional
        def.columns.push_back({*field, optional});
    } while (p.take(u','));
    if (!p.take(u')'))
        return std::nullopt;
    // Anything but blanks after the closing bracket, even a lone ";", refuses the definition.
    if (!p.atEnd())
        return std::nullopt;
    return def;
}

} // namespace exchange
