// The label layout of a run: a copy of the shipped base layout `OrgEtikett` fitted to one label
// sheet, its fill order and the chosen font, written as `TmpEtikett` into a folder of this
// process alone (so runs on several workstations of one installation never meet and a read-only
// program folder still prints).
//
// The address lines are placed within the label's own height: where the base layout's places do
// not fit, the lines move closer together, the sender line goes first, and then the address
// type gets smaller, down to 6 points; given the label rows, the type is also made small enough
// for the widest text of each line where that is possible. A label too low for the address
// lines even so is refused.
#pragma once

#include "lists/etikett.h"

#include <QString>
#include <optional>

namespace report {
class DataSource;
}

namespace lists {

// The chosen font: face, whole points, style 0 regular, 1 bold, 2 italic, 3 bold italic.
struct LabelFont {
    QString face;
    int size = 9;
    int style = 0;
};

enum class LabelLayoutResult {
    Done,
    BaseMissing, // "Original-Etikett nicht verfügbar."
    BadRecord,   // "Fehlerhafte Etiketten-Datei."
    WriteFailed, // the generated file could not be written
    TooSmall,    // the address lines do not fit the label's height
};

// The expression of the sender field, which keeps its own font and height.
inline const QString kSenderExpr = QStringLiteral("cNowEtikett.absender");

// The folder of this process's generated label layouts (created on first use).
QString tmpEtikettFolder();

// Reads `<reportsFolder>/OrgEtikett.json`, fits it and writes `<target>`; an older file there is
// removed first. `horizontal`: labels fill each row first. `labels`, when given, are the rows the
// layout will print (cNowEtikett).
LabelLayoutResult writeTmpEtikett(const QString& reportsFolder, const QString& target, const Etikett& sheet,
                                  bool horizontal, const std::optional<LabelFont>& font,
                                  const report::DataSource* labels = nullptr);

} // namespace lists
