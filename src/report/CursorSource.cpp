#include "report/CursorSource.h"

namespace report {

CursorSource::CursorSource(const engine::Cursor& cursor) : cursor_(cursor) {
    for (const engine::FieldDef& f : cursor_.layout().fields)
        columns_.append(f.name);
    reload();
}

void CursorSource::reload() {
    positions_.clear();
    const int n = cursor_.size();
    positions_.reserve(size_t(n));
    for (int p = 0; p < n; ++p)
        if (!cursor_.isDeletedAt(p))
            positions_.push_back(p);
}

QVariant CursorSource::value(int row, int column) const {
    if (row < 0 || row >= rowCount())
        return {};
    const engine::Value v = cursor_.valueAt(positions_[size_t(row)], column);
    // Money keeps its type, so that text files and reports show it with two decimals.
    if (v.kind() == engine::Value::Kind::Money)
        return QVariant::fromValue(v.toMoney());
    return v.toVariant();
}

} // namespace report
