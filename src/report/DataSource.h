// What a report run reads: the rows of a data source and the report context.
#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace report {

// The rows a report prints, in print order. Values are plain QVariants: text as QString,
// numbers as int/qlonglong/double, money as engine::Money, logical values as bool, dates as
// QDate (the empty date as an invalid QDate), timestamps as QDateTime, null as an invalid or
// null QVariant. A cursor adapter maps its fields onto this.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    virtual QStringList columnNames() const = 0;
    virtual QVariant value(int row, int column) const = 0;

    // Position of a column by name, letters compared without case; -1 when there is none.
    int columnIndex(const QString& name) const;
};

// A data source held in memory (generated cursors such as label rows, tests, benchmarks).
class TableSource : public DataSource {
public:
    explicit TableSource(QStringList columns = {}) : columns_(std::move(columns)) {}

    int rowCount() const override { return int(rows_.size()); }
    QStringList columnNames() const override { return columns_; }
    QVariant value(int row, int column) const override;

    void setColumns(QStringList columns) { columns_ = std::move(columns); }
    // A row with fewer values than columns reads null in the missing ones.
    void appendRow(QVariantList values) { rows_.append(std::move(values)); }
    void reserve(int rows) { rows_.reserve(rows); }
    void clear() { rows_.clear(); }

private:
    QStringList columns_;
    QList<QVariantList> rows_;
};

// Named values (_ve, _Meisterschaft) and named records (the club row ve) that layouts refer to
// besides the data source. They are fixed for the whole run. Names compare without case.
class ReportContext {
public:
    void setValue(const QString& name, const QVariant& value);
    void setRecord(const QString& name, const QVariantMap& fields);
    // The date that date() prints; today unless set.
    void setRunDate(const QDate& date) { runDate_ = date; }
    // Lays `top` over this context: its values and records replace those of the same name here, the
    // others stay; its run date replaces this one when it has one.
    void layOver(const ReportContext& top);

    bool hasValue(const QString& name) const;
    QVariant value(const QString& name) const;
    bool hasRecord(const QString& name) const;
    bool hasField(const QString& record, const QString& field) const;
    QVariant field(const QString& record, const QString& field) const;
    QDate runDate() const { return runDate_.isValid() ? runDate_ : QDate::currentDate(); }

private:
    QHash<QString, QVariant> values_;                  // lower-case names
    QHash<QString, QHash<QString, QVariant>> records_; // lower-case names and fields
    QDate runDate_;
};

} // namespace report
