#include "reference/ref_grid.h"

#include "engine/Database.h"
#include "engine/Sql.h"
#include "forms/controls.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace reference {

using engine::FieldType;
using engine::Value;

namespace {

const QString kEmptyMark = QStringLiteral("<...>");

// A drop-down with the column's choices for an editable column.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    ChoiceDelegate(const Choices& choices, QObject* parent)
        : QStyledItemDelegate(parent), choices_(choices) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* combo = new forms::cbo(parent);
        for (const Choice& c : choices_)
            combo->addItem(c.text, c.value.toVariant());
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        const QString stored = index.data(Qt::EditRole).toString().trimmed();
        int at = -1;
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemData(i).toString().trimmed() == stored)
                at = i;
        combo->setCurrentIndex(at);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData(), Qt::EditRole);
    }

private:
    Choices choices_;
};

} // namespace

QString keyText(const Value& v) {
    if (v.isNull())
        return {};
    if (v.kind() == Value::Kind::Integer)
        return QString::number(v.toInt());
    if (v.kind() == Value::Kind::Number) {
        const double d = v.toDouble();
        return d == double(int64_t(d)) ? QString::number(int64_t(d)) : QString::number(d, 'f', -1);
    }
    return v.toText().trimmed();
}

QString shownText(const engine::FieldDef& f, const Value& v, Mask mask, bool emptyMark,
                  const Choices& choices) {
    if (!choices.empty()) {
        const QString stored = keyText(v);
        for (const Choice& c : choices)
            if (keyText(c.value) == stored)
                return c.text;
    }
    const QString text = ui::CursorModel::displayText(f, v);
    if (text.isEmpty() && emptyMark)
        return kEmptyMark;
    if (mask == Mask::DottedDz && !text.isEmpty())
        return text.left(1) + u'.' + text.mid(1);
    return text;
}

RefGridModel::RefGridModel(engine::Cursor& cursor, const std::vector<GridColumn>& columns, QObject* parent)
    : ui::CursorModel(cursor, parent), columns_(columns) {
    QStringList fields, headers;
    for (const GridColumn& c : columns_) {
        fields << c.field;
        headers << c.header;
    }
    setColumns(fields, headers);
    reloadLookups();
}

void RefGridModel::reloadLookups() {
    lookups_.assign(columns_.size(), {});
    engine::Cursor* c = cursor();
    if (!c)
        return;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!columns_[i].lookup)
            continue;
        const LookupTable& l = *columns_[i].lookup;
        // The lookup's names come from the table definitions of the program; they are checked in
        // the catalogue before they are used.
        auto def = c->database().tableDef(engine::kAreaSchema, l.table);
        if (!def.ok() || !def->field(l.valueField) || !def->field(l.labelField))
            continue;
        auto rows =
            c->database().query(QStringLiteral("SELECT %1, %2 FROM area.%3")
                                    .arg(engine::quoteIdent(l.valueField), engine::quoteIdent(l.labelField),
                                         engine::quoteIdent(def->name)));
        if (!rows.ok())
            continue;
        for (const engine::Row& r : *rows)
            if (r.size() == 2)
                lookups_[i].insert(keyText(r[0]), r[1].toText().trimmed());
    }
}

QVariant RefGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || size_t(index.column()) >= columns_.size())
        return ui::CursorModel::data(index, role);
    engine::Cursor* c = cursor();
    if (!c || !c->isOpen() || index.row() >= c->size())
        return {};
    const GridColumn& col = columns_[size_t(index.column())];
    const int f = c->fieldIndex(col.field);
    if (f < 0)
        return {};
    const Value v = c->valueAt(index.row(), f);
    if (col.lookup) {
        const QString label = lookups_[size_t(index.column())].value(keyText(v));
        return label.isEmpty() && col.emptyMark ? kEmptyMark : label;
    }
    return shownText(c->layout().fields[size_t(f)], v, col.mask, col.emptyMark, col.choices);
}

bool RefGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || size_t(index.column()) >= columns_.size() ||
        !columns_[size_t(index.column())].editable)
        return false;
    return ui::CursorModel::setData(index, value, role);
}

Qt::ItemFlags RefGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = ui::CursorModel::flags(index);
    if (!index.isValid() || size_t(index.column()) >= columns_.size() ||
        !columns_[size_t(index.column())].editable)
        fl &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    return fl;
}

RefGrid::RefGrid(QWidget* parent) : QTableView(parent), frozen_(new QTableView(this)) {
    setObjectName(QStringLiteral("grid1"));
    frozen_->setObjectName(QStringLiteral("grid1_frozen"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
    frozen_->setSelectionMode(QAbstractItemView::SingleSelection);
    frozen_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    viewport()->stackUnder(frozen_);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section < frozenCount()) {
            frozen_->setColumnWidth(section, size);
            placeFrozen();
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { frozen_->setRowHeight(section, size); });
    // A click on a header of the frozen part is a click on the grid's header.
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, horizontalHeader(),
            &QHeaderView::sectionClicked);
}

int RefGrid::frozenCount() const {
    return model_ ? std::min(2, model_->columnCount()) : 0;
}

void RefGrid::setGridModel(RefGridModel* model) {
    model_ = model;
    setModel(model);
    frozen_->setModel(model);
    frozen_->setSelectionModel(selectionModel());
    frozen_->setEditTriggers(editTriggers());
    for (int c = 0; c < model->columnCount(); ++c) {
        if (!model->column(c).choices.empty() && model->column(c).editable) {
            auto* delegate = new ChoiceDelegate(model->column(c).choices, this);
            setItemDelegateForColumn(c, delegate);
            frozen_->setItemDelegateForColumn(c, delegate);
        }
        frozen_->setColumnHidden(c, c >= frozenCount());
        if (c < frozenCount())
            frozen_->setColumnWidth(c, columnWidth(c));
    }
    connect(model, &QAbstractItemModel::modelReset, this, &RefGrid::showCursorState);
    connect(model, &ui::CursorModel::currentRowChanged, this, [this](int) { showCursorState(); });
    showCursorState();
    placeFrozen();
    frozen_->show();
}

void RefGrid::showCursorState() {
    if (!model_ || !model_->cursor())
        return;
    engine::Cursor* c = model_->cursor();
    for (int r = 0; r < model_->rowCount(); ++r) {
        // Only rows whose state changes are touched: a long table is walked on every move.
        const bool hidden = c->isDeletedAt(r);
        if (isRowHidden(r) != hidden)
            setRowHidden(r, hidden);
        if (frozen_->isRowHidden(r) != hidden)
            frozen_->setRowHidden(r, hidden);
    }
    const int row = model_->currentRow();
    if (row >= 0) {
        const QModelIndex at = model_->index(row, 0);
        if (selectionModel() && selectionModel()->currentIndex().row() != row)
            selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    } else if (selectionModel()) {
        selectionModel()->clearSelection();
    }
}

void RefGrid::placeFrozen() {
    int width = 0;
    for (int c = 0; c < frozenCount(); ++c)
        width += columnWidth(c);
    frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width,
                         viewport()->height() + horizontalHeader()->height());
}

void RefGrid::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    placeFrozen();
}

QModelIndex RefGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QModelIndex current = QTableView::moveCursor(action, modifiers);
    // Keep a cell moved to by keyboard out from under the frozen columns.
    if (action == MoveLeft && current.column() >= frozenCount() &&
        visualRect(current).topLeft().x() < frozen_->width()) {
        const int newValue =
            horizontalScrollBar()->value() + visualRect(current).topLeft().x() - frozen_->width();
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

void RefGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (index.column() >= frozenCount())
        QTableView::scrollTo(index, hint);
}

} // namespace reference
