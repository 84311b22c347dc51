// The member editor's bar: moves through the members, adds, saves, discards and deletes, sorts,
// filters, searches and marks, and opens the member's offices, notes, account and firearm cards.
// While a new member is being added only saving, discarding, the account, the cards and closing
// stay enabled.
#pragma once

#include "engine/Cursor.h"
#include "forms/buttonbar.h"

namespace members {

class mv_edit_mitgl;

class nav_mitgl : public forms::ButtonBar {
    Q_OBJECT
public:
    explicit nav_mitgl(mv_edit_mitgl& form);

    // The buttons adding disables, in the bar's order.
    static const QStringList& addingDisables();

    bool runDefault(const QString& name) override;
    // Starts a new member as "Neuen Datensatz anfügen" does, for input typed while no member is
    // shown; the page and the focus stay where the user types.
    bool addForInput() { return add(true); }
    // Ends the adding state: StatusAddNew false, every button that adding disabled enabled.
    void enabledctrl();
    // Marks (or unmarks) every member the filter shows; the number of members.
    int markieren(bool mark);
    // The same on a cursor of the member table, written at once: the number of rows, or the error.
    static engine::Result<int64_t> markiereAlle(engine::Cursor& c, bool mark);

private:
    bool move(const QString& name);
    bool add(bool forInput = false);
    bool undo();
    bool mark(bool on);
    bool openKonto();

    mv_edit_mitgl& form_;
};

} // namespace members
