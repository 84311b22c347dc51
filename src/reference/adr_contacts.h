// The parts of an address-book entry that every form showing one shares: the club choice of
// "Zum Verein" and the contact grid on `mitgltel` with its "Neu" and "Löschen".
#pragma once

#include "engine/DataSession.h"
#include "reference/ref_grid.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace reference {

// The clubs of the directory whose number lies strictly between "1100" and "6000" compared as
// text, in stored order: both parts of the short name trimmed and joined by a blank ("..." for a
// missing part), and the club number in a second, narrow column.
Choices clubChoices(engine::Database& db);
// The same clubs in club-number order.
Choices clubChoicesByNumber(engine::Database& db);

// The contact rows of one owner, edited in place; kinds from `telbez`. The owner field is
// `adr_id` for an address-book entry or `venr` for a club; a new row carries only that owner.
// Row-buffered contacts are written when the grid moves to another row.
class AdrContacts : public QWidget {
    Q_OBJECT
public:
    // `session` holds `mitgltel` (row buffered); `entryId` answers the current entry's number;
    // `askEntry` is the changed-data question for the entry before a contact is added (false: no
    // contact is added).
    AdrContacts(engine::DataSession& session, std::function<engine::Value()> entryId,
                std::function<bool()> askEntry, QWidget* parent = nullptr,
                const QString& ownerField = QStringLiteral("adr_id"));

    // Runs after a contact row was deleted and written (the form redraws itself).
    std::function<void()> afterDelete;

    RefGrid* grid() const { return grid_; }
    QPushButton* newButton() const { return new_; }
    QPushButton* deleteButton() const { return delete_; }

    // Shows the rows of the current entry.
    void follow();
    void addContact();
    void deleteContact();

private:
    engine::DataSession& session_;
    std::function<engine::Value()> entryId_;
    std::function<bool()> askEntry_;
    QString owner_;
    engine::Value shownId_;
    RefGrid* grid_ = nullptr;
    RefGridModel* model_ = nullptr;
    QPushButton* new_ = nullptr;
    QPushButton* delete_ = nullptr;
};

// Marks the entry's contact rows and the entry deleted and writes both in one transaction. When
// the write fails, neither is deleted (both as before, what was typed into the entry kept) and
// the user is told; false then.
bool deleteEntryWithContacts(engine::Cursor& entries, engine::Cursor& contacts, const QString& formName);

} // namespace reference
