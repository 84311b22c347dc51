/*
 * Looks up report values by row and column or by name. Names in a ReportContext are turned to
 * lower case both when stored and when asked for, which makes the hash lookups ignore case; a new
 * accessor must do the same. Unknown names and positions outside the data give a null QVariant.
 */
#include "report/DataSource.h"

namespace report {

int DataSource::columnIndex(const QString& name) const {
    const QStringList cols = columnNames();
    for (int i = 0; i < cols.size(); ++i) {
        if (cols[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant TableSource::value(int row, int column) const {
    if (row < 0 || row >= rows_.size())
        return {};
    const QVariantList& r = rows_[row];
    // Accepts the -1 that columnIndex() returns for an unknown column, and rows shorter than the
    // column list.
    return column >= 0 && column < r.size() ? r[column] : QVariant();
}

void ReportContext::setValue(const QString& name, const QVariant& value) {
    values_.insert(name.toLower(), value);
}

void ReportContext::setRecord(const QString& name, const QVariantMap& fields) {
    QHash<QString, QVariant> lower;
    // Of keys that differ only in case, the later in map order wins: "Name" sorts before "name",
    // so the value of "name" stays.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        lower.insert(it.key().toLower(), it.value());
    records_.insert(name.toLower(), lower);
}

void ReportContext::layOver(const ReportContext& top) {
    for (auto it = top.values_.cbegin(); it != top.values_.cend(); ++it)
        values_.insert(it.key(), it.value());
    // Replaces a record as a whole: fields missing from the upper one are not filled from the
    // lower.
    for (auto it = top.records_.cbegin(); it != top.records_.cend(); ++it)
        records_.insert(it.key(), it.value());
    if (top.runDate_.isValid())
        runDate_ = top.runDate_;
}

bool ReportContext::hasValue(const QString& name) const {
    return values_.contains(name.toLower());
}

QVariant ReportContext::value(const QString& name) const {
    return values_.value(name.toLower());
}

bool ReportContext::hasRecord(const QString& name) const {
    return records_.contains(name.toLower());
}

bool ReportContext::hasField(const QString& record, const QString& field) const {
    auto it = records_.constFind(record.toLower());
    return it != records_.cend() && it->contains(field.toLower());
}

QVariant ReportContext::field(const QString& record, const QString& field) const {
    auto it = records_.constFind(record.toLower());
    return it == records_.cend() ? QVariant() : it->value(field.toLower());
}

} // namespace report
