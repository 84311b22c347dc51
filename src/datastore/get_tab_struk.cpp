// The structure listing: field number, type letter, width, decimals and name of every field.
#include "datastore/get_tab_struk.h"

#include "platform/PathLookup.h"
#include "platform/codepage.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <utility>
#include <vector>

namespace datastore {

namespace {

using engine::FieldType;

// Type letter, width and decimals of a field as the original store reported them.
struct Shape {
    // One letter per field type, which goes unchanged into the Typ column.
    QChar type;
    int width;
    // Zero except for Numeric, which takes it from the definition, and Currency, which has a fixed
    // 4.
    int decimals;
};

// Only Char and Numeric take their width from the definition. The other types get fixed sizes
// whatever the definition says, so a Date is listed as D;8;0.
Shape shapeOf(const engine::FieldDef& f) {
    switch (f.type) {
    case FieldType::Char:
        return {'C', f.width, 0};
    case FieldType::Integer:
        return {'I', 4, 0};
    case FieldType::Numeric:
        return {'N', f.width, f.decimals};
    case FieldType::Currency:
        return {'Y', 8, 4};
    case FieldType::Date:
        return {'D', 8, 0};
    case FieldType::DateTime:
        return {'T', 8, 0};
    case FieldType::Logical:
        return {'L', 1, 0};
    case FieldType::Memo:
        return {'M', 4, 0};
    }
    // Reached only by a type value without a case above; it is listed like a character field.
    return {'C', f.width, 0};
}

// Upper case letter by letter, so that ß stays one ß ("STRAßE", not "STRASSE").
QString upperKeepingSharpS(const QString& name) {
    QString out = name;
    for (QChar& ch : out)
        ch = ch.toUpper();
    return out;
}

} // namespace

// Each name serves twice: as the table looked up in the schema and as the stem of its file, so
// "abt" ends up in abt.csv. A name the schema lacks makes the whole run fail.
const QStringList& tab_struk_tables() {
    static const QStringList tables = {
        "abt",     "adr",      "ak",       "akhg",    "as",      "a_satz",  "beitrag", "blz",     "buchung",
        "c_satz",  "dz",       "eh",       "feinst",  "fkt",     "konfig",  "grp",     "konten",  "la",
        "li",      "lidz",     "lvve",     "mitgl",   "mitglak", "mitglbu", "mitgldz", "mitgleh", "mitglfkt",
        "mitglli", "mitglll",  "mitgltel", "mitglve", "mitglwk", "mldg",    "order",   "org",     "plz",
        "sk",      "sb",       "status",   "steuer",  "telbez",  "ueb",     "vb",      "ve",      "wa",
        "wbk",     "wbkeintr", "wkausw",   "wkmeldg", "wkort"};
    return tables;
}

// The header line comes first, even for a table without fields. Index and Beschreibung stay empty,
// so a first field "betrag", Numeric with width 8 and 2 decimals, gives "1;N;8;2;;BETRAG;".
QByteArray tab_struk_records(const engine::TableDef& table) {
    QString text = QStringLiteral("FeldNr;Typ;Lang;NK;Index;Name;Beschreibung\r\n");
    int number = 0;
    for (const engine::FieldDef& f : table.fields) {
        const Shape s = shapeOf(f);
        text += QStringLiteral("%1;%2;%3;%4;;%5;\r\n")
                    .arg(++number)
                    .arg(s.type)
                    .arg(s.width)
                    .arg(s.decimals)
                    .arg(upperKeepingSharpS(f.name));
    }
    return platform::codepage::toWindows1252(text);
}

// Returns the first error to the caller without showing it. The tabledef folder must already exist
// under the base folder, as it is not created here.
engine::Status get_tab_struk(const engine::Database& db, const QString& baseFolder, const QString& schema) {
    const auto folder = platform::paths::findEntry(baseFolder, QStringLiteral("tabledef"),
                                                   platform::paths::EntryKind::Folder);
    if (!folder)
        return engine::EngineError{
            engine::ErrFileNotFound,
            QStringLiteral("Das Verzeichnis \"%1\" existiert nicht.")
                .arg(QDir::toNativeSeparators(QDir(baseFolder).filePath(QStringLiteral("tabledef")))),
            baseFolder};

    // Everything is gathered first, so that a missing table leaves every file as it was.
    std::vector<std::pair<QString, QByteArray>> listings;
    for (const QString& name : tab_struk_tables()) {
        auto def = db.tableDef(schema, name);
        if (!def)
            return def.error();
        listings.emplace_back(QDir(*folder).filePath(name + QStringLiteral(".csv")), tab_struk_records(*def));
    }

    // The files are replaced one by one. When one fails, those before it keep their added listing,
    // and the next run appends to them again.
    for (const auto& [path, records] : listings) {
        QByteArray content;
        // A missing file leaves the content empty, so the listing starts it. The old bytes are
        // never decoded, and the reader closes at the end of this block, before the file is
        // replaced.
        if (QFile existing(path); existing.exists()) {
            if (!existing.open(QIODevice::ReadOnly))
                return engine::EngineError{engine::ErrFileInUse,
                                           QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.")
                                               .arg(QDir::toNativeSeparators(path)),
                                           existing.errorString()};
            content = existing.readAll();
        }
        content += records; // every run adds its listing behind what is there
        // QSaveFile writes a new file beside the old one instead of appending, which is why the
        // old content was read in full.
        QSaveFile out(path);
        // The commit comes last and only after a complete write; until then the old file stays
        // untouched.
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
            return engine::EngineError{engine::ErrWrite,
                                       QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.")
                                           .arg(QDir::toNativeSeparators(path)),
                                       out.errorString()};
    }

    ui::messageBox(QStringLiteral("Erledigt"), QStringLiteral("Hinweis"));
    return engine::Status::success();
}

} // namespace datastore
