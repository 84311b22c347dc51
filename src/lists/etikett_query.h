// The rows of a label run: the addresses of the chosen pool (`cTmpEtikett`), the sender line of
// the club, and the label rows in printing order (`cNowEtikett`) with the blank labels that put
// the first address at the chosen start label.
#pragma once

#include "engine/DataSession.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace lists {

// The fields of the club row the sender line is made of.
struct SenderFields {
    QString absender, vname, fname, strasse, land, plz, ort;
};

// The sender line: `absender` when set; otherwise names, street, country, postcode and town.
// nullopt when address fields stand without a name before them (the caller tells the user and
// keeps the old text).
std::optional<QString> senderLine(const SenderFields& club);

// The club row of `ve` (its first stored row) as sender fields; empty fields without one.
SenderFields clubSender(const engine::Database& db);

// Blank labels before the first address: "Vertikal" fills down each column first.
int blankLabels(bool horizontal, int rowsPerSheet, int columns, int startRow, int startColumn);

// The sort fields of a pool: caption and column.
struct LabelSortField {
    QString caption;
    QString key;
};
std::vector<LabelSortField> labelSortFields(const QString& pool);

// The address query of `table` (the main table of the chosen filter field): the filter text
// ("Alle" for none) read with every value bound, ordered by `sortKeys` (columns of
// labelSortFields) in German collation. Refuses a table or sort key it does not know.
engine::Result<engine::Query> labelAddressQuery(const QString& table, const QString& filterText,
                                                const QStringList& sortKeys, bool descending, int year);

// Creates `cNowEtikett` anew in the session: `blanks` empty labels, then one label per row of
// `addresses` with the trimmed sender text.
engine::Result<engine::Cursor*> fillNowEtikett(engine::DataSession& session, engine::Cursor& addresses,
                                               int blanks, const QString& sender);

} // namespace lists
