// What the secretary does in the member editor, for the steps that enter, change, leave and delete
// members: the editor opened from the toolbar, its pages through its menu, its lists, its pickers.
#pragma once

#include "roads/road.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QListWidget;
class QTreeWidget;

namespace road {

// The club's members as the road enters them.
struct Member {
    const char* anrede;
    const char* vname;
    const char* fname;
    const char* strasse;
    char geschlecht;             // 'M' or 'W'
    const char* geboren;         // ddMMyyyy as typed
    const char* rate;            // "Erwachsene" or "Jugend"
    const char* konto;           // account for the direct debit; empty: pays in cash
    const char* payer = nullptr; // "Vorname Name" of the member who pays for him
};
const std::vector<Member>& clubMembers();

// The member editor through the main toolbar's "Mitglied" (nullptr and a failure when it does not
// open).
QWidget* openMemberEditor(Road& road);
// A page of the editor through the editor's menu "Daten" (e.g. {"Einzelansicht", "Mitgliedsbeitrag"}).
bool memberPage(Road& road, const QStringList& path);
// Chooses the entry of a list box by its text as a user does (the list shown, the entry clicked).
void choose(Road& road, QComboBox* box, const QString& text, bool leave = true);
// Clicks the row of a list whose first column reads `text` as a user clicks it (scrolled into
// view first); false (and a failure) when the list has no such row or the click did not make it
// the current one.
bool pick(Road& road, QTreeWidget* list, const QString& text);
bool pick(Road& road, QListWidget* list, const QString& text);
// The entries form of a competition (frm_Daten): the member `name` ("Name, Vorname") picked in its
// member list, his result typed, "Übernehmen" clicked.
void takeOver(Road& road, QWidget* entries, const QString& name, int result);
// Answers the next picker window `dialog` with the row whose visible columns start with
// `columns` (its "Übernehmen"), or closes it when there is none.
void pickNext(Road& road, const QString& dialog, const QStringList& columns);
// Goes to the member in the editor with the bar's search ("Datensatz suchen...") by his name.
bool findMember(Road& road, QWidget* editor, const QString& fname, const QString& vname);

} // namespace road
