/*
 * Presents a cursor's rows and fields to Qt views and writes edits back through the cursor.
 * fields_ maps each grid column to a field index in the cursor's layout, and values are read from
 * the cursor on request, not cached. Changes come back as cursor events, which onCursorEvent turns
 * into model signals. An edit first moves the cursor to its row, past the guard, and a re-read of
 * the list during it is held back until setData ends. Once the cursor closes, cursor_ is null and
 * the model has no rows.
 */
#include "ui/CursorModel.h"

#include <QLocale>

namespace ui {

using engine::FieldType;
using engine::Value;

CursorModel::CursorModel(engine::Cursor& cursor, QObject* parent)
    : QAbstractTableModel(parent), cursor_(&cursor) {
    setColumns({});
    listener_ = cursor_->addListener([this](const engine::CursorEvent& e) { onCursorEvent(e); });
}

CursorModel::~CursorModel() {
    // cursor_ is already null when the cursor closed first; the listener was removed then.
    // Otherwise it must go here, since it captures this.
    if (cursor_)
        cursor_->removeListener(listener_);
}

void CursorModel::setColumns(const QStringList& fields, const QStringList& headers) {
    beginResetModel();
    fields_.clear();
    headers_.clear();
    if (cursor_) {
        const auto& layout = cursor_->layout();
        if (fields.isEmpty()) {
            for (size_t i = 0; i < layout.fields.size(); ++i) {
                fields_.push_back(int(i));
                headers_ << layout.fields[i].name;
            }
        } else {
            for (int i = 0; i < fields.size(); ++i) {
                const int f = layout.fieldIndex(fields[i]);
                if (f < 0)
                    continue; // an unknown name is left out
                fields_.push_back(f);
                // Headers are matched by place in the request, not by column: with A, X, B and X
                // unknown, B still gets the third header.
                headers_ << (i < headers.size() ? headers[i] : layout.fields[f].name);
            }
        }
    }
    endResetModel();
    shownRows_ = rowCount();
}

int CursorModel::fieldOf(int column) const {
    return column >= 0 && column < int(fields_.size()) ? fields_[column] : -1;
}

int CursorModel::currentRow() const {
    if (!cursor_)
        return -1;
    const int p = cursor_->position();
    return p >= 0 && p < cursor_->size() ? p : -1;
}

bool CursorModel::setCurrentRow(int row) {
    if (!cursor_ || row < 0 || row >= cursor_->size())
        return false;
    const int from = currentRow();
    // Staying on the row neither asks the guard nor touches the cursor.
    if (row == from)
        return true;
    // Asked before the move, with -1 as the old row when the cursor is off the list. A veto leaves
    // lastError_ as it was and emits nothing.
    if (guard_ && !guard_(from, row))
        return false;
    lastError_ = cursor_->goToPosition(row);
    if (!lastError_) {
        emit errorOccurred(lastError_.error().message);
        return false;
    }
    return true;
}

int CursorModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !cursor_)
        return 0;
    return cursor_->size();
}

int CursorModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fields_.size());
}

QString CursorModel::displayText(const engine::FieldDef& f, const Value& v) {
    if (v.isNull())
        return {};
    static const QLocale german(QLocale::German, QLocale::Germany);
    switch (f.type) {
    case FieldType::Char:
    case FieldType::Memo:
        return v.toText().trimmed();
    case FieldType::Date:
        return v.toDate().toGerman();
    case FieldType::DateTime:
        return v.toDateTime().toGerman();
    case FieldType::Currency:
        return v.toMoney().toString(2);
    case FieldType::Logical:
        // Empty because the value is shown as a check box, through Qt::CheckStateRole.
        return {};
    case FieldType::Numeric:
        // With 2 decimals 1234.5 reads "1.234,50"; without decimals 1234 stays "1234", with no
        // thousands point.
        if (f.decimals > 0)
            return german.toString(v.toDouble(), 'f', f.decimals);
        return QString::number(v.toInt());
    case FieldType::Integer:
        return QString::number(v.toInt());
    }
    return v.toText();
}

QVariant CursorModel::data(const QModelIndex& index, int role) const {
    const int f = fieldOf(index.column());
    if (!cursor_ || !cursor_->isOpen() || f < 0 || index.row() >= cursor_->size())
        return {};
    const engine::FieldDef& def = cursor_->layout().fields[f];
    switch (role) {
    case Qt::DisplayRole: {
        return displayText(def, cursor_->valueAt(index.row(), f));
    }
    case Qt::EditRole: {
        const Value v = cursor_->valueAt(index.row(), f);
        if (def.type == FieldType::Char || def.type == FieldType::Memo)
            return v.toText().trimmed();
        // Editors get the amount as a plain number, which setData turns back into money; null
        // gives an invalid QVariant.
        if (def.type == FieldType::Currency)
            return v.isNull() ? QVariant() : QVariant(v.toMoney().toDouble());
        return v.toVariant();
    }
    case Qt::CheckStateRole:
        if (def.type == FieldType::Logical)
            return cursor_->valueAt(index.row(), f).toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (def.type == FieldType::Integer || def.type == FieldType::Numeric ||
            def.type == FieldType::Currency)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case DeletedRole:
        return cursor_->isDeletedAt(index.row());
    default:
        return {};
    }
}

bool CursorModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int f = fieldOf(index.column());
    if (!cursor_ || readOnly_ || f < 0 || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    const engine::FieldDef& def = cursor_->layout().fields[f];
    // A counter, not a flag, so a nested setData does not release the held reset early.
    ++busy_;
    // cursor_->set takes no row, so the cursor must stand on the edited one first. After a veto or
    // a failed move nothing is written.
    bool ok = setCurrentRow(index.row());
    if (ok) {
        Value v;
        if (role == Qt::CheckStateRole)
            v = Value(value.toInt() == Qt::Checked);
        else if (def.type == FieldType::Currency && value.typeId() == QMetaType::QString) {
            // Text that is no amount is passed on unchanged, so the cursor decides about it.
            auto m = engine::Money::parse(value.toString());
            v = m ? Value(*m) : Value(value.toString());
        } else if (def.type == FieldType::Currency && value.isValid()) {
            // An amount outside the money range goes to the cursor as it is, which refuses it.
            auto m = engine::Money::tryFromDouble(value.toDouble());
            v = m ? Value(*m) : Value::fromVariant(value);
        } else
            v = Value::fromVariant(value);
        lastError_ = cursor_->set(f, v);
        ok = lastError_.ok();
        if (!ok)
            emit errorOccurred(lastError_.error().message);
    }
    // Several re-reads during the edit collapse into one, run as the outermost call ends.
    if (--busy_ == 0 && pendingReset_) {
        pendingReset_ = false;
        listReadAgain();
    }
    return ok;
}

Qt::ItemFlags CursorModel::flags(const QModelIndex& index) const {
    const int f = fieldOf(index.column());
    if (f < 0 || !cursor_)
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!readOnly_ && !cursor_->readOnly()) {
        // A logical field is toggled by its check box, so it is not opened in a text editor.
        if (cursor_->layout().fields[f].type == FieldType::Logical)
            fl |= Qt::ItemIsUserCheckable;
        else
            fl |= Qt::ItemIsEditable;
    }
    return fl;
}

QVariant CursorModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < headers_.size() ? QVariant(headers_[section]) : QVariant();
    return section + 1;
}

void CursorModel::onCursorEvent(const engine::CursorEvent& e) {
    // Tested before the event's kind. Removing the listener and clearing cursor_ keeps later
    // calls, the destructor included, away from the closed cursor.
    if (!cursor_->isOpen()) {
        // The cursor closes (or goes away): the grid shows nothing from now on.
        cursor_->removeListener(listener_);
        cursor_ = nullptr;
        resetView();
        return;
    }
    switch (e.kind) {
    case engine::CursorEvent::Kind::Moved:
        emit currentRowChanged(currentRow());
        break;
    case engine::CursorEvent::Kind::RowChanged:
        // Without columns or a position there is no valid pair of indexes to report.
        if (e.position >= 0 && !fields_.empty())
            emit dataChanged(index(e.position, 0), index(e.position, int(fields_.size()) - 1));
        break;
    case engine::CursorEvent::Kind::RowsAdded:
    case engine::CursorEvent::Kind::Reset:
        if (busy_)
            pendingReset_ = true;
        else
            listReadAgain();
        break;
    }
}

void CursorModel::listReadAgain() {
    const int rows = rowCount();
    // With keepsRows_ set and 5 rows shown, 5 rows again mean new values for rows 0 to 4, while 6
    // rows mean a reset. Only the path without a reset announces the current row.
    if (!keepsRows_ || rows != shownRows_ || fields_.empty()) {
        resetView();
        return;
    }
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, int(fields_.size()) - 1));
    emit currentRowChanged(currentRow());
}

void CursorModel::resetView() {
    beginResetModel();
    endResetModel();
    // listReadAgain measures the next re-read against this count, so it is renewed with the reset.
    shownRows_ = rowCount();
}

} // namespace ui
