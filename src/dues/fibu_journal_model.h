// The model of the grids over bookings (journal and account viewer): the journal's columns, the
// text red for an expense, green for a transfer (either entry) and blue otherwise.
#pragma once

#include "ui/CursorModel.h"

namespace dues {

class JournalModel : public ui::CursorModel {
    Q_OBJECT
public:
    using ui::CursorModel::CursorModel;
    // The columns "Belgdatum" ... "Buchungstext"; the three tax columns are 4 to 6.
    void useJournalColumns();
    static constexpr int kFirstTaxColumn = 4;
    static constexpr int kTaxColumns = 3;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

} // namespace dues
