/*
 * Turns expression text into a list of terms once, then evaluates that list for a given row and
 * page. Expr::compile does the name lookups and reports unknown names, so eval() has no error
 * path. Context fields and values are stored in the terms at compile time, while columns, page
 * numbers and the date are read from EvalEnv on every evaluation. CompiledCondition pairs such
 * expressions with an operator and a value. Terms keep column numbers, not names, so the data
 * source used for evaluation must have the column order of the one used for compiling.
 */
#include "report/Expression.h"

#include "report/Format.h"

namespace report {
namespace {

// Splits at "+" outside quotes; answers false on an open quote.
bool splitTerms(const QString& text, QStringList& out) {
    QString cur;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            // The quotes stay in the term because compile() recognises a literal by them. Only the
            // same character closes it, so an apostrophe or a "+" inside double quotes is plain
            // text.
            quote = c;
            cur += c;
        } else if (c == u'+') {
            out.append(cur.trimmed());
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!quote.isNull())
        return false;
    // The last term is appended even when it is empty: "a+" gives "a" and "", and compile() then
    // rejects the empty one.
    out.append(cur.trimmed());
    return true;
}

QString valueText(const QVariant& v) {
    return format::defaultText(v);
}

} // namespace

Status Expr::compile(const QString& text, const DataSource& data, const ReportContext& context, Expr& out) {
    // Blank text succeeds with no terms, and eval() then gives null. After a failure, out may
    // still hold the terms that came before the bad one.
    out = Expr();
    if (text.trimmed().isEmpty())
        return Status::success();
    auto unknown = [&](const QString& what) {
        return Status::failure(QStringLiteral("Ausdruck nicht auswertbar."),
                               QStringLiteral("Unbekannter Name \"%1\" im Ausdruck \"%2\"").arg(what, text));
    };
    QStringList parts;
    if (!splitTerms(text, parts))
        return unknown(text);
    for (const QString& p : parts) {
        if (p.isEmpty())
            return unknown(text);
        Term t;
        const QChar q = p.front();
        if ((q == u'"' || q == u'\'') && p.size() >= 2 && p.back() == q) {
            t.value = p.mid(1, p.size() - 2);
        } else if (p.compare(QLatin1String("_pageno"), Qt::CaseInsensitive) == 0) {
            t.kind = Kind::PageNo;
            out.usesPage_ = true;
        } else if (p.compare(QLatin1String("_pagetotal"), Qt::CaseInsensitive) == 0) {
            t.kind = Kind::PageTotal;
            out.usesPageTotal_ = true;
            // The total counts as page use too, so usesPage() alone tells whether the result
            // depends on either page number.
            out.usesPage_ = true;
        } else if (p.compare(QLatin1String("date()"), Qt::CaseInsensitive) == 0) {
            t.kind = Kind::Date;
        } else {
            const qsizetype dot = p.indexOf(u'.');
            // An alias that names a context record wins over the data source, and a field missing
            // there is an error, not a reason to try the columns. Any other alias is dropped:
            // cNowEtikett.absender looks up just absender.
            if (dot > 0) {
                const QString alias = p.left(dot);
                const QString field = p.mid(dot + 1);
                if (context.hasRecord(alias)) {
                    if (!context.hasField(alias, field))
                        return unknown(p);
                    t.value = context.field(alias, field);
                } else {
                    t.column = data.columnIndex(field);
                    if (t.column < 0)
                        return unknown(p);
                    t.kind = Kind::Column;
                    out.usesData_ = true;
                }
            } else {
                // A column hides a context value of the same name, because the context is asked
                // only when no column matches.
                t.column = data.columnIndex(p);
                if (t.column >= 0) {
                    t.kind = Kind::Column;
                    out.usesData_ = true;
                } else if (context.hasValue(p)) {
                    t.value = context.value(p);
                } else {
                    return unknown(p);
                }
            }
        }
        out.terms_.append(t);
    }
    return Status::success();
}

QVariant Expr::evalTerm(const Term& t, const EvalEnv& env) const {
    switch (t.kind) {
    case Kind::Constant:
        return t.value;
    case Kind::Column:
        return env.data && env.row >= 0 ? env.data->value(env.row, t.column) : QVariant();
    case Kind::PageNo:
        return env.pageNo;
    case Kind::PageTotal:
        return env.pageTotal;
    case Kind::Date:
        return env.date;
    }
    return {};
}

QVariant Expr::eval(const EvalEnv& env) const {
    // A single term keeps its type, so a number can still be compared or put through a number
    // picture. Joined terms become text in their default form: 'Nr. ' + a column holding 7 gives
    // "Nr. 7".
    if (terms_.size() == 1)
        return evalTerm(terms_.front(), env);
    QString joined;
    for (const Term& t : terms_)
        joined += valueText(evalTerm(t, env));
    return terms_.isEmpty() ? QVariant() : QVariant(joined);
}

Status CompiledCondition::compile(const QList<Condition>& conditions, const DataSource& data,
                                  const ReportContext& context, CompiledCondition& out) {
    out = CompiledCondition();
    for (const Condition& c : conditions) {
        Part p;
        Status s = Expr::compile(c.expr, data, context, p.expr);
        if (!s)
            return s;
        p.op = c.op;
        p.value = c.value;
        out.parts_.append(p);
    }
    return Status::success();
}

bool CompiledCondition::holds(const EvalEnv& env) const {
    for (const Part& p : parts_) {
        const QVariant v = p.expr.eval(env);
        // Null, blank text, zero and false all count as empty, so a numeric column holding 0
        // passes "empty" and fails "notempty".
        const bool empty = !v.isValid() || v.isNull() || format::defaultText(v).trimmed().isEmpty() ||
                           isZero(v) || (v.typeId() == QMetaType::Bool && !v.toBool());
        bool ok = true;
        if (p.op == QLatin1String("empty")) {
            ok = empty;
        } else if (p.op == QLatin1String("notempty")) {
            ok = !empty;
        } else {
            // The comparison operators share one three-way result: negative when v sorts before
            // p.value, 0 when equal, positive when after.
            const int c = compareValues(v, p.value);
            if (p.op == QLatin1String("=="))
                ok = c == 0;
            else if (p.op == QLatin1String("!="))
                ok = c != 0;
            else if (p.op == QLatin1String("<"))
                ok = c < 0;
            else if (p.op == QLatin1String("<="))
                ok = c <= 0;
            else if (p.op == QLatin1String(">"))
                ok = c > 0;
            else if (p.op == QLatin1String(">="))
                ok = c >= 0;
        }
        if (!ok)
            return false;
    }
    // With no parts the loop never runs and the condition holds.
    return true;
}

bool CompiledCondition::usesPageTotal() const {
    // One part that reads _pagetotal is enough, since holds() then needs env.pageTotal filled in.
    for (const Part& p : parts_) {
        if (p.expr.usesPageTotal())
            return true;
    }
    return false;
}

} // namespace report
