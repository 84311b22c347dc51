// The read-only grids of the member editor's pages: columns over a cursor's fields, each shown
// as its grid text or as a text looked up from the value (a club's name, a code's text), check
// boxes for logical fields, and columns bound to nothing. The grid follows the cursor, and a row
// chosen in the grid becomes the cursor's current row.
#pragma once

#include "engine/Cursor.h"

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <vector>

class QTableView;
class QWidget;

namespace ui {
class CursorModel;
}

namespace members {

class PageGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    using Text = std::function<QString(const engine::Value&)>;

    PageGrid(engine::Cursor& cursor, QObject* parent);

    // A column: its header, the field (empty: bound to nothing) and how its value is shown
    // (empty: as the grid shows the field).
    PageGrid& column(const QString& header, const QString& field = {}, Text text = {});

    ui::CursorModel* source() const { return source_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Column {
        QString header;
        int field;
        Text text;
    };
    engine::Cursor& cursor_;
    ui::CursorModel* source_;
    std::vector<Column> columns_;
};

// A grid view on `page` over `model`, named `name`; a row chosen in it moves the cursor.
QTableView* pageGridView(QWidget* page, PageGrid* model, const QString& name);

// The text of a code in a pick list (empty when the list does not hold it).
QString pickText(const QStringList& shown, const QVariantList& stored, const engine::Value& v);

// The text of a start right's kind (`werttyp`); empty for a code without one.
QString werttypText(const engine::Value& code);
// The text of a report's status; empty for another code.
QString mldgStatusText(const engine::Value& code);

} // namespace members
