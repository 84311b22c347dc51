// The filter text of the list wizard, the label wizard and the member export: the condition a
// user builds from a field, a comparison and a value ("mitgl.fname == 'Müller' AND MONTH(geboren)
// == 5"), stored with list definitions and read back. The writer makes one condition the way the
// filter builder adds it; the parser reads a whole text into an engine::Filter over the pool's
// fixed expressions with every value bound, and refuses anything outside the grammar.
#pragma once

#include "engine/EngineError.h"
#include "engine/Filter.h"
#include "forms/pool_expressions.h"

#include <QString>
#include <utility>
#include <vector>

namespace forms {

// The text that stands for "no condition".
inline const QString kFilterAll = QStringLiteral("Alle");

// One row of the field catalogue as the builder holds it.
struct FilterField {
    QString feld_lang;
    QString feld_kurz;
    QString kurzbez;
    QString sub_tbl;
    QString feld_typ;
};

// The comparisons in list order: the name shown and the operator written.
const std::vector<std::pair<QString, QString>>& filterComparisons();

enum class WriteOutcome {
    Written,   // `text` holds the condition
    Nothing,   // the value gives no condition (a yes/no word not accepted, "kein Telefon" with "<")
    Incomplete // the value cannot be compared (a date that is no date): nothing is added
};

struct WrittenCondition {
    WriteOutcome outcome = WriteOutcome::Nothing;
    QString text;
};

// One condition from the chosen field, operator ("==", "<", …, "like") and value.
WrittenCondition writeCondition(const FilterField& field, const QString& op, const QString& value);

// The label wizard's comparisons: those of the list wizard without "nicht gleich".
const std::vector<std::pair<QString, QString>>& labelFilterComparisons();

// One condition as the label wizard writes it: text, dates and money as writeCondition does; every
// other type, yes/no included, takes the value as typed or chosen.
WrittenCondition writeLabelCondition(const FilterField& field, const QString& op, const QString& value);

// One condition as the member export writes it: text, dates and money as writeCondition does; the
// age, month and day of birth as their expressions; every other field (the years-since-entry
// fields and "STATUS" by their own names) with the value as typed. The contact kind "kein
// Telefon" ("999") gives "IS NULL" with "==" and "<=", "NOT IS NULL" with ">=", nothing otherwise.
WrittenCondition writeExportCondition(const FilterField& field, const QString& op, const QString& value);

// A filter as the builder adds it, piece by piece: each condition with the field, the operator
// and the value as typed, and the joiners between them, in the order written. The query is built
// from these pieces, never from the text shown.
struct FilterPiece {
    enum class Kind { Condition, And, Or };
    Kind kind = Kind::Condition;
    FilterField field; // a condition's catalogue row
    QString op;        // "==", "<", "<=", ">", ">=", "like"
    QString value;     // trimmed, as typed or chosen
};

// The pieces as one bound filter over the pool's expressions: AND binds closer than OR, every
// value is converted to its field's type and bound. No pieces is the empty filter (every row).
// Refused: pieces that start or end with a joiner or hold two of a kind in a row, a field the pool
// does not know, a value that is not of its field's type.
engine::Result<engine::Filter> piecesFilter(const std::vector<FilterPiece>& pieces,
                                            const PoolExpressions& pool, int currentYear);

// True when the text, surrounding blanks removed, ends in a connector still waiting for a condition.
bool filterTextIsOpen(const QString& text);

// Reads a filter text for `pool`. "Alle" (exactly; trailing blanks aside) gives the empty filter.
// `currentYear` is the year the age and membership-year differences count from.
engine::Result<engine::Filter> parseFilterText(const QString& text, const PoolExpressions& pool,
                                               int currentYear);

} // namespace forms
