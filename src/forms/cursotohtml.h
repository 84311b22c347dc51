// HTML table output of a cursor (the forms' member Cursotohtml1): the rows of an open cursor as an
// HTML table, a whole page around such a table, and the page written to a file the user names.
//
// Cell and header texts are HTML-escaped (&, <, >, "), so values such as "Müller & Söhne" or
// "<1 Jahr" show as they are stored.
#pragma once

#include <QString>

namespace engine {
class DataSession;
}

namespace forms {

class Cursotohtml {
public:
    // The HTML table of all rows of the cursor `alias` of the session, in its current order and
    // under its filter. The cursor becomes the selected one and stands past its last row
    // afterwards. Empty text when no cursor of that name is open.
    QString createhtml(engine::DataSession& session, const QString& alias) const;

    // The whole HTML page around a table text.
    QString createhtmlbody(const QString& table) const;

    // Asks for a file name ("Speichern unter", proposed "HTML-DOK.HTML") and writes the page and a
    // line end into it in Windows-1252, replacing an existing file. False when the dialog was
    // cancelled or nothing could be written.
    bool createhtmlfile(const QString& page) const;

    // A field name as a column header: underscores as blanks, each word in proper case
    // ("aus_feld" → "Aus Feld").
    static QString headerText(const QString& fieldName);
    // &, <, > and " as HTML entities.
    static QString escape(const QString& text);
};

} // namespace forms
