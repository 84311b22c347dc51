// A cursor as the rows of a report or a text file: the rows the cursor shows (its order and
// filter, buffered changes included), rows marked deleted passed over. The list of rows is
// taken when the source is made; the values are read from the cursor as the run asks for them,
// without moving its record pointer.
#pragma once

#include "engine/Cursor.h"
#include "report/DataSource.h"

#include <vector>

namespace report {

class CursorSource : public DataSource {
public:
    explicit CursorSource(const engine::Cursor& cursor);

    int rowCount() const override { return int(positions_.size()); }
    QStringList columnNames() const override { return columns_; }
    QVariant value(int row, int column) const override;

    // Takes the cursor's rows again (after a change of its filter or order).
    void reload();

private:
    const engine::Cursor& cursor_;
    QStringList columns_;
    std::vector<int> positions_; // cursor positions of the rows not marked deleted
};

} // namespace report
