/*
 * Turns rows into an HTML table, wraps it in a page and writes the page as Windows-1252 bytes.
 * Both createhtml variants share the header row and escape every cell; createhtmlbody takes the
 * finished table, and declareWindows1252 can add the charset to the page. Both createhtmlfile
 * variants encode through fileBytes, so the same page gives the same bytes whichever way the
 * target was chosen.
 */
#include "forms/cursotohtml.h"

#include "engine/DataSession.h"
#include "forms/report_files.h"
#include "platform/codepage.h"
#include "report/DataSource.h"
#include "report/Format.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <QSaveFile>

namespace forms {

// Makes a caption of a field name: "VOR_NAME" becomes "Vor Name". Only a space, and so an
// underscore, starts a new word; a letter after a digit or hyphen is made small.
QString Cursotohtml::headerText(const QString& fieldName) {
    QString out = fieldName;
    out.replace(u'_', u' ');
    bool wordStart = true;
    for (QChar& c : out) {
        if (c == u' ') {
            wordStart = true;
            continue;
        }
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return out;
}

QString Cursotohtml::escape(const QString& text) {
    QString out;
    out.reserve(text.size());
    // One pass over the input, so the ampersand of an entity just written is not escaped again.
    // Single quotes stay as they are.
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace {

QString tableHead(const QStringList& names) {
    QString html = QStringLiteral("<TABLE  border='1' cellspacing='0' width='100%'>");
    html += QStringLiteral("<TR>");
    for (const QString& name : names)
        html += QStringLiteral("<TH>") + Cursotohtml::escape(Cursotohtml::headerText(name)) +
                QStringLiteral("</TH>");
    html += QStringLiteral("</TR>");
    return html;
}

} // namespace

QString Cursotohtml::createhtml(const report::DataSource& rows) const {
    const QStringList names = rows.columnNames();
    QString html = tableHead(names);
    // The column names fix the width of every row; without rows the table still has its header.
    const int columns = int(names.size());
    for (int r = 0; r < rows.rowCount(); ++r) {
        html += QStringLiteral("<TR>");
        for (int c = 0; c < columns; ++c)
            html += QStringLiteral("<TD>") + escape(report::format::defaultText(rows.value(r, c))) +
                    QStringLiteral("</TD>");
        html += QStringLiteral("</TR>");
    }
    html += QStringLiteral("</TABLE>");
    return html;
}

QString Cursotohtml::createhtml(engine::DataSession& session, const QString& alias) const {
    // Selects the alias in the session and leaves it selected; an alias that cannot be selected
    // gives an empty string, not an empty table.
    if (!session.select(alias))
        return {};
    engine::Cursor& cursor = *session.selected();
    const auto& fields = cursor.layout().fields;

    QStringList names;
    for (const engine::FieldDef& f : fields)
        names << f.name;
    QString html = tableHead(names);

    (void)cursor.goTop();
    // Walks the session's own cursor, so its pointer is moved and not put back. A caller that
    // needs the current row must remember it.
    while (!cursor.eof()) {
        html += QStringLiteral("<TR>");
        for (int i = 0; i < int(fields.size()); ++i)
            html += QStringLiteral("<TD>") +
                    escape(report::format::defaultText(cursor.value(i).toVariant())) +
                    QStringLiteral("</TD>");
        html += QStringLiteral("</TR>");
        if (!cursor.skip())
            break; // a refused move (a row that cannot be committed) ends the table here
    }
    html += QStringLiteral("</TABLE>");
    return html;
}

// The table goes in unescaped, so it must be finished HTML as createhtml returns it.
QString Cursotohtml::createhtmlbody(const QString& table) const {
    return QStringLiteral(
               "<html><head>"
               "<style type=\"text/css\"><!-- table { font-family: Tahoma; font-size: normal; } --></style>"
               "<title>ZORV-Mitgliederverwaltung</title>"
               "<meta name=\"author\" content=\"ZORV\">"
               "<meta name=\"generator\" content=\"ZORV TableToHTML\">"
               "</head>"
               "<body text='#000000' bgcolor='#FFFFFF' link='#FF0000' alink='#FF0000' vlink='#FF0000'>") +
           table + QStringLiteral("</body></html>");
}

// Puts the charset first in the head, ahead of the title, so it is known before any text is read.
// In a page from createhtmlbody the head tag is found at 6 and the insert goes to 12, just behind
// its six characters. The search is case-sensitive; a page without the tag comes back unchanged.
// The file writers do not call this.
QString Cursotohtml::declareWindows1252(const QString& page) {
    QString out = page;
    const qsizetype head = out.indexOf(QLatin1String("<head>"));
    if (head >= 0)
        out.insert(
            head + 6,
            QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"));
    return out;
}

bool Cursotohtml::createhtmlfile(const QString& page) const {
    const auto chosen = ui::Dialogs::instance().saveFile(QStringLiteral("Speichern unter"),
                                                         absoluteUserPath(QStringLiteral("HTML-DOK.HTML")),
                                                         QStringLiteral("HTML (*.HTML)"));
    // A cancelled dialog and a blank name both answer false, before any file is touched.
    if (!chosen || chosen->trimmed().isEmpty())
        return false;
    QFile file(absoluteUserPath(*chosen));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 written = file.write(fileBytes(page));
    file.close();
    return written > 0;
}

bool Cursotohtml::createhtmlfile(const QString& page, const QString& path) const {
    // QSaveFile writes to a temporary file and replaces the target only in commit(); leaving
    // earlier drops the temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = fileBytes(page);
    if (file.write(bytes) != bytes.size())
        return false; // the target stays as it was
    return file.commit();
}

QByteArray Cursotohtml::fileBytes(const QString& page) {
    const QString text = page + QStringLiteral("\r\n");
    // The usual case is one conversion of the whole text. Only when a character has no place in
    // Windows-1252 is the text encoded again, character by character.
    bool whole = true;
    QByteArray out = platform::codepage::toWindows1252(text, &whole);
    if (whole)
        return out;
    out.clear();
    out.reserve(text.size() + 64);
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one character, so it yields one reference for its code
        // point: U+1F600 becomes number 128512. Handled singly, its halves would give two numbers
        // that stand for no character.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView c = QStringView(text).mid(i, n);
        if (platform::codepage::isRepresentable(c))
            out += platform::codepage::toWindows1252(c);
        else
            out += "&#" + QByteArray::number(c.toUcs4().value(0)) + ';';
        i += n;
    }
    return out;
}

} // namespace forms
