// Writing the member export's result (`m_export`): the checks and questions before the file is
// touched, then the Excel 5.0 workbook, the HTML document or the delimited text file, each written
// under a temporary name that replaces the target only once it is whole.
#pragma once

#include "exchange/mitgl_export.h"

#include <QString>

namespace exchange {

// The hidden settings of the delimited text file.
struct TextFileOptions {
    QString separator = QStringLiteral(";");
    QString qualifier = QStringLiteral(" ");
};

// The workbook: a header row of the column names, then the rows (texts as labels, numbers as
// numbers, dates as TT.MM.JJJJ, empty values as empty cells); more rows than a sheet holds go on
// in further sheets, each with its header row. `error` gets the reason of a failure.
bool writeExportXls(const ExportResult& rows, const QString& path, QString* error);

// The HTML page of the rows (the program's HTML table writer).
QString exportHtml(const ExportResult& rows);

// The delimited text file: one line per row, CR LF, Windows-1252; text values in the qualifier.
bool writeExportText(const ExportResult& rows, const QString& path, const TextFileOptions& options,
                     QString* error);

// Writes `rows` to `path` in `format` ("XLS", "HTML", "CSV", "TXT"; anything else writes nothing)
// with the messages of the run: an empty path, no rows, the overwrite question, the message
// after the file is written, and the standard error box for a workbook that cannot be written.
// The missing folder of the path is created. True when a file was written.
bool m_export(const ExportResult& rows, const QString& format, const QString& path,
              const TextFileOptions& options = {});

} // namespace exchange
