#include "forms/cursotohtml.h"

#include "engine/DataSession.h"
#include "forms/report_files.h"
#include "platform/codepage.h"
#include "report/Format.h"
#include "ui/Dialogs.h"

#include <QFile>

namespace forms {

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

QString Cursotohtml::createhtml(engine::DataSession& session, const QString& alias) const {
    if (!session.select(alias))
        return {};
    engine::Cursor& cursor = *session.selected();
    const auto& fields = cursor.layout().fields;

    QString html = QStringLiteral("<TABLE  border='1' cellspacing='0' width='100%'>");
    html += QStringLiteral("<TR>");
    for (const engine::FieldDef& f : fields)
        html += QStringLiteral("<TH>") + escape(headerText(f.name)) + QStringLiteral("</TH>");
    html += QStringLiteral("</TR>");

    (void)cursor.goTop();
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

bool Cursotohtml::createhtmlfile(const QString& page) const {
    const auto chosen = ui::Dialogs::instance().saveFile(QStringLiteral("Speichern unter"),
                                                         absoluteUserPath(QStringLiteral("HTML-DOK.HTML")),
                                                         QStringLiteral("HTML (*.HTML)"));
    if (!chosen || chosen->trimmed().isEmpty())
        return false;
    QFile file(absoluteUserPath(*chosen));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 written = file.write(platform::codepage::toWindows1252(page + QStringLiteral("\r\n")));
    file.close();
    return written > 0;
}

} // namespace forms
