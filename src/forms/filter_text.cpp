/*
 * Turns a chosen field, comparison and value into condition text, and turns conditions into an
 * engine::Filter for the query. There are two ways to a filter: piecesFilter joins the builder's
 * pieces directly, while parseFilterText runs stored text through a recursive descent parser. Both
 * look the field up in the pool, take the SQL from its entry and pass values as parameters, so a
 * field the pool lacks ends in an error. The written text serves storage and display, and its
 * spelling has to stay in step with what the parser reads. Parameter order matters throughout: the
 * year of a year difference goes in before the compared value.
 */
#include "forms/filter_text.h"

#include "engine/Date.h"
#include "engine/Money.h"
#include "engine/Value.h"

#include <QRegularExpression>
#include <optional>

namespace forms {

using engine::EngineError;
using engine::Filter;
using engine::Value;

// The second element is the operator as it stands in the filter text, not SQL: the parser turns
// "==" into "=" and "!=" into "<>". The list is built on the first call and lives until the
// program ends, so callers may keep the reference.
const std::vector<std::pair<QString, QString>>& filterComparisons() {
    static const std::vector<std::pair<QString, QString>> all = {
        {QStringLiteral("gleich"), QStringLiteral("==")},
        {QStringLiteral("kleiner"), QStringLiteral("<")},
        {QStringLiteral("kleiner gleich"), QStringLiteral("<=")},
        {QStringLiteral("größer"), QStringLiteral(">")},
        {QStringLiteral("größer gleich"), QStringLiteral(">=")},
        {QStringLiteral("nicht gleich"), QStringLiteral("!=")},
        {QStringLiteral("wie"), QStringLiteral("like")},
    };
    return all;
}

namespace {

// Written in capitals because it is compared with the field expression after toUpper().
const QString kTelephoneKind = QStringLiteral("MITGLTEL.TELBEZ_ID");
const QString kNoTelephone = QStringLiteral("999");

// Doubles each inner quote so that the text cannot end early: O'Neil becomes 'O''Neil'.
// Parser::quotedText undoes this.
QString quoted(const QString& text) {
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

WrittenCondition written(const QString& text) {
    return {WriteOutcome::Written, text};
}

} // namespace

// The field type is decided first; C, D, Y and L each return from their own branch. Pseudo fields
// and the telephone kind are therefore looked at only for the remaining types, whose values are
// written without quotes.
WrittenCondition writeCondition(const FilterField& field, const QString& op, const QString& value) {
    const QString v = value.trimmed();
    const QString expr = field.feld_kurz.trimmed();
    const QString type = field.feld_typ.trimmed().toUpper();
    const QString head = expr + u' ' + op + u' ';
    if (type == QLatin1String("C")) {
        // The wildcard goes inside the quotes, which makes "wie" a search for the beginning: Mü is
        // written as 'Mü%'.
        if (op == QLatin1String("like"))
            return written(head + quoted(v + u'%'));
        return written(head + quoted(v));
    }
    if (type == QLatin1String("D")) {
        // Parsing here only checks the date. The text is written as typed, and the parser converts
        // it again when the filter is read.
        const auto d = engine::Date::parseGerman(v);
        if (!d || !d->hasValue())
            return {WriteOutcome::Incomplete, {}};
        return written(head + QStringLiteral("CTOD(") + quoted(v) + u')');
    }
    if (type == QLatin1String("Y")) {
        // The parser's number() knows only the decimal point, so 12,50 has to be written as 12.50.
        QString amount = v;
        amount.replace(u',', u'.');
        return written(head + amount);
    }
    if (type == QLatin1String("L")) {
        static const QStringList yes = {"Ja", "J", "ja", "j"};
        static const QStringList no = {"Nein", "N", "nein", "n"};
        // A value already in written form passes through unchanged. The words below are matched
        // exactly, so "Ja" and "ja" count but "JA" does not.
        if (v == QLatin1String(".t.") || v == QLatin1String(".f."))
            return written(head + v);
        if (yes.contains(v))
            return written(head + QStringLiteral(".t."));
        if (no.contains(v))
            return written(head + QStringLiteral(".f."));
        // A default WrittenCondition has the outcome Nothing and an empty text.
        return {};
    }
    // An empty result means that the field is not a pseudo field. Otherwise the expression
    // replaces the field name in front of the operator.
    const QString pseudo = pseudoFieldExpression(expr);
    if (!pseudo.isEmpty())
        return written(pseudo + u' ' + op + u' ' + v);
    if (engine::rtrimBlanks(expr).toUpper() == kTelephoneKind) {
        if (v == kNoTelephone) {
            // "No telephone" is stored as a missing value, so the code 999 becomes a NULL test.
            // "<=" includes equality and so counts like "==", as ">=" does like "!=" below.
            if (op == QLatin1String("==") || op == QLatin1String("<="))
                return written(expr + QStringLiteral(" IS NULL"));
            if (op == QLatin1String("!=") || op == QLatin1String(">="))
                return written(expr + QStringLiteral(" IS NOT NULL"));
            return {};
        }
        // This compares text, not numbers: "12" passes because "1" sorts before "9".
        if (v < kNoTelephone)
            return written(head + v);
        return {};
    }
    return written(head + v);
}

// Derived from filterComparisons(), so a comparison added there appears here too, in the same
// order. Filled once, on the first call.
const std::vector<std::pair<QString, QString>>& labelFilterComparisons() {
    static const std::vector<std::pair<QString, QString>> all = [] {
        std::vector<std::pair<QString, QString>> out;
        for (const auto& c : filterComparisons())
            if (c.second != QLatin1String("!="))
                out.push_back(c);
        return out;
    }();
    return all;
}

// Outside C, D and Y nothing is translated: "Ja" stays "Ja" instead of becoming .t., a pseudo
// field keeps its short name, and 999 is written as a plain value.
WrittenCondition writeLabelCondition(const FilterField& field, const QString& op, const QString& value) {
    const QString type = field.feld_typ.trimmed().toUpper();
    if (type == QLatin1String("C") || type == QLatin1String("D") || type == QLatin1String("Y"))
        return writeCondition(field, op, value);
    return written(field.feld_kurz.trimmed() + u' ' + op + u' ' + value.trimmed());
}

WrittenCondition writeExportCondition(const FilterField& field, const QString& op, const QString& value) {
    const QString type = field.feld_typ.trimmed().toUpper();
    if (type == QLatin1String("C") || type == QLatin1String("D") || type == QLatin1String("Y"))
        return writeCondition(field, op, value);
    const QString v = value.trimmed();
    const QString expr = field.feld_kurz.trimmed();
    const QString key = engine::rtrimBlanks(expr).toUpper();
    // Only these three keys are replaced by their expression. Another pseudo field falls through
    // to the last return and keeps its own name.
    if (key == QLatin1String("MIALTER") || key == QLatin1String("MIGEBMO") ||
        key == QLatin1String("MIGEBDAY"))
        return written(pseudoFieldExpression(expr) + u' ' + op + u' ' + v);
    if (key == kTelephoneKind) {
        if (v == kNoTelephone) {
            if (op == QLatin1String("==") || op == QLatin1String("<="))
                return written(expr + QStringLiteral(" IS NULL"));
            // The word order differs from writeCondition's IS NOT NULL. pieceCondition uses this
            // text for display only and builds its own SQL for the same case.
            if (op == QLatin1String(">="))
                return written(expr + QStringLiteral(" NOT IS NULL"));
            return {};
        }
        if (v < kNoTelephone)
            return written(expr + u' ' + op + u' ' + v);
        return {};
    }
    return written(expr + u' ' + op + u' ' + v);
}

namespace {

// `detail` carries the condition text reached so far, so the error shows where the filter stopped.
engine::EngineError pieceError(const QString& message, const QString& detail) {
    return {engine::ErrGeneric, message, detail};
}

// Converts the raw input of a piece to the type of the pool expression; nullopt means that it does
// not fit. Unlike the parser's bind(), it gets no quotes or CTOD() around the value, so the kind
// alone decides how to read it.
std::optional<Value> typedValue(ValueKind kind, const QString& v) {
    switch (kind) {
    case ValueKind::Text:
        // Trailing blanks go here and, for equality, on the column side in pieceCondition, so both
        // sides are compared in the same form.
        return Value(engine::rtrimBlanks(v));
    case ValueKind::Date: {
        const auto d = engine::Date::parseGerman(v);
        if (!d || !d->hasValue())
            return std::nullopt;
        return Value(*d);
    }
    case ValueKind::Money: {
        QString t = v;
        // Money::parse is given a decimal comma, so 12.50 and 12,50 both arrive as 12,50.
        t.replace(u'.', u',');
        const auto m = engine::Money::parse(t);
        if (!m)
            return std::nullopt;
        return Value(*m);
    }
    case ValueKind::Logical:
        if (v.compare(QLatin1String(".t."), Qt::CaseInsensitive) == 0)
            return Value(true);
        if (v.compare(QLatin1String(".f."), Qt::CaseInsensitive) == 0)
            return Value(false);
        return std::nullopt;
    case ValueKind::Number: {
        // Allows a minus sign, digits and one fraction with point or comma. "5.", ".5", "+5" and
        // "1e3" are refused.
        static const QRegularExpression number(QStringLiteral("^-?[0-9]+([.,][0-9]+)?$"));
        if (!number.match(v).hasMatch())
            return std::nullopt;
        // A fraction decides the bound type: 3,5 becomes the double 3.5, while 35 stays a 64-bit
        // integer.
        if (v.contains(u'.') || v.contains(u','))
            return Value(QString(v).replace(u',', u'.').toDouble());
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        // The digits were checked above, so this catches a number too large for 64 bits.
        if (!ok)
            return std::nullopt;
        return Value(int64_t(n));
    }
    }
    return std::nullopt;
}

// Builds the bound filter of one condition. The telephone code is tested first, then "like", then
// the plain comparisons, because the first two do not go through typedValue. `display` is used for
// the result and for errors, never for the SQL.
engine::Result<Filter> pieceCondition(const FilterPiece& p, const PoolExpressions& pool, int year) {
    const QString display = writeExportCondition(p.field, p.op, p.value).text;
    const PoolExpression* e = pool.find(p.field.feld_kurz.trimmed());
    if (!e)
        return pieceError(
            QStringLiteral("Das Feld %1 ist im Datenpool nicht bekannt.").arg(p.field.feld_kurz.trimmed()),
            display);
    // Parameters are matched by position. The year belongs to e->sql, which stands left of the
    // compared value, so it must be pushed first.
    std::vector<Value> params;
    if (e->yearDifference())
        params.push_back(Value(int64_t(year)));
    const QStringList fields = {e->column};
    const QString v = p.value.trimmed();
    // No value is bound for 999. Comparisons without a NULL meaning, such as "<" or "like", end in
    // an error here, where the writer returns Nothing.
    if (engine::rtrimBlanks(p.field.feld_kurz.trimmed()).toUpper() == kTelephoneKind && v == kNoTelephone) {
        if (p.op == QLatin1String("==") || p.op == QLatin1String("<="))
            return Filter::fromExpression(e->sql + QStringLiteral(" IS NULL"), params, fields, display);
        if (p.op == QLatin1String(">="))
            return Filter::fromExpression(e->sql + QStringLiteral(" IS NOT NULL"), params, fields, display);
        return pieceError(QStringLiteral("Die Bedingung kann nicht ausgewertet werden."), display);
    }
    if (p.op == QLatin1String("like")) {
        const bool text = p.field.feld_typ.trimmed().toUpper() == QLatin1String("C");
        // Only catalogue type C gets the wildcard. Other types bind the trimmed input as the
        // pattern, so "12" matches just 12 unless the user typed a wildcard.
        params.push_back(Value(text ? v + u'%' : v));
        return Filter::fromExpression(e->sql + QStringLiteral(" LIKE ?"), params, fields, display);
    }
    static const std::pair<const char*, const char*> ops[] = {
        {"==", "="}, {"<", "<"}, {"<=", "<="}, {">", ">"}, {">=", ">="}};
    QString sqlOp;
    for (const auto& [written, sql] : ops)
        if (p.op == QLatin1String(written))
            sqlOp = QString::fromLatin1(sql);
    // "!=" is not in the table above and is refused here as an unknown comparison.
    if (sqlOp.isEmpty())
        return pieceError(QStringLiteral("Unbekannter Vergleich %1.").arg(p.op), display);
    const auto bound = typedValue(e->kind, v);
    if (!bound)
        return pieceError(
            QStringLiteral("Der Wert %1 passt nicht zum Feld %2.").arg(v, p.field.feld_kurz.trimmed()),
            display);
    params.push_back(*bound);
    QString lhs = e->sql;
    // Stored text may carry trailing blanks; equality ignores them.
    if (e->kind == ValueKind::Text && sqlOp == QLatin1String("="))
        lhs = QStringLiteral("rtrim(") + e->sql + QStringLiteral(", ' ')");
    return Filter::fromExpression(lhs + u' ' + sqlOp + QStringLiteral(" ?"), params, fields, display);
}

} // namespace

// Gives AND its precedence without recursion: andTerm collects the current AND group, and each OR
// moves it into orTerms. For A AND B OR C, the OR stores (A AND B), C starts a new group, and the
// end joins the two.
engine::Result<Filter> piecesFilter(const std::vector<FilterPiece>& pieces, const PoolExpressions& pool,
                                    int currentYear) {
    if (pieces.empty())
        return Filter();
    const QString unfinished = QStringLiteral("Die Filterbedingung ist nicht vollständig.");
    Filter orTerms;
    Filter andTerm;
    bool haveOr = false;
    bool expectCondition = true;
    QString shown;
    for (const FilterPiece& p : pieces) {
        const bool condition = p.kind == FilterPiece::Kind::Condition;
        const QString text = condition ? writeExportCondition(p.field, p.op, p.value).text
                             : p.kind == FilterPiece::Kind::And ? QStringLiteral("AND")
                                                                : QStringLiteral("OR");
        // The text is added before the order check, so the detail of an error ends with the piece
        // that was out of place.
        shown += (shown.isEmpty() ? QString() : QStringLiteral(" ")) + text;
        // Conditions and joiners must alternate, starting with a condition. This refuses a leading
        // joiner as well as two conditions or two joiners in a row.
        if (condition != expectCondition)
            return pieceError(unfinished, shown);
        expectCondition = !condition;
        if (condition) {
            auto c = pieceCondition(p, pool, currentYear);
            if (!c)
                return c.error();
            // An empty andTerm marks the start of a group, so its first condition is taken as it
            // is instead of being joined to an empty filter.
            andTerm = andTerm.isEmpty() ? c.value() : (andTerm && c.value());
        } else if (p.kind == FilterPiece::Kind::Or) {
            // haveOr tells whether orTerms already holds a group. The first OR copies the group,
            // later ones append to it.
            orTerms = haveOr ? (orTerms || andTerm) : andTerm;
            haveOr = true;
            andTerm = Filter();
        }
    }
    // Still expecting a condition at this point means that the last piece was a joiner; an empty
    // list has already returned.
    if (expectCondition)
        return pieceError(unfinished, shown);
    Filter f = haveOr ? (orTerms || andTerm) : andTerm;
    // Replaces the display put together from single conditions with the whole text in the order
    // written.
    f.setDisplay(shown);
    return f;
}

// Only capitals count, the spelling piecesFilter uses for its joiners.
bool filterTextIsOpen(const QString& text) {
    const QString t = text.trimmed();
    return t.endsWith(QLatin1String("OR")) || t.endsWith(QLatin1String("AND"));
}

namespace {

// The point counts as part of a name, so "mitgl" is not taken as a whole word in "mitgl.fname".
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

// The kind follows from the spelling alone. Whether it fits the field is decided later, in bind().
enum class Literal { Text, Date, Number, Logical };

struct ParsedValue {
    Literal kind;
    QString text; // the text between the quotes, the date text, the digits, "t" or "f"
};

// Each grammar level calls the next: orTerm, andTerm, condition. They share pos_, which moves past
// what has been read, so an object serves for one run(). There are no grouping parentheses; those
// in MONTH(geboren) belong to a pool name and are matched as part of it.
class Parser {
public:
    Parser(const QString& text, const PoolExpressions& pool, int year) : s_(text), pool_(pool), year_(year) {}

    engine::Result<Filter> run() {
        auto f = orTerm();
        if (!f)
            return f;
        // A complete filter followed by more text is refused; otherwise the rest would be dropped
        // silently and the filter would select other rows.
        skipBlanks();
        if (pos_ < s_.size())
            return fail(QStringLiteral("unerwarteter Text"));
        return f;
    }

private:
    // Because andTerm takes all its ANDs before returning, a OR b AND c is read as a OR (b AND c).
    // Several ORs are joined from left to right, and the first error ends the reading.
    engine::Result<Filter> orTerm() {
        auto left = andTerm();
        if (!left)
            return left;
        Filter f = left.value();
        while (keyword(QStringLiteral("OR"))) {
            auto right = andTerm();
            if (!right)
                return right;
            f = f || right.value();
        }
        return f;
    }

    engine::Result<Filter> andTerm() {
        auto left = condition();
        if (!left)
            return left;
        Filter f = left.value();
        while (keyword(QStringLiteral("AND"))) {
            auto right = condition();
            if (!right)
                return right;
            f = f && right.value();
        }
        return f;
    }

    // Reads field, comparison and value in that order. Every filter made here carries the whole
    // input s_ as its display, not only its own part.
    engine::Result<Filter> condition() {
        skipBlanks();
        const PoolExpression* e = expression();
        if (!e)
            return fail(QStringLiteral("unbekanntes Feld"));
        std::vector<Value> params;
        // Pushed before the compared value because the year's place is in e->sql, on the left
        // side.
        if (e->yearDifference())
            params.push_back(Value(year_));
        const QStringList fields = {e->column};
        // Tried before comparison() because IS takes no value: the year, if needed, is then the
        // only parameter.
        if (keyword(QStringLiteral("IS"))) {
            const bool negated = keyword(QStringLiteral("NOT"));
            if (!keyword(QStringLiteral("NULL")))
                return fail(QStringLiteral("NULL erwartet"));
            return Filter::fromExpression(
                e->sql + (negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL")), params,
                fields, s_);
        }
        const QString op = comparison();
        if (op.isEmpty())
            return fail(QStringLiteral("Vergleich erwartet"));
        const auto v = value();
        if (!v)
            return fail(QStringLiteral("Wert erwartet"));
        // LIKE skips bind(), so any kind of literal is accepted for any field. The wildcard is not
        // added here; writeCondition has already put it into the text.
        if (op == QLatin1String("LIKE")) {
            params.push_back(Value(likeText(*v)));
            return Filter::fromExpression(e->sql + QStringLiteral(" LIKE ?"), params, fields, s_);
        }
        auto bound = bind(*e, *v);
        if (!bound)
            return fail(QStringLiteral("Wert passt nicht zum Feld"));
        params.push_back(*bound);
        // "<>" is trimmed as well as "=", so the two stay exact opposites for text that is not
        // NULL.
        QString lhs = e->sql;
        // Stored text may carry trailing blanks; equality ignores them.
        if (e->kind == ValueKind::Text && (op == QLatin1String("=") || op == QLatin1String("<>")))
            lhs = QStringLiteral("rtrim(") + e->sql + QStringLiteral(", ' ')");
        return Filter::fromExpression(lhs + u' ' + op + QStringLiteral(" ?"), params, fields, s_);
    }

    // Brings the literal into a text form for the pattern: a date in its storage form, or as
    // written if it cannot be parsed, and .t. and .f. as 1 and 0.
    static QString likeText(const ParsedValue& v) {
        if (v.kind == Literal::Date) {
            const auto d = engine::Date::parseGerman(v.text.trimmed());
            return d ? d->toStorage() : v.text;
        }
        if (v.kind == Literal::Logical)
            return v.text == QLatin1String("t") ? QStringLiteral("1") : QStringLiteral("0");
        return v.text;
    }

    // The literal must be of the field's own kind. A text field refuses a bare 5 and needs '5',
    // and a date field accepts only CTOD('...').
    static std::optional<Value> bind(const PoolExpression& e, const ParsedValue& v) {
        switch (e.kind) {
        case ValueKind::Text:
            if (v.kind != Literal::Text)
                return std::nullopt;
            return Value(engine::rtrimBlanks(v.text));
        case ValueKind::Date: {
            if (v.kind != Literal::Date)
                return std::nullopt;
            // An empty date text ("", "  .  .    ") is the empty date.
            QString t = v.text;
            // This test must come before parsing, since a date without a value is refused below.
            // The empty date is bound as an empty text, not as a Date.
            t.remove(u'.');
            if (t.trimmed().isEmpty())
                return Value(QStringLiteral(""));
            const auto d = engine::Date::parseGerman(v.text.trimmed());
            if (!d || !d->hasValue())
                return std::nullopt;
            return Value(*d);
        }
        case ValueKind::Logical:
            if (v.kind != Literal::Logical)
                return std::nullopt;
            return Value(v.text == QLatin1String("t"));
        case ValueKind::Money: {
            if (v.kind != Literal::Number)
                return std::nullopt;
            QString t = v.text;
            // number() delivers a decimal point, while Money::parse is given a comma, as in
            // typedValue.
            t.replace(u'.', u',');
            const auto m = engine::Money::parse(t);
            if (!m)
                return std::nullopt;
            return Value(*m);
        }
        case ValueKind::Number:
            if (v.kind != Literal::Number)
                return std::nullopt;
            if (v.text.contains(u'.'))
                return Value(v.text.toDouble());
            return Value(v.text.toLongLong());
        }
        return std::nullopt;
    }

    // The longest expression of the pool that stands at the position as a whole word.
    const PoolExpression* expression() {
        const PoolExpression* best = nullptr;
        for (const PoolExpression& e : pool_.entries()) {
            const qsizetype n = e.name.size();
            // Equal lengths are skipped too, so the earlier pool entry wins a tie.
            if (best && n <= best->name.size())
                continue;
            if (QStringView(s_).mid(pos_, n).compare(e.name, Qt::CaseInsensitive) != 0)
                continue;
            // The word boundary matters only if the name itself ends in a name character. After
            // MONTH(geboren) the closing parenthesis already ends the name.
            if (pos_ + n < s_.size() && isNameChar(s_[pos_ + n]) && isNameChar(e.name.back()))
                continue;
            best = &e;
        }
        if (best)
            pos_ += best->name.size();
        return best;
    }

    QString comparison() {
        skipBlanks();
        // The two-character operators must come first, or "<=" would be read as "<" and leave "="
        // in front of the value.
        static const std::pair<const char*, const char*> ops[] = {{"==", "="},  {"<=", "<="}, {">=", ">="},
                                                                  {"!=", "<>"}, {"<", "<"},   {">", ">"}};
        for (const auto& [written, sql] : ops) {
            const QString w = QString::fromLatin1(written);
            if (QStringView(s_).mid(pos_, w.size()) == w) {
                pos_ += w.size();
                return QString::fromLatin1(sql);
            }
        }
        if (keyword(QStringLiteral("like")))
            return QStringLiteral("LIKE");
        return {};
    }

    std::optional<ParsedValue> value() {
        skipBlanks();
        const qsizetype start = pos_;
        std::optional<ParsedValue> v;
        if (pos_ < s_.size() && s_[pos_] == u'\'') {
            auto t = quotedText();
            if (t)
                v = ParsedValue{Literal::Text, *t};
        } else if (QStringView(s_).mid(pos_, 5).compare(u"CTOD(", Qt::CaseInsensitive) == 0) {
            // No blanks are allowed inside: the quote must follow the opening parenthesis
            // directly, and the closing one must follow the quote.
            pos_ += 5;
            auto t = quotedText();
            if (t && pos_ < s_.size() && s_[pos_] == u')') {
                ++pos_;
                v = ParsedValue{Literal::Date, *t};
            }
        } else if (QStringView(s_).mid(pos_, 3).compare(u".t.", Qt::CaseInsensitive) == 0 ||
                   QStringView(s_).mid(pos_, 3).compare(u".f.", Qt::CaseInsensitive) == 0) {
            // Keeps only the letter between the points, in lower case, so .T. and .t. both give
            // "t" for bind() and likeText().
            v = ParsedValue{Literal::Logical, s_.mid(pos_ + 1, 1).toLower()};
            pos_ += 3;
        } else {
            auto n = number();
            if (n)
                v = ParsedValue{Literal::Number, *n};
        }
        // A value ends at a blank or at the end of the text.
        if (!v || (pos_ < s_.size() && !s_[pos_].isSpace())) {
            // Going back to the start makes the error name the first character of the value. A
            // half-read value such as 5abc ends up here as well.
            pos_ = start;
            return std::nullopt;
        }
        return v;
    }

    // Moves pos_ past the closing quote only on success; without one it stays where it was.
    std::optional<QString> quotedText() {
        if (pos_ >= s_.size() || s_[pos_] != u'\'')
            return std::nullopt;
        QString out;
        for (qsizetype i = pos_ + 1; i < s_.size(); ++i) {
            if (s_[i] != u'\'') {
                out += s_[i];
                continue;
            }
            // Two quotes in a row are one quote of the text, so 'O''Neil' gives O'Neil. The extra
            // step keeps the second from being taken as the end.
            if (i + 1 < s_.size() && s_[i + 1] == u'\'') {
                out += u'\'';
                ++i;
                continue;
            }
            pos_ = i + 1;
            return out;
        }
        return std::nullopt; // no closing quote
    }

    // Reads an optional minus, digits and an optional fraction; pos_ moves only on success. A
    // comma is not part of a number, so 12,5 stops after 12 and value() then refuses it.
    std::optional<QString> number() {
        qsizetype i = pos_;
        if (i < s_.size() && s_[i] == u'-')
            ++i;
        const qsizetype digitsStart = i;
        while (i < s_.size() && s_[i] >= u'0' && s_[i] <= u'9')
            ++i;
        if (i == digitsStart)
            return std::nullopt;
        if (i < s_.size() && s_[i] == u'.') {
            const qsizetype fraction = ++i;
            while (i < s_.size() && s_[i] >= u'0' && s_[i] <= u'9')
                ++i;
            // A point needs at least one digit after it, so "5." is no number.
            if (i == fraction)
                return std::nullopt;
        }
        const QString n = s_.mid(pos_, i - pos_);
        pos_ = i;
        return n;
    }

    // A word standing alone (followed by a blank, the end or a non-name character).
    bool keyword(const QString& word) {
        // The blanks stay skipped even if the word does not match, so a failed try can still move
        // pos_ up to the next word.
        skipBlanks();
        if (QStringView(s_).mid(pos_, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = pos_ + word.size();
        // Keeps the start of a longer name from passing as a keyword: "ORT" is not OR followed by
        // T.
        if (end < s_.size() && isNameChar(s_[end]))
            return false;
        pos_ = end;
        return true;
    }

    void skipBlanks() {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
    }

    // pos_ counts from 0 and the message from 1. The whole input goes along as the detail.
    EngineError fail(const QString& what) const {
        return {engine::ErrGeneric,
                QStringLiteral("Die Filterbedingung ist ungültig (%1 an Stelle %2).").arg(what).arg(pos_ + 1),
                s_};
    }

    const QString s_;
    // Held by reference, so the pool must outlive the parser; the text above is a copy.
    const PoolExpressions& pool_;
    const int year_;
    qsizetype pos_ = 0;
};

} // namespace

engine::Result<Filter> parseFilterText(const QString& text, const PoolExpressions& pool, int currentYear) {
    // Tested before parsing, since "Alle" is not a condition of the grammar. Leading blanks are
    // not removed, so " Alle" goes on to the parser.
    if (engine::rtrimBlanks(text) == kFilterAll)
        return Filter();
    // A blank text is an error and not a filter for every row; only "Alle" stands for that.
    if (text.trimmed().isEmpty())
        return EngineError{engine::ErrGeneric, QStringLiteral("Die Filterbedingung ist leer."), text};
    return Parser(text, pool, currentYear).run();
}

} // namespace forms
