/*
 * Maps grid cells to cursor fields through one column table, which supplies the field names, the
 * headers and the right to edit. flags() derives its answer from that table and setData() asks
 * flags() before it writes, so display and writing follow the same rule. After an amount is
 * written, setData() also adjusts `offen`, which data() turns into the row's colour.
 */
#include "dues/konto_model.h"

namespace dues {

namespace {

// Columns of the grid, in order; the editable ones are marked.
struct Column {
    const char* field;
    const char* header;
    bool editable;
};
constexpr Column kColumns[] = {
    {"betragsart", "Betragsart", false},  {"buchjahr", "Jahr", false},   {"betrag_s", "Betrag (S)", true},
    {"betrag_h", "Betrag (H)", true},     {"solldat", "Soll am", false}, {"zahldat", "Zahlung am", false},
    {"buchtext", "Buchungstext", true},   {"stoplast", "Stop", true},    {"offen", "OP", true},
    {"fuer_mitgl", "für Mitglied", true},
};
// Zero-based positions in kColumns; they must move along when a column is inserted or reordered.
constexpr int kDebitColumn = 2;
constexpr int kCreditColumn = 3;

} // namespace

KontoModel::KontoModel(engine::Cursor& cursor, QObject* parent) : ui::CursorModel(cursor, parent) {
    QStringList fields, headers;
    for (const Column& c : kColumns) {
        fields << QString::fromLatin1(c.field);
        headers << QString::fromUtf8(c.header);
    }
    setColumns(fields, headers);
}

bool KontoModel::isAmountColumn(int column) {
    return column == kDebitColumn || column == kCreditColumn;
}

QVariant KontoModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the cursor's size because the cursor is read directly here, past
    // the base class.
    if (role == Qt::BackgroundRole && cursor() && cursor()->isOpen() && index.row() < cursor()->size()) {
        const int offen = cursor()->fieldIndex(QStringLiteral("offen"));
        return cursor()->valueAt(index.row(), offen).toBool() ? kOffenColor : kBezahltColor;
    }
    return ui::CursorModel::data(index, role);
}

Qt::ItemFlags KontoModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = ui::CursorModel::flags(index);
    const int column = index.column();
    if (column < 0 || column >= int(std::size(kColumns)) || !kColumns[column].editable)
        f &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    return f;
}

bool KontoModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    if (!ui::CursorModel::setData(index, value, role))
        return false;
    if (!isAmountColumn(index.column()))
        return true;
    // value() and set() take no row, so this counts on the cursor standing on the edited posting.
    // With 50 charged, a credit of 0 opens it, 50 closes it and 20 leaves the mark alone.
    engine::Cursor& c = *cursor();
    const engine::Money debit = c.value(QStringLiteral("betrag_s")).toMoney();
    const engine::Money credit = c.value(QStringLiteral("betrag_h")).toMoney();
    engine::Status s;
    if (debit > engine::Money() && credit.isZero())
        s = c.set(QStringLiteral("offen"), engine::Value(true));
    else if (debit == credit)
        s = c.set(QStringLiteral("offen"), engine::Value(false));
    if (!s)
        emit errorOccurred(s.error().message);
    emit amountEntered();
    return s.ok();
}

} // namespace dues
