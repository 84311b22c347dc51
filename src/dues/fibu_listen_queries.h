// The ten evaluations of the booking year: which rows each list takes, in which order, and the
// cursor handed to its report. Row lists join each entry to the first account of its number in
// table order, so an entry appears once even where old data holds two accounts of one number, and
// an entry whose number names no account stays out. The month lists always have twelve rows.
// Every sum is an exact sum of the stored money values.
#pragma once

#include "engine/Cursor.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace engine {
class DataSession;
}

namespace dues {

struct ListType {
    int number;       // 1 to 10, in the order the form offers them
    QString name;     // "Finanzen", ...; also the report title
    QString kontoart; // kind of the accounts to choose from; empty: no account choice
    QString report;   // layout
    QString alias;    // cursor handed to the layout
};

// The ten list types in their order.
const std::vector<ListType>& listTypes();
// The type of that number, nullptr when there is none.
const ListType* listType(int number);

// "Januar" to "Dezember".
const QStringList& monthNames();

// What the user chose for a list.
struct ListChoice {
    int type = 0;
    int buchjahr = 0;
    int64_t konto = 0;      // 0: all accounts
    bool byBelegnr = false; // voucher number before date (types 1, 2 and 4)
};

// The report title: the type's name, for the month lists followed by " - " and the year.
QString listTitle(const ListChoice& choice);

// Builds the list's cursor in `session` under the type's alias (replacing one left from before)
// and puts it on its first row.
engine::Result<engine::Cursor*> openListCursor(engine::DataSession& session, const ListChoice& choice);

// Whether the type lists rows (and so may come out empty), as opposed to the month lists.
bool isRowList(int type);

} // namespace dues
