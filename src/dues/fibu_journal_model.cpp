#include "dues/fibu_journal_model.h"

#include <QBrush>
#include <QColor>

namespace dues {

QVariant JournalModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::ForegroundRole)
        return ui::CursorModel::data(index, role);
    engine::Cursor* c = cursor();
    if (!c || !c->isOpen() || index.row() >= c->size())
        return {};
    const QString kind = c->valueAt(index.row(), c->fieldIndex(QStringLiteral("buchart"))).toText().trimmed();
    if (kind == QLatin1String("A"))
        return QBrush(QColor(255, 0, 0));
    if (kind == QLatin1String("T"))
        return QBrush(QColor(0, 128, 0));
    return QBrush(QColor(0, 0, 255));
}

} // namespace dues
