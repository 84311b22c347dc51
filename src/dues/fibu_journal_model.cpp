/*
 * Sets up the columns of the booking grids and colours each row's text by booking kind; other
 * roles go on to ui::CursorModel.
 */
#include "dues/fibu_journal_model.h"

#include <QBrush>
#include <QColor>

namespace dues {

// Fields and captions pair up by position. The tax fields must stay at 4 to 6, where
// kFirstTaxColumn and kTaxColumns expect them.
void JournalModel::useJournalColumns() {
    setColumns({QStringLiteral("belegdat"), QStringLiteral("buchart"), QStringLiteral("belegnr"),
                QStringLiteral("betrag"), QStringLiteral("stsatz"), QStringLiteral("steuerart"),
                QStringLiteral("stbetrag"), QStringLiteral("konto"), QStringLiteral("gkonto"),
                QStringLiteral("buchtext")},
               {QStringLiteral("Belgdatum"), QStringLiteral("BArt"), QStringLiteral("BelegNr"),
                QStringLiteral("Bruttobetrag"), QStringLiteral("USt. %"), QStringLiteral("USt. Bez."),
                QStringLiteral("Steuerbetrag"), QStringLiteral("Konto"), QStringLiteral("GegenKonto"),
                QStringLiteral("Buchungstext")});
}

QVariant JournalModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::ForegroundRole)
        return ui::CursorModel::data(index, role);
    engine::Cursor* c = cursor();
    if (!c || !c->isOpen() || index.row() >= c->size())
        return {};
    // Read by field name from the cursor row, so the colour is the same whichever column is asked
    // for.
    const QString kind = c->valueAt(index.row(), c->fieldIndex(QStringLiteral("buchart"))).toText().trimmed();
    if (kind == QLatin1String("A"))
        return QBrush(QColor(255, 0, 0));
    if (kind == QLatin1String("T") || kind == QLatin1String("U"))
        return QBrush(QColor(0, 128, 0));
    return QBrush(QColor(0, 0, 255));
}

} // namespace dues
