// The journal grid's model: the entries as the cursor model shows them, the text red for an
// expense, green for a transfer and blue otherwise.
#pragma once

#include "ui/CursorModel.h"

namespace dues {

class JournalModel : public ui::CursorModel {
    Q_OBJECT
public:
    using ui::CursorModel::CursorModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

} // namespace dues
