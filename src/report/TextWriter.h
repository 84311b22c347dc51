// Text output of a data source: the semicolon-separated file without a header line and the
// comma-separated control file for a mail merge with a line of field names.
//
// Quoting: text values are always enclosed in double quotes; any other value is quoted when
// it holds the separator, a quote or a line break; quotes inside are doubled. Lines end in
// CR LF. Values: dates dd.MM.yyyy, numbers with a decimal comma, logical values Ja/Nein.
#pragma once

#include "report/DataSource.h"
#include "report/Status.h"

#include <QStringList>

namespace report {

enum class TextFileKind {
    Delimited, // fields separated by ";", no header line
    MailMerge, // fields separated by ",", first line the field names
};

enum class TextEncoding { Windows1252, Utf8 };

// One value in its file form.
QString textFileValue(const QVariant& value, QChar separator);
// One line (without line end) of values.
QString textFileLine(const QVariantList& values, QChar separator);

// Writes the named fields of every row to path, replacing the file only when all is written.
// An unknown field: "Feld <name> ist nicht vorhanden." and nothing is written.
Status writeTextFile(const DataSource& data, const QStringList& fields, TextFileKind kind,
                     const QString& path, TextEncoding encoding = TextEncoding::Windows1252);

} // namespace report
