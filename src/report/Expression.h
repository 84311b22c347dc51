// Expressions of layout objects, compiled once per run against the data source and context.
//
// An expression is one term or several joined by "+", which joins their texts:
//   a column of the data source, also with an alias in front (cNowEtikett.absender);
//   a context record's field (ve.langbez) or a context value (_ve);
//   a text literal in single or double quotes;
//   the built-ins _pageno, _pagetotal and date().
#pragma once

#include "report/DataSource.h"
#include "report/Layout.h"
#include "report/Status.h"
#include "report/Values.h"

#include <QDate>
#include <QList>
#include <QVariant>

namespace report {

struct EvalEnv {
    const DataSource* data = nullptr;
    int row = -1; // -1: no current row, columns read null
    int pageNo = 0;
    int pageTotal = 0;
    QDate date;
};

class Expr {
public:
    // Fails with the expression as the detail when a name is unknown.
    static Status compile(const QString& text, const DataSource& data, const ReportContext& context,
                          Expr& out);

    QVariant eval(const EvalEnv& env) const;
    bool isEmpty() const { return terms_.isEmpty(); }
    bool usesPageTotal() const { return usesPageTotal_; }
    bool usesPage() const { return usesPage_; }
    bool usesData() const { return usesData_; }

private:
    enum class Kind { Constant, Column, PageNo, PageTotal, Date };
    struct Term {
        Kind kind = Kind::Constant;
        int column = -1;
        QVariant value;
    };
    QList<Term> terms_;
    bool usesPageTotal_ = false;
    bool usesPage_ = false;
    bool usesData_ = false;

    QVariant evalTerm(const Term& t, const EvalEnv& env) const;
};

// A compiled print-when condition: all comparisons must hold.
class CompiledCondition {
public:
    static Status compile(const QList<Condition>& conditions, const DataSource& data,
                          const ReportContext& context, CompiledCondition& out);
    bool holds(const EvalEnv& env) const;
    bool isEmpty() const { return parts_.isEmpty(); }
    bool usesPageTotal() const;

private:
    struct Part {
        Expr expr;
        QString op;
        QVariant value;
    };
    QList<Part> parts_;
};

} // namespace report
