// The posting grid of the member account: the account's columns over a cursor on mitglbu, only
// amounts, text, the two check boxes and "für Mitglied" editable, open postings in one colour and
// the others in another. A new debit or credit re-derives the open mark of its posting: open when
// something is charged and nothing paid, closed when both are equal, else as it was.
#pragma once

#include "ui/CursorModel.h"

#include <QColor>

namespace dues {

inline const QColor kOffenColor(255, 200, 175);
inline const QColor kBezahltColor(200, 200, 255);

class KontoModel : public ui::CursorModel {
    Q_OBJECT
public:
    explicit KontoModel(engine::Cursor& cursor, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static bool isAmountColumn(int column);

signals:
    // A debit or credit was entered (and the open mark re-derived).
    void amountEntered();
};

} // namespace dues
