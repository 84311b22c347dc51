/*
 * Builds SQL conditions together with their bound values, the fields they read and a text for
 * display. The factories for single fields go through make, which puts the quoted field name into
 * a template; values stay behind "?" marks. The operators then join finished filters. Throughout,
 * the order of the parameters must match the order of the marks in the SQL text.
 */
#include "engine/Filter.h"

#include "engine/Sql.h"

namespace engine {

namespace {

// Stored text has no trailing blanks, so an operand that kept them would never be equal to it.
// Other kinds are bound unchanged.
Value bindForm(const Value& v) {
    if (v.kind() == Value::Kind::Text)
        return Value(rtrimBlanks(v.toText()));
    return v;
}

// For display only: quotes inside a text are not escaped, so the result must not be used as SQL.
QString shown(const Value& v) {
    if (v.isNull())
        return QStringLiteral(".NULL.");
    if (v.isText())
        return u'"' + v.toText() + u'"';
    if (v.kind() == Value::Kind::Date)
        return v.toDate().toGerman();
    if (v.kind() == Value::Kind::Money)
        return v.toMoney().toString(2, false);
    if (v.kind() == Value::Kind::Logical)
        return v.toBool() ? QStringLiteral(".T.") : QStringLiteral(".F.");
    return v.toText();
}

const char* opSql(Filter::Op op) {
    switch (op) {
    case Filter::Op::Eq:
        return "=";
    case Filter::Op::Ne:
        return "<>";
    case Filter::Op::Lt:
        return "<";
    case Filter::Op::Le:
        return "<=";
    case Filter::Op::Gt:
        return ">";
    case Filter::Op::Ge:
        return ">=";
    }
    return "=";
}

} // namespace

// The name is lowercased for both the SQL and the field list, while the display text keeps the
// caller's spelling. The template must contain %1 for the name and one "?" per parameter.
Filter Filter::make(const QString& field, const QString& sqlTemplate, std::vector<Value> params,
                    const QString& display) {
    Filter f;
    f.sql_ = sqlTemplate.arg(quoteIdent(field.toLower()));
    f.params_ = std::move(params);
    f.fields_ << field.toLower();
    f.display_ = display;
    return f;
}

Filter Filter::compare(const QString& field, Op op, const Value& value) {
    if (value.isNull()) {
        // Comparing with NULL yields no row in SQL; = and <> mean IS NULL / IS NOT NULL here.
        if (op == Op::Eq)
            return isNull(field);
        if (op == Op::Ne)
            return !isNull(field);
    }
    // An ordering operator with a NULL operand also gets here; it binds NULL and so selects no
    // row.
    const QString o = QString::fromLatin1(opSql(op));
    return make(field, QStringLiteral("%1 ") + o + QStringLiteral(" ?"), {bindForm(value)},
                field + u' ' + o + u' ' + shown(value));
}

Filter Filter::compareTrimmed(const QString& field, Op op, const QString& value) {
    const QString o = QString::fromLatin1(opSql(op));
    const QString v = value.trimmed();
    // The column stands inside trim(), so a plain index on it cannot serve this comparison.
    return make(field, QStringLiteral("trim(%1, ' ') ") + o + QStringLiteral(" ?"), {Value(v)},
                field + u' ' + o + u' ' + shown(Value(v)));
}

Filter Filter::startsWith(const QString& field, const QString& prefix) {
    // The prefix is bound twice, once for its length and once for the comparison: "Mül" compares
    // the first 3 characters of "Müller". Unlike with LIKE, % and _ in the prefix are ordinary
    // characters.
    return make(field, QStringLiteral("substr(%1, 1, length(?)) = ?"), {Value(prefix), Value(prefix)},
                field + QStringLiteral(" = ") + shown(Value(prefix)));
}

Filter Filter::like(const QString& field, const QString& pattern) {
    return make(field, QStringLiteral("%1 LIKE ?"), {Value(pattern)},
                field + QStringLiteral(" LIKE ") + shown(Value(pattern)));
}

Filter Filter::isNull(const QString& field) {
    return make(field, QStringLiteral("%1 IS NULL"), {}, QStringLiteral("ISNULL(%1)").arg(field));
}

Filter Filter::between(const QString& field, const Value& low, const Value& high) {
    // Both bounds are included. The display uses one arg() call for all three texts, so a "%3"
    // inside a value is not replaced in turn.
    return make(field, QStringLiteral("%1 BETWEEN ? AND ?"), {bindForm(low), bindForm(high)},
                QStringLiteral("BETWEEN(%1, %2, %3)").arg(field, shown(low), shown(high)));
}

Filter Filter::inList(const QString& field, const std::vector<Value>& values) {
    if (values.empty()) {
        // An empty list matches no row. The condition is false rather than NULL, so its negation
        // matches every row; naming the field keeps %1 in the template.
        return make(field, QStringLiteral("0 AND %1 IS NULL"), {}, QStringLiteral("INLIST(%1)").arg(field));
    }
    QStringList marks, texts;
    std::vector<Value> params;
    for (const Value& v : values) {
        marks << QStringLiteral("?");
        texts << shown(v);
        params.push_back(bindForm(v));
    }
    return make(field, QStringLiteral("%1 IN (") + marks.join(u',') + u')', std::move(params),
                QStringLiteral("INLIST(%1, %2)").arg(field, texts.join(QStringLiteral(", "))));
}

// An empty filter means every row and is therefore neutral here. Otherwise the left parameters go
// before the right ones: a = ? with 1 and b = ? with 2 give (a = ?) AND (b = ?) with 1, 2. The
// brackets keep an OR inside either side together.
Filter Filter::operator&&(const Filter& o) const {
    if (isEmpty())
        return o;
    if (o.isEmpty())
        return *this;
    Filter f;
    f.sql_ = u'(' + sql_ + QStringLiteral(") AND (") + o.sql_ + u')';
    f.params_ = params_;
    f.params_.insert(f.params_.end(), o.params_.begin(), o.params_.end());
    f.fields_ = fields_ + o.fields_;
    f.display_ = display_ + QStringLiteral(" AND ") + o.display_;
    return f;
}

Filter Filter::operator||(const Filter& o) const {
    // Every row or some rows is still every row, so one empty side makes the whole result empty.
    if (isEmpty() || o.isEmpty())
        return {};
    // Both sides are non-empty here, so && merges parameters and fields in the right order; only
    // the SQL and display texts are replaced.
    Filter f = *this && o;
    f.sql_ = u'(' + sql_ + QStringLiteral(") OR (") + o.sql_ + u')';
    f.display_ = u'(' + display_ + QStringLiteral(" OR ") + o.display_ + u')';
    return f;
}

Filter Filter::operator!() const {
    if (isEmpty())
        return *this;
    Filter f = *this;
    // SQL's NOT leaves NULL as NULL: NOT (x = 5) does not select rows where x is NULL.
    f.sql_ = QStringLiteral("NOT (") + sql_ + u')';
    f.display_ = QStringLiteral("NOT (") + display_ + u')';
    return f;
}

} // namespace engine
