// HTML table output of a cursor (the forms' member Cursotohtml1): the rows of an open cursor as an
// HTML table, a whole page around such a table, and the page written to a file the user names.
//
// Cell and header texts are HTML-escaped (&, <, >, "), so values such as "Müller & Söhne" or
// "<1 Jahr" show as they are stored. Files are written in Windows-1252; a character that code page
// lacks is written as a numeric character reference.
#pragma once

#include <QString>

namespace engine {
class DataSession;
}
namespace report {
class DataSource;
}

namespace forms {

class Cursotohtml {
public:
    // The HTML table of all rows of the cursor `alias` of the session, in its current order and
    // under its filter. The cursor becomes the selected one and stands past its last row
    // afterwards. Empty text when no cursor of that name is open.
    QString createhtml(engine::DataSession& session, const QString& alias) const;

    // The same table of rows held elsewhere (a result computed in memory); an empty value is an
    // empty cell.
    QString createhtml(const report::DataSource& rows) const;

    // The whole HTML page around a table text.
    QString createhtmlbody(const QString& table) const;
    // The page with a meta element naming the code page its file is written in.
    static QString declareWindows1252(const QString& page);

    // Asks for a file name ("Speichern unter", proposed "HTML-DOK.HTML") and writes the page and a
    // line end into it in Windows-1252, replacing an existing file. False when the dialog was
    // cancelled or nothing could be written.
    bool createhtmlfile(const QString& page) const;
    // Writes the page and a line end into `path` without asking, replacing an existing file only
    // once everything is written. False when nothing could be written.
    bool createhtmlfile(const QString& page, const QString& path) const;

    // The page's text as the file holds it: Windows-1252, characters without a byte there as
    // "&#<code>;".
    static QByteArray fileBytes(const QString& page);

    // A field name as a column header: underscores as blanks, each word in proper case
    // ("aus_feld" → "Aus Feld").
    static QString headerText(const QString& fieldName);
    // &, <, > and " as HTML entities.
    static QString escape(const QString& text);
};

} // namespace forms
