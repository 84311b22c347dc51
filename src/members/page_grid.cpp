/*
 * Presents the rows of a cursor as a read-only table with freely chosen columns, and turns stored
 * codes into readable texts. A CursorModel serves as the listener: its signals tell the grid when
 * to reset or repaint, while the cell values are read straight from the cursor. Columns are added
 * by chained calls, and a view attached through pageGridView() sends the chosen row back to the
 * cursor by way of the same CursorModel. The code-to-text functions at the end yield an empty text
 * for a code they do not know.
 */
#include "members/page_grid.h"

#include "ui/CursorModel.h"

#include <QHeaderView>
#include <QTableView>

namespace members {

using engine::Value;

// The cursor is held by reference and must outlive the grid. The CursorModel is a child of the
// grid and is deleted with it.
PageGrid::PageGrid(engine::Cursor& cursor, QObject* parent)
    : QAbstractTableModel(parent), cursor_(cursor), source_(new ui::CursorModel(cursor, this)) {
    source_->setReadOnly(true);
    // Inserted and removed rows are passed on as a full reset, so an attached view drops its
    // selection and current row each time.
    auto reset = [this] {
        beginResetModel();
        endResetModel();
    };
    connect(source_, &QAbstractItemModel::modelReset, this, reset);
    connect(source_, &QAbstractItemModel::rowsInserted, this, reset);
    connect(source_, &QAbstractItemModel::rowsRemoved, this, reset);
    connect(source_, &QAbstractItemModel::dataChanged, this,
            [this] { emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1)); });
}

PageGrid& PageGrid::column(const QString& header, const QString& field, Text text) {
    beginResetModel();
    // The field name is resolved once, here, and data() uses the stored index from then on. The
    // value -1 marks a column bound to nothing.
    columns_.push_back({header, field.isEmpty() ? -1 : cursor_.fieldIndex(field), std::move(text)});
    endResetModel();
    return *this;
}

int PageGrid::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : source_->rowCount();
}

int PageGrid::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant PageGrid::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= int(columns_.size()) || !cursor_.isOpen() ||
        index.row() >= cursor_.size())
        return {};
    const Column& c = columns_[size_t(index.column())];
    // Besides leaving the cell blank, this keeps -1 from being cast to a huge index into the field
    // list below.
    if (c.field < 0)
        return {};
    const engine::FieldDef& def = cursor_.layout().fields[size_t(c.field)];
    const Value v = cursor_.valueAt(index.row(), c.field);
    // A logical field appears as a check box only while the column has no text function; its
    // display text is then left empty further down. With a text function the cell shows that text
    // and no box.
    if (role == Qt::CheckStateRole && def.type == engine::FieldType::Logical && !c.text)
        return v.toBool() ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole)
        return {};
    if (c.text)
        return c.text(v);
    if (def.type == engine::FieldType::Logical)
        return {};
    return ui::CursorModel::displayText(def, v);
}

QVariant PageGrid::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < int(columns_.size()))
        return columns_[size_t(section)].header;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags PageGrid::flags(const QModelIndex& index) const {
    // Without ItemIsUserCheckable the check boxes are shown but cannot be toggled by a click.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QTableView* pageGridView(QWidget* page, PageGrid* model, const QString& name) {
    auto* view = new QTableView(page);
    view->setObjectName(name);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->horizontalHeader()->setStretchLastSection(true);
    // Has to come after setModel(), which gives the view a new selection model. Comparing the rows
    // first avoids moving the cursor to the row it is already on.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [model](const QModelIndex& now) {
                         if (now.isValid() && model->source()->currentRow() != now.row())
                             (void)model->source()->setCurrentRow(now.row());
                     });
    return view;
}

QString pickText(const QStringList& shown, const QVariantList& stored, const Value& v) {
    // The two lists are paired by position, and the shorter one sets the limit. An entry matches
    // by value or by trimmed text, so a stored "M" also finds a field holding "M" padded with
    // blanks. The first match wins.
    for (int i = 0; i < stored.size() && i < shown.size(); ++i)
        if (Value::fromVariant(stored[i]) == v || stored[i].toString().trimmed() == v.toText().trimmed())
            return shown[i];
    return {};
}

QString werttypText(const Value& code) {
    static const std::pair<int, const char*> texts[] = {
        {0, "Standard"},    {1, "Sondererlaubnis (AK bis LM)"}, {2, "Sondererlaubnis (voll)"},
        {10, "BH KL"},      {11, "BH KL EU AK bis LM"},         {12, "BH KL EU voll"},
        {20, "BH Norm KL"}, {21, " BH Norm KL EU bis LM"},      {22, "BH Norm KL EU voll"}};
    // Tested before the lookup so that a missing code stays apart from code 0, which reads
    // "Standard". Code 11 gives "BH KL EU AK bis LM", and code 5 gives an empty text.
    if (code.isNull())
        return {};
    for (const auto& [c, text] : texts)
        if (code.toInt() == c)
            return QString::fromUtf8(text);
    return {};
}

QString mldgStatusText(const Value& code) {
    if (code.isNull())
        return {};
    switch (code.toInt()) {
    case 0:
        return QStringLiteral("noch melden");
    case 1:
        return QStringLiteral("gemeldet");
    case 9:
        return QStringLiteral("übersteuert");
    default:
        return {};
    }
}

} // namespace members
