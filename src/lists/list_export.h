// A list result written as a file: comma-separated text with a header line (the report layer's
// writer: Windows-1252, CR LF, texts quoted) or an Excel 5.0 workbook with a header row (texts as
// labels, numbers and money as numbers, dates as text TT.MM.JJJJ, logical values Ja/Nein as in
// the text file). Both replace the target only when everything is written.
#pragma once

#include "engine/Cursor.h"
#include "report/Status.h"

#include <QStringList>

namespace lists {

enum class ExportKind { Csv, Xls };

report::Status exportRows(const engine::Cursor& rows, const QStringList& columns, ExportKind kind,
                          const QString& path);

} // namespace lists
