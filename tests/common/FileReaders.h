// Readers of the files the program writes, through python3's own modules (csv, xlrd,
// html.parser), so that a test reads a file as another program would and not through the code
// that wrote it. Each runs python3 with an argument list (never a shell line); a failure fails
// the running test and gives no lines.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace vtest {

// The standard output of a python3 script run with `arguments`, one line a row.
QStringList pythonLines(const char* script, const QStringList& arguments);

// The records of a CSV file read by python3's csv module (Windows-1252, `delimiter`), fields
// joined by "|".
QStringList csvRows(const QString& file, QChar delimiter = QLatin1Char(';'));

// The rows of every sheet of an Excel 5.0 workbook read by xlrd, cells joined by "|", each
// sheet's rows after a line "# <sheet name>". Numbers without a fraction are written as integers.
QStringList xlsRows(const QString& file);
// The same with each cell's kind before its value: "text:Maier", "number:0", "date:…", "empty:".
QStringList xlsTypedRows(const QString& file);

// The rows of the tables of an HTML file read by html.parser (Windows-1252, character
// references resolved): header and data cells of each row joined by "|".
QStringList htmlRows(const QString& file);

} // namespace vtest
