// The mail merge's template: the placeholders "<<" + name + ">>" of a letter's RTF bound to the
// member fields they stand for, and the letter filled with one member's values.
//
// Names compare without regard to case. "<<Absender>>" is the letter's sender line; "<<Geboren>>"
// and "<<Eingetreten>>" (also "<<eintritt>>") are dates in the short German form; "<<Beitrag>>"
// and "<<Betrag1>>" to "<<Betrag5>>" amounts in the picture 99,999.99; the others the member's
// text fields, trimmed. A field without a value gives an empty text. The values go into the RTF
// escaped, so braces, backslashes and umlauts of member data print as they are.
#pragma once

#include "engine/Database.h"

#include <QByteArray>
#include <QString>

#include <variant>
#include <vector>

namespace lists {

struct MergeTemplate {
    struct Piece {
        QByteArray literal; // RTF source between placeholders
        int column = -1;    // -1: literal only; else the member row's column of the placeholder
    };
    std::vector<Piece> pieces;
};

// The template of the letter; the text between "<<" and ">>" that is no placeholder name when
// there is one.
std::variant<MergeTemplate, QString> bindTemplate(const QByteArray& rtf);

// The marked members (only marks stored in the table count) with the sender line as the column
// `absender`, ordered by the sort keys (FNAME, VNAME, ORT, PLZ, ZUSATZ1, STRAßE joined by ", ").
// The columns are the ones fill() expects.
engine::Result<std::vector<engine::Row>> mergeRows(const engine::Database& db, const QString& sortString,
                                                   const QString& absender);

// The letter for one member row of mergeRows.
QByteArray fill(const MergeTemplate& letter, const engine::Row& member);

} // namespace lists
