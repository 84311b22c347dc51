// A grid model over a cursor: one row per entry of the cursor's list, one column per field.
// Shows values trimmed (dates German, money with two decimals), edits through the cursor's
// buffer, and asks a guard before it moves the cursor to another row, so a form can veto it.
// The model must not outlive its cursor's close; it stops reading once the cursor is closed.
#pragma once

#include "engine/Cursor.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

namespace ui {

class CursorModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // true lets the move happen; false keeps the cursor where it is.
    using RowChangeGuard = std::function<bool(int fromRow, int toRow)>;
    static constexpr int DeletedRole = Qt::UserRole + 1; // bool: the row is marked deleted

    explicit CursorModel(engine::Cursor& cursor, QObject* parent = nullptr);
    ~CursorModel() override;

    // The fields shown, in this order, with their headers (the field names when not given).
    void setColumns(const QStringList& fields, const QStringList& headers = {});
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    void setRowChangeGuard(RowChangeGuard guard) { guard_ = std::move(guard); }
    // When the cursor's list is read again with as many rows as before, the view keeps its rows,
    // current cell and selection and only shows the new values (instead of being reset), then is
    // told the current row. For views that follow currentRowChanged; resetting, the view would
    // lose its current cell and lay out its rows anew.
    void setKeepsRowsOnReread(bool keep) { keepsRows_ = keep; }

    engine::Cursor* cursor() const { return cursor_; }
    int currentRow() const; // the cursor's position, -1 off the list
    // Moves the cursor to a grid row; false when the guard vetoes it or the move fails (the
    // buffered row could not be committed: lastError()).
    bool setCurrentRow(int row);
    engine::Status lastError() const { return lastError_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The display text of a value as grids and bound text boxes show it.
    static QString displayText(const engine::FieldDef& f, const engine::Value& v);

signals:
    void currentRowChanged(int row);
    void errorOccurred(const QString& message);

private:
    void onCursorEvent(const engine::CursorEvent& e);
    void listReadAgain();
    void resetView();
    int fieldOf(int column) const;

    engine::Cursor* cursor_;
    int listener_ = 0;
    std::vector<int> fields_;
    QStringList headers_;
    bool readOnly_ = false;
    RowChangeGuard guard_;
    engine::Status lastError_;
    int busy_ = 0; // inside setData: resets wait until it returns
    bool pendingReset_ = false;
    bool keepsRows_ = false;
    int shownRows_ = 0; // the rows the views were last told of
};

} // namespace ui
