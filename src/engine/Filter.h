// Record filters of cursors: an SQL condition over known fields whose values are always bound,
// plus a display text for the user. Filters are built only through the functions below, so no
// text from input or stored data ever becomes SQL; the field names are checked against the
// cursor's layout when the filter is applied.
#pragma once

#include "engine/Value.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace engine {

class Filter {
public:
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

    Filter() = default; // no condition: every row

    // field <op> value. Text values are compared right-trimmed (stored text carries no trailing
    // blanks), so "Müller  " finds "Müller".
    static Filter compare(const QString& field, Op op, const Value& value);
    static Filter equals(const QString& field, const Value& value) { return compare(field, Op::Eq, value); }
    // field <op> value with the stored text's leading and trailing blanks removed, so "  Muster"
    // is found by "Muster".
    static Filter compareTrimmed(const QString& field, Op op, const QString& value);
    // The field's text begins with `prefix` (the shorter-operand comparison of the original).
    static Filter startsWith(const QString& field, const QString& prefix);
    // German-aware LIKE (% and _; Ä matches ä).
    static Filter like(const QString& field, const QString& pattern);
    static Filter isNull(const QString& field);
    static Filter between(const QString& field, const Value& low, const Value& high);
    static Filter inList(const QString& field, const std::vector<Value>& values);

    // A condition over a fixed SQL expression that the calling code owns (a compiled-in table of
    // expressions, never text from input or stored data), with every value in `params`. The
    // expression's "?" marks take `params` in order; `fields` names the columns it reads.
    static Filter fromExpression(const QString& sql, std::vector<Value> params, const QStringList& fields,
                                 const QString& display);

    Filter operator&&(const Filter& o) const;
    Filter operator||(const Filter& o) const;
    Filter operator!() const;

    // The text the filter dialog and the status bar show; generated unless set.
    Filter& setDisplay(const QString& text) {
        display_ = text;
        return *this;
    }

    bool isEmpty() const { return sql_.isEmpty(); }
    const QString& sql() const { return sql_; } // "?" placeholders, quoted identifiers
    const std::vector<Value>& params() const { return params_; }
    const QStringList& fields() const { return fields_; } // field names the condition reads
    const QString& display() const { return display_; }

private:
    static Filter make(const QString& field, const QString& sqlTemplate, std::vector<Value> params,
                       const QString& display);
    QString sql_;
    std::vector<Value> params_;
    QStringList fields_;
    QString display_;
};

} // namespace engine
