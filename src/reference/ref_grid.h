// The grid of a reference list form: the table's columns as its definition gives them (fixed
// lists and lookups shown by their text, masks, "<...>" for a field without a value, editable
// columns with a drop-down for a choice list), rows marked deleted hidden, and the first two
// columns kept in place while the grid scrolls sideways.
#pragma once

#include "reference/ref_table_def.h"
#include "ui/CursorModel.h"
#include "ui/FrozenGrid.h"

#include <QHash>

namespace reference {

class RefGridModel : public ui::CursorModel {
    Q_OBJECT
public:
    RefGridModel(engine::Cursor& cursor, const std::vector<GridColumn>& columns, QObject* parent = nullptr);

    const GridColumn& column(int c) const { return columns_[size_t(c)]; }
    // Reads the lookup tables again (their rows may have changed).
    void reloadLookups();

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<GridColumn> columns_;
    std::vector<QHash<QString, QString>> lookups_; // per column: stored value -> label
};

// The text of a value in a grid column or a display field.
QString shownText(const engine::FieldDef& f, const engine::Value& v, Mask mask, bool emptyMark,
                  const Choices& choices);
// A value as text for comparisons (numbers as digits, text trimmed; null empty).
QString keyText(const engine::Value& v);

class RefGrid : public ui::FrozenGrid {
    Q_OBJECT
public:
    explicit RefGrid(QWidget* parent = nullptr);
    void setGridModel(RefGridModel* model);
    RefGridModel* gridModel() const { return model_; }

private:
    RefGridModel* model_ = nullptr;
};

} // namespace reference
