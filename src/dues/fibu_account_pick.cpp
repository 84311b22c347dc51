/*
 * Keeps two combo boxes on the same account. fill() adds each account to both lists in one pass,
 * so a row index means the same account in either. Picks, typed text and choose() all end in
 * chooseRow(), which sets both boxes and chosen_. While busy_ is set, chooseRow() and typed()
 * return at once, so changes made by the class itself are not taken for input.
 */
#include "dues/fibu_account_pick.h"

#include "engine/Database.h"
#include "ui/ErrorBox.h"

#include <QComboBox>
#include <QLineEdit>

namespace dues {

AccountPick::AccountPick(QComboBox* byNumber, QComboBox* byName, QObject* parent)
    : QObject(parent), byNumber_(byNumber), byName_(byName) {
    for (QComboBox* box : {byNumber_, byName_}) {
        box->setEditable(true);
        // Typed text must not become an item, or the two lists would stop matching row by row.
        box->setInsertPolicy(QComboBox::NoInsert);
        connect(box, &QComboBox::activated, this, [this](int row) { chooseRow(row, true); });
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box] { typed(box); });
    }
}

void AccountPick::fill(engine::Database& db, const QString& kontoart) {
    busy_ = true;
    byNumber_->clear();
    byName_->clear();
    auto rows = db.query(QStringLiteral("SELECT kontonr, trim(coalesce(kontobez, '')) FROM area.konten "
                                        "WHERE kontoart = ? ORDER BY kontonr, rowid"),
                         {engine::Value(kontoart)});
    if (!rows)
        ui::showErrorBox(rows.error(), QStringLiteral("m_fill_konto_auswahl"));
    else
        for (const engine::Row& r : *rows) {
            const qlonglong nr = r[0].toInt();
            const QString name = r[1].toText();
            byNumber_->addItem(QStringLiteral("%1 %2").arg(nr).arg(name), nr);
            byName_->addItem(QStringLiteral("%1 %2").arg(name).arg(nr), nr);
        }
    byNumber_->setCurrentIndex(-1);
    byName_->setCurrentIndex(-1);
    byNumber_->setEditText(QString());
    byName_->setEditText(QString());
    chosen_ = 0;
    busy_ = false;
}

void AccountPick::choose(int64_t kontonr) {
    chooseRow(kontonr == 0 ? -1 : byNumber_->findData(qlonglong(kontonr)), false);
}

void AccountPick::setEnabled(bool on) {
    byNumber_->setEnabled(on);
    byName_->setEnabled(on);
}

void AccountPick::chooseRow(int row, bool byUser) {
    if (busy_)
        return;
    busy_ = true;
    for (QComboBox* box : {byNumber_, byName_}) {
        box->setCurrentIndex(row);
        if (row < 0)
            box->setEditText(QString());
    }
    chosen_ = row < 0 ? 0 : byNumber_->itemData(row).toLongLong();
    busy_ = false;
    // busy_ is already off and chosen_ set, so a slot may read chosen() or call choose().
    if (byUser)
        emit picked(chosen_);
}

void AccountPick::typed(QComboBox* box) {
    if (busy_)
        return;
    // The full text is tried first, then a prefix, then the number: "01000" matches no label "1000
    // Kasse" but converts to 1000 and is found through the item data.
    const QString text = box->currentText().trimmed();
    int row = -1;
    if (!text.isEmpty()) {
        row = box->findText(text, Qt::MatchFixedString);
        if (row < 0)
            row = box->findText(text, Qt::MatchStartsWith);
        bool isNumber = false;
        const qlonglong nr = text.toLongLong(&isNumber);
        if (row < 0 && isNumber)
            row = box->findData(nr);
    }
    // Leaving the field on the account already chosen changes nothing.
    const int64_t now = row < 0 ? 0 : box->itemData(row).toLongLong();
    // No match and an account numbered 0 both give now == 0; comparing the row with the current
    // index tells them apart.
    if (now == chosen_ && (row < 0) == (box->currentIndex() < 0))
        return;
    chooseRow(row, true);
}

} // namespace dues
