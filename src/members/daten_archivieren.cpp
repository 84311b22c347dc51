/*
 * Writes one member's rows from eight tables as XML files into a newly made folder.
 * _main_archiviren reads name and birth date, lets _createarchivverzeichnis make the folder and
 * then calls _archivieren once per table; the first failure removes the folder and ends the run.
 * Each value passes through xmlValue, xmlText and writeText on its way to the file. Call fromApp
 * or set the folder fields first, because the archive folder is derived from them.
 */
#include "members/daten_archivieren.h"

#include "app/app.h"
#include "forms/filefolder.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

namespace members {

using engine::FieldType;
using engine::Value;

namespace {

// Handing out the static by reference lets setOpener replace the one opener that all instances
// share. It starts empty, and an empty std::function tests false.
daten_archivieren::Opener& opener() {
    static daten_archivieren::Opener o;
    return o;
}

bool openForWrite(QFile& f) {
    if (opener())
        return opener()(f);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

// The types fit the text of xmlValue: true and false are valid for xs:boolean, a number with a
// decimal point for xs:decimal.
QString xsType(FieldType t) {
    switch (t) {
    case FieldType::Integer:
        return QStringLiteral("xs:int");
    case FieldType::Numeric:
    case FieldType::Currency:
        return QStringLiteral("xs:decimal");
    case FieldType::Date:
        return QStringLiteral("xs:date");
    case FieldType::DateTime:
        return QStringLiteral("xs:dateTime");
    case FieldType::Logical:
        return QStringLiteral("xs:boolean");
    default:
        return QStringLiteral("xs:string");
    }
}

QString xmlValue(const engine::FieldDef& f, const Value& v) {
    if (v.isNull())
        return {};
    switch (f.type) {
    case FieldType::Logical:
        return v.toInt() != 0 ? QStringLiteral("true") : QStringLiteral("false");
    case FieldType::Currency: {
        // A Currency is an integer in ten-thousandths: 123456 gives 12 and 3456, written 12.3456.
        // The fraction is padded to four digits, so 10050 becomes 1.0050 and not 1.50.
        const int64_t raw = v.toInt();
        const int64_t whole = raw / 10000, frac = (raw < 0 ? -raw : raw) % 10000;
        // A whole part of 0 carries no sign: raw -5000 gives 0 and 5000, so the minus is added by
        // hand for -0.5000. For -123456 the whole part -12 brings its own.
        return (raw < 0 && whole == 0 ? QStringLiteral("-") : QString()) + QString::number(whole) + u'.' +
               QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
    }
    default:
        return v.toText();
    }
}

// A character that an XML 1.0 document cannot hold, not even as a character reference.
bool outsideXml(char32_t c) {
    return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF;
}

// Writes text with its carriage returns as character references: a reader keeps those, where it
// turns a carriage return written as it is into a line feed.
void writeText(QXmlStreamWriter& xml, const QString& text) {
    // There is one part more than there are carriage returns, so a reference goes before each part
    // but the first. A carriage return with a line feed becomes the reference and then a plain
    // line feed.
    const QStringList parts = text.split(u'\r');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        if (!parts[i].isEmpty())
            xml.writeCharacters(parts[i]);
    }
}

} // namespace

QString daten_archivieren::xmlText(const QString& value, bool* escaped) {
    bool needed = false;
    for (char32_t c : value.toUcs4())
        needed = needed || outsideXml(c);
    if (escaped)
        *escaped = needed;
    // Backslashes stay single here, so a reader may undo the doubling only where the escaped flag
    // was set.
    if (!needed)
        return value;
    QString out;
    for (char32_t c : value.toUcs4()) {
        // Doubling keeps a backslash from the data apart from one that starts an escape. The
        // toUpper below applies to the digits alone, so the u stays lower case.
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (outsideXml(c))
            out +=
                QStringLiteral("\\u") + QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

daten_archivieren::daten_archivieren(engine::Database& db) : db_(db) {}

void daten_archivieren::setOpener(Opener o) {
    opener() = std::move(o);
}

void daten_archivieren::fromApp() {
    if (!app::hasOApp())
        return;
    const app::App& a = app::oApp();
    larchivflag = a.larchivflag;
    carchivverz = a.carchivfolder.trimmed();
    datenordner = a.aktdb.isEmpty() ? QString() : QFileInfo(a.aktdb).absolutePath();
}

QString daten_archivieren::rawFolderName(const QString& fname, const QString& vname,
                                         const engine::Date& geboren) {
    const QDate d = geboren.hasValue() ? geboren.qdate() : QDate();
    // A missing or invalid date gives 0 for all three numbers, so the name keeps its five parts,
    // as in A_B_0_0_0.
    auto n = [&](int part) { return QString::number(d.isValid() ? part : 0); };
    return fname.trimmed() + u'_' + vname.trimmed() + u'_' + n(d.day()) + u'_' + n(d.month()) + u'_' +
           n(d.year());
}

QString daten_archivieren::folderName(const QString& fname, const QString& vname,
                                      const engine::Date& geboren) {
    QString out;
    // Umlauts, hyphens and spaces fall out, so different members can get the same name: Müller and
    // Mller both give Mller. The numbering in _createarchivverzeichnis then keeps their folders
    // apart.
    for (QChar c : rawFolderName(fname, vname, geboren))
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')
            out += c;
    return out;
}

QString daten_archivieren::_createarchivverzeichnis(const QString& fname, const QString& vname,
                                                    const engine::Date& geboren) {
    // The fallback is stored in the field, so later calls on this object use the same root.
    if (carchivverz.trimmed().isEmpty())
        carchivverz = QDir(datenordner).filePath(QStringLiteral("Archiv"));
    const QString root = carchivverz;
    const QString base = folderName(fname, vname, geboren);
    QString name = base;
    // The bare name counts as the first, so numbering starts at 2: with base and base_2 present
    // the loop ends at base_3. A plain file of that name also counts as taken.
    for (int n = 2; QFileInfo::exists(QDir(root).filePath(name)); ++n)
        name = base + u'_' + QString::number(n);
    if (forms::Filefolder().createfolder(root, name))
        return QDir(root).filePath(name);
    ui::messageBox(QStringLiteral("Fehler beim Anlegen des Ordners\n\n") +
                       rawFolderName(fname, vname, geboren) + QStringLiteral("\n\nim Verzeichnis\n\n") +
                       root + QStringLiteral("\n\naufgetreten."),
                   QStringLiteral("Archivieren"), ui::Icon::Information);
    return {};
}

int daten_archivieren::_archivieren(const QString& table, const QString& keyField, const Value& key,
                                    const QString& file) {
    auto def = db_.tableDef(engine::kAreaSchema, table);
    if (!def)
        return -1;
    QStringList columns;
    for (const engine::FieldDef& f : def->fields)
        columns << QStringLiteral("\"%1\"").arg(f.name);
    // Naming the columns in definition order is what lets row[i] be paired with def->fields[i]
    // below. The key is a bound parameter, while table and field names go into the SQL text
    // itself.
    auto rows = db_.query(QStringLiteral("SELECT %1 FROM area.\"%2\" WHERE \"%3\" = ? ORDER BY rowid")
                              .arg(columns.join(u','), table, keyField),
                          {key});
    if (!rows)
        return -1;
    // Returning before the file is opened means that a table without rows leaves no empty file.
    if (rows->empty())
        return 0;
    QFile out(file);
    if (!openForWrite(out))
        return -1;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("mitglied"));
    xml.writeStartElement(QStringLiteral("xs:schema"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("mitglied"));
    xml.writeAttribute(QStringLiteral("xmlns:xs"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    xml.writeStartElement(QStringLiteral("xs:element"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("mitglied"));
    xml.writeStartElement(QStringLiteral("xs:complexType"));
    xml.writeStartElement(QStringLiteral("xs:choice"));
    xml.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
    xml.writeStartElement(QStringLiteral("xs:element"));
    xml.writeAttribute(QStringLiteral("name"), table);
    xml.writeStartElement(QStringLiteral("xs:complexType"));
    xml.writeStartElement(QStringLiteral("xs:sequence"));
    for (const engine::FieldDef& f : def->fields) {
        xml.writeEmptyElement(QStringLiteral("xs:element"));
        xml.writeAttribute(QStringLiteral("name"), f.name);
        xml.writeAttribute(QStringLiteral("type"), xsType(f.type));
        xml.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
    }
    // After these six, xs:schema is still open and gets its own end; mitglied stays open to hold
    // the rows.
    for (int i = 0; i < 6; ++i) // sequence, complexType, element, choice, complexType, element
        xml.writeEndElement();
    xml.writeEndElement(); // xs:schema
    for (const engine::Row& row : *rows) {
        xml.writeStartElement(table);
        for (size_t i = 0; i < def->fields.size(); ++i) {
            bool escaped = false;
            const QString text = xmlText(xmlValue(def->fields[i], row[i]), &escaped);
            xml.writeStartElement(def->fields[i].name);
            // An attribute can be written only between the start of its element and the first
            // text, so xmlText has to run before writeText. A null value ends up as an empty
            // element.
            if (escaped)
                xml.writeAttribute(QStringLiteral("escaped"), QStringLiteral("true"));
            writeText(xml, text);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // Closing flushes buffered bytes, so a full disk may show up only here. The errors are
    // therefore tested afterwards.
    out.close();
    if (xml.hasError() || out.error() != QFileDevice::NoError)
        return -1;
    return int(rows->size());
}

bool daten_archivieren::_main_archiviren(int64_t mid, const QString& mkqnr) {
    auto member =
        db_.query(QStringLiteral("SELECT fname, vname, geboren FROM area.mitgl WHERE mid = ?"), {Value(mid)});
    if (!member || member->empty())
        return false;
    const engine::Row& m = member->front();
    const QString folder = _createarchivverzeichnis(m[0].toText(), m[1].toText(), m[2].toDate());
    if (folder.isEmpty())
        return false;
    // byNumber picks the key: true selects rows by the trimmed mkqnr, false by mid.
    struct Part {
        const char* table;
        bool byNumber;
    };
    static const Part parts[] = {{"mitgl", false},  {"mitglve", true}, {"mitgldz", true}, {"mitgleh", true},
                                 {"mitglli", true}, {"mitglwk", true}, {"mldg", false},   {"wa", false}};
    const QDir dir(folder);
    for (const Part& p : parts) {
        const QString table = QLatin1String(p.table);
        const QString file = dir.filePath((table == u"mitgl" ? table : QStringLiteral("cur") + table) +
                                          QStringLiteral(".xml"));
        const QString field = table == u"mitgl" ? QStringLiteral("mid")
                              : p.byNumber      ? QStringLiteral("mkqnr")
                                                : QStringLiteral("mid");
        const int written =
            _archivieren(table, field, p.byNumber ? Value(mkqnr.trimmed()) : Value(mid), file);
        // Zero rows is normal for the side tables but counts as a failure for mitgl, whose row was
        // read just before.
        if (written < 0 || (table == u"mitgl" && written == 0)) {
            // No half archive stays behind: the folder was made for this archive alone.
            (void)QDir(folder).removeRecursively();
            ui::showErrorBox(engine::EngineError{engine::ErrGeneric,
                                                 QStringLiteral("Datei konnte nicht geschrieben werden."),
                                                 file},
                             QStringLiteral("_archivieren"));
            return false;
        }
    }
    return true;
}

} // namespace members
