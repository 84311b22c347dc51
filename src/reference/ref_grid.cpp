/*
 * Turns cursor rows into the texts of a list grid. The model keeps a copy of the column
 * definitions, and a column's position in it is also its model column and its slot in `lookups_`.
 * Stored values and choices or lookup keys are both put through `keyText` before they are
 * compared, so differences of number type or padding do not matter. Only the display text is
 * replaced; editing works on the stored value, through a drop-down where an editable column has a
 * fixed list.
 */
#include "reference/ref_grid.h"

#include "engine/Database.h"
#include "engine/Sql.h"
#include "forms/controls.h"
#include "ui/GridCellDelegate.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>

namespace reference {

using engine::FieldType;
using engine::Value;

namespace {

const QString kEmptyMark = QStringLiteral("<...>");

// A drop-down with the column's choices for an editable column.
class ChoiceDelegate : public ui::GridCellDelegate {
public:
    ChoiceDelegate(const Choices& choices, QObject* parent)
        : ui::GridCellDelegate(parent), choices_(choices) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* combo = new forms::cbo(parent);
        // Each item carries the stored value as its data beside the text, which is what the two
        // methods below read back.
        for (const Choice& c : choices_)
            combo->addItem(c.text, c.value.toVariant());
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        // Both sides are compared as trimmed text, so padding in the stored field does not prevent
        // a match. If two choices hold the same value the later one is selected; with no match the
        // box shows no selection.
        const QString stored = index.data(Qt::EditRole).toString().trimmed();
        int at = -1;
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemData(i).toString().trimmed() == stored)
                at = i;
        combo->setCurrentIndex(at);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        // Without a selection nothing is written, so opening and leaving the editor keeps a stored
        // value that is not among the choices.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData(), Qt::EditRole);
    }

private:
    // A copy, so the delegate does not depend on how long the column definition lives.
    Choices choices_;
};

} // namespace

QString keyText(const Value& v) {
    if (v.isNull())
        return {};
    if (v.kind() == Value::Kind::Integer)
        return QString::number(v.toInt());
    if (v.kind() == Value::Kind::Number) {
        // A whole number loses its decimals: 3.0 becomes "3", the same text as the integer 3, so a
        // key matches whichever numeric type its column has.
        const double d = v.toDouble();
        return d == double(int64_t(d)) ? QString::number(int64_t(d)) : QString::number(d, 'f', -1);
    }
    return v.toText().trimmed();
}

QString shownText(const engine::FieldDef& f, const Value& v, Mask mask, bool emptyMark,
                  const Choices& choices) {
    // The choices come first, so a choice with a null value supplies the text for an empty field
    // before `emptyMark` is considered. A value outside the list falls through and is shown as it
    // is stored.
    if (!choices.empty()) {
        const QString stored = keyText(v);
        for (const Choice& c : choices)
            if (keyText(c.value) == stored)
                return c.text;
    }
    const QString text = ui::CursorModel::displayText(f, v);
    if (text.isEmpty() && emptyMark)
        return kEmptyMark;
    // "1234" is shown as "1.234". The empty mark has already returned above, so it never gets a
    // point.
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
    // Every column gets an empty table first, whether it has a lookup or not. `data` can then
    // index by column even where a lookup is skipped or its query fails below; those values find
    // no label.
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
        // Keys are stored in the `keyText` form that `data` searches with. If a value occurs
        // twice, the label of the later row replaces the earlier one.
        for (const engine::Row& r : *rows)
            if (r.size() == 2)
                lookups_[i].insert(keyText(r[0]), r[1].toText().trimmed());
    }
}

QVariant RefGridModel::data(const QModelIndex& index, int role) const {
    // Other roles go to the base class, so an editor receives the stored value and not the label
    // or "<...>".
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
        // A value the lookup does not know gives an empty label: the cell shows the mark or stays
        // blank, not the raw key.
        const QString label = lookups_[size_t(index.column())].value(keyText(v));
        return label.isEmpty() && col.emptyMark ? kEmptyMark : label;
    }
    return shownText(c->layout().fields[size_t(f)], v, col.mask, col.emptyMark, col.choices);
}

bool RefGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Refuses writes to a fixed column even when a caller sets data without looking at `flags`.
    if (!index.isValid() || size_t(index.column()) >= columns_.size() ||
        !columns_[size_t(index.column())].editable)
        return false;
    return ui::CursorModel::setData(index, value, role);
}

Qt::ItemFlags RefGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = ui::CursorModel::flags(index);
    // The checkable flag goes too, because a view toggles a check box on a click without opening
    // an editor.
    if (!index.isValid() || size_t(index.column()) >= columns_.size() ||
        !columns_[size_t(index.column())].editable)
        fl &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    return fl;
}

RefGrid::RefGrid(QWidget* parent) : ui::FrozenGrid(parent) {
    setObjectName(QStringLiteral("grid1"));
    frozenView()->setObjectName(QStringLiteral("grid1_frozen"));
}

void RefGrid::setGridModel(RefGridModel* model) {
    model_ = model;
    setCursorModel(model);
    // Only editable columns with a fixed list get the drop-down. Other columns with choices need
    // no delegate, as `data` already gives their text. The grid is the parent of the delegates and
    // deletes them.
    for (int c = 0; c < model->columnCount(); ++c)
        if (!model->column(c).choices.empty() && model->column(c).editable)
            setColumnDelegate(c, new ChoiceDelegate(model->column(c).choices, this));
}

} // namespace reference
