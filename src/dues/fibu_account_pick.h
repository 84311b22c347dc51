// Two linked drop-down lists of accounts, one showing number and name, one name and number, both
// with typing allowed. Choosing in one sets the other; typed text counts as a choice once the
// field is left with Enter or Tab (the first account whose number or shown text matches).
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

class QComboBox;

namespace engine {
class Database;
}

namespace dues {

class AccountPick : public QObject {
    Q_OBJECT
public:
    AccountPick(QComboBox* byNumber, QComboBox* byName, QObject* parent = nullptr);

    // Fills both lists with the accounts of kind `kontoart` ordered by number; no account chosen.
    void fill(engine::Database& db, const QString& kontoart);
    // The chosen account's number (0: none).
    int64_t chosen() const { return chosen_; }
    // Chooses the account with this number (none when it is not listed); emits nothing.
    void choose(int64_t kontonr);
    void setEnabled(bool on);

signals:
    // The user chose an account (also by typing).
    void picked(int64_t kontonr);

private:
    void chooseRow(int row, bool byUser);
    void typed(QComboBox* box);
    QComboBox* byNumber_;
    QComboBox* byName_;
    int64_t chosen_ = 0;
    bool busy_ = false;
};

} // namespace dues
