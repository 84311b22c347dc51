/*
 * Reads and changes INI files while keeping the lines it does not understand. Each lookup loads
 * the file anew and parses it into lines, so nothing is cached and changes by other programs are
 * seen. A write loads the same line list, applies its entries to it, encodes the whole text and
 * puts it into a QSaveFile; the target changes only when the Staged object is committed. Names are
 * compared without case, and of several sections with the same name only the first is searched or
 * changed.
 */
#include "platform/IniFile.h"

#include "platform/PathLookup.h"
#include "platform/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace platform {
namespace {

// One line of the file as it was read, with what it means for lookups.
struct Line {
    // Other covers blank lines, comments and text without a usable '='. Such lines are skipped by
    // lookups but written back with their text unchanged.
    enum Kind { Other, Section, Key };
    // Writing uses only this text, lookups only the fields below, so a changed line has to be
    // built with parseLine() to keep them in step.
    QString text;
    Kind kind = Other;
    QString name;  // section or key name
    QString value; // key value, blanks and quotes removed
};

// How the file was stored, so that a write can keep it when it must.
enum class Encoding { Windows1252, Utf8, Utf8WithMark };

// exists is true only if the file could be opened, so a missing and an unreadable file look alike
// here; stage() tells them apart. The default encoding is the one a new file gets.
struct Content {
    bool exists = false;
    Encoding encoding = Encoding::Windows1252;
    QList<Line> lines;
};

// Removes one pair of equal quotes, single or double. A lone quote or a mismatched pair stays, and
// "" gives an empty value.
QString unquoted(const QString& value) {
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// Classifies a line by its first non-blank character and its first '='. The line Name = "a=b"
// gives the name Name and the value a=b, because later equals signs belong to the value.
Line parseLine(const QString& text) {
    Line line;
    line.text = text;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        line.kind = Line::Section;
        // In [AB] the bracket closes at index 3, so two characters are taken from index 1. Without
        // a closing bracket the rest of the line is the name; text after the bracket is ignored.
        line.name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
        return line;
    }
    if (trimmed.startsWith(QLatin1Char(';')))
        return line;
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    // At index 0 there is no name before the '=', so the line counts as Other.
    if (equals <= 0)
        return line;
    line.kind = Line::Key;
    line.name = trimmed.left(equals).trimmed();
    line.value = unquoted(trimmed.mid(equals + 1).trimmed());
    if (line.name.isEmpty())
        line.kind = Line::Other;
    return line;
}

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

// Text of the file: UTF-8 when it carries the byte-order mark or is valid UTF-8, else Windows-1252.
QString decode(const QByteArray& bytes, Encoding& encoding) {
    encoding = Encoding::Windows1252;
    if (bytes.startsWith(kByteOrderMark)) {
        encoding = Encoding::Utf8WithMark;
        return QString::fromUtf8(bytes.mid(kByteOrderMark.size()));
    }
    // Plain ASCII reads the same in both encodings and stays marked as Windows-1252.
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii) {
        // The stateless decoder judges these bytes as a whole, so a character cut off at the end
        // counts as an error. The bytes C3 A4 are read as UTF-8 "ä", while a lone E4 before a
        // letter is invalid there and falls through to Windows-1252, also as "ä".
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError()) {
            encoding = Encoding::Utf8;
            return text;
        }
    }
    return codepage::fromWindows1252(bytes);
}

Content load(const QString& path) {
    Content content;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return content;
    content.exists = true;
    const QString text = decode(file.readAll(), content.encoding);
    // Splitting at the line feed and dropping the carriage return below accepts both kinds of line
    // ends. "a\r\nb\r\n" yields two lines and an empty file none.
    QStringList texts = text.split(QLatin1Char('\n'));
    if (!texts.isEmpty() && texts.back().isEmpty())
        texts.removeLast(); // the line end of the last line
    for (QString& t : texts) {
        if (t.endsWith(QLatin1Char('\r')))
            t.chop(1);
        content.lines.append(parseLine(t));
    }
    return content;
}

// Only b needs trimming, because a comes from parseLine(), which has trimmed it.
bool sameName(const QString& a, QStringView b) {
    return QStringView(a).compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Index of the first line of the section's header, or -1.
qsizetype findSection(const Content& content, QStringView section) {
    for (qsizetype i = 0; i < content.lines.size(); ++i) {
        const Line& line = content.lines[i];
        if (line.kind == Line::Section && sameName(line.name, section))
            return i;
    }
    return -1;
}

// One past the last line of the section that starts at `header`.
qsizetype sectionEnd(const Content& content, qsizetype header) {
    qsizetype i = header + 1;
    while (i < content.lines.size() && content.lines[i].kind != Line::Section)
        ++i;
    return i;
}

// The first match wins if a key occurs twice, both for reading and for replacing.
qsizetype findKey(const Content& content, qsizetype header, QStringView key) {
    const qsizetype end = sectionEnd(content, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& line = content.lines[i];
        if (line.kind == Line::Key && sameName(line.name, key))
            return i;
    }
    return -1;
}

// The limit counts UTF-16 units. If the last unit kept were the first half of a pair, it is
// dropped too and the result is one unit shorter.
QString cut(const QString& text) {
    if (text.size() <= IniFile::kMaxValueLength)
        return text;
    qsizetype length = IniFile::kMaxValueLength;
    if (text[length - 1].isHighSurrogate())
        --length; // never split a surrogate pair
    return text.left(length);
}

bool hasLineBreak(QStringView text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

// The exact path comes first, then whatever entry the lookup finds in the folder. If neither
// exists, path_ itself is returned, so a write creates the file under that name.
QString IniFile::actualPath() const {
    const QFileInfo info(path_);
    if (info.isFile())
        return path_;
    if (const auto found = paths::findEntry(info.path(), info.fileName(), paths::EntryKind::File))
        return *found;
    return path_;
}

bool IniFile::exists() const {
    return QFileInfo(actualPath()).isFile();
}

// nullopt means that the section or key is missing; a key with nothing after the '=' gives an
// empty string. The value is not shortened here.
std::optional<QString> IniFile::value(QStringView section, QStringView key) const {
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return std::nullopt;
    const Content content = load(actualPath());
    const qsizetype header = findSection(content, section);
    if (header < 0)
        return std::nullopt;
    const qsizetype line = findKey(content, header, key);
    if (line < 0)
        return std::nullopt;
    return content.lines[line].value;
}

// The default applies only to a missing key, so an empty value in the file overrides it. Both the
// value and the default are cut to the length limit.
QString IniFile::read(QStringView section, QStringView key, const QString& defaultValue) const {
    return cut(value(section, key).value_or(defaultValue));
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const Line& line : load(actualPath()).lines) {
        // A repeated section is listed once, in the spelling of its first header.
        if (line.kind == Line::Section && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

QStringList IniFile::keys(QStringView section) const {
    QStringList names;
    const Content content = load(actualPath());
    const qsizetype header = findSection(content, section);
    if (header < 0)
        return names;
    const qsizetype end = sectionEnd(content, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& line = content.lines[i];
        if (line.kind == Line::Key && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

// These members are defined here because unique_ptr needs the complete QSaveFile type to destroy
// it.
IniFile::Staged::Staged() = default;
IniFile::Staged::Staged(Staged&&) noexcept = default;
IniFile::Staged& IniFile::Staged::operator=(Staged&&) noexcept = default;
IniFile::Staged::~Staged() = default; // an uncommitted QSaveFile removes its temporary file

bool IniFile::Staged::isValid() const {
    return file_ != nullptr;
}

bool IniFile::Staged::commit() {
    // This is reached after a refused stage() or a second commit(). A reason already stored is
    // kept, and the general message appears only when there is none.
    if (!file_) {
        if (error_.isEmpty())
            error_ =
                QStringLiteral("Für die Datei \"%1\" ist nichts zum Schreiben vorbereitet.").arg(target_);
        return false;
    }
    // Moving the file out makes a commit a single attempt: whatever the outcome, isValid() is
    // false afterwards and the QSaveFile is destroyed on return.
    const std::unique_ptr<QSaveFile> file = std::move(file_);
    if (!file->commit()) {
        error_ = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                     .arg(target_, file->errorString());
        return false;
    }
    error_.clear();
    return true;
}

bool IniFile::write(QStringView section, QStringView key, QStringView value) {
    // Blank values are turned away so that a value is not erased by mistake; writeEmpty() is the
    // deliberate way and avoids this check.
    if (value.trimmed().isEmpty())
        return fail(QStringLiteral("Ein leerer Wert wird nicht in die Datei \"%1\" geschrieben.").arg(path_));
    return write({Entry{section.toString(), key.toString(), value.toString()}});
}

bool IniFile::writeEmpty(QStringView section, QStringView key) {
    return write({Entry{section.toString(), key.toString(), QString()}});
}

bool IniFile::write(const QList<Entry>& entries) {
    Staged staged = stage(entries);
    // stage() has already put its reason into error_, whereas a failed commit keeps it in the
    // Staged object and it must be copied over.
    if (!staged.isValid())
        return false;
    if (!staged.commit())
        return fail(staged.errorString());
    return true;
}

bool IniFile::fail(const QString& message) {
    error_ = message;
    return false;
}

namespace {

// Why the entry cannot be stored, or empty.
QString refusal(QStringView section, QStringView key, QStringView value, const QString& path) {
    // The caller passes trimmed names, so blanks alone count as empty.
    if (section.isEmpty() || key.isEmpty())
        return QStringLiteral("Abschnitt und Schlüssel dürfen nicht leer sein (Datei \"%1\").").arg(path);
    // Names are never replaced: a changed name would be another key.
    if (hasLineBreak(section) || section.contains(QLatin1Char(']')) || !codepage::isRepresentable(section))
        return QStringLiteral("Ungültiger Abschnittsname \"%1\".").arg(section);
    // Each of these would read back differently: a=b as a key would become the key a, and a
    // leading '[' or ';' would turn the line into a header or a comment.
    if (hasLineBreak(key) || key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char('[')) ||
        key.startsWith(QLatin1Char(';')) || !codepage::isRepresentable(key))
        return QStringLiteral("Ungültiger Schlüsselname \"%1\".").arg(key);
    // The part after a line break would become a line of its own, possibly another key or section.
    if (hasLineBreak(value))
        return QStringLiteral("Der Wert für \"%1\" darf keinen Zeilenumbruch enthalten.").arg(key);
    return {};
}

// Puts "key=value" into the content: replaces the key's line, or adds the key to its section, or
// adds the section at the end.
void apply(Content& content, QStringView section, QStringView key, const QString& value) {
    const qsizetype header = findSection(content, section);
    if (header < 0) {
        // A blank line separates the new section from earlier text unless one is there already. A
        // file ending in a=1 then continues with an empty line, [Neu] and k=v.
        if (!content.lines.isEmpty() && !content.lines.back().text.trimmed().isEmpty())
            content.lines.append(Line{});
        // The header is parsed like a line from the file, so the next entry of the same write
        // finds the section and adds to it.
        content.lines.append(parseLine(QLatin1Char('[') + section.toString() + QLatin1Char(']')));
        content.lines.append(parseLine(key.toString() + QLatin1Char('=') + value));
    } else if (const qsizetype existing = findKey(content, header, key); existing >= 0) {
        // Keep the key as spelled in the file, replace only its value.
        content.lines[existing] = parseLine(content.lines[existing].name + QLatin1Char('=') + value);
    } else {
        // After the last non-blank line of the section, so blank lines before the next one stay there.
        qsizetype at = sectionEnd(content, header);
        // With [A], x=1, a blank line and [B] at indexes 0 to 3, at starts at 3 and moves to 2, so
        // the new key follows x=1. The bound keeps it below the header even when the section holds
        // only blank lines.
        while (at > header + 1 && content.lines[at - 1].text.trimmed().isEmpty())
            --at;
        content.lines.insert(at, parseLine(key.toString() + QLatin1Char('=') + value));
    }
}

// The bytes of the file: Windows-1252, or UTF-8 as read when a line the write did not touch holds a
// character 1252 lacks (the values written are already reduced to 1252).
QByteArray encode(const Content& content) {
    QString text;
    for (const Line& line : content.lines) {
        // The whole file gets CR LF line ends, the last line included, even if it was read with
        // bare line feeds.
        text += line.text;
        text += QLatin1String("\r\n");
    }
    bool representable = false;
    QByteArray bytes = codepage::toWindows1252(text, &representable);
    // A file read as UTF-8 is therefore stored as Windows-1252 as soon as its whole text fits, and
    // its byte-order mark is dropped with it.
    if (representable || content.encoding == Encoding::Windows1252)
        return bytes;
    return (content.encoding == Encoding::Utf8WithMark ? kByteOrderMark : QByteArray()) + text.toUtf8();
}

} // namespace

// Prepares all entries as one change: they are applied in order to the same content, so a later
// entry for the same key wins, and one refused entry means that none is stored. The target is
// still untouched on return; the caller decides with commit().
IniFile::Staged IniFile::stage(const QList<Entry>& entries) {
    error_.clear();
    notice_.clear();
    Staged staged;
    const QString target = actualPath();
    staged.target_ = target;
    // Hands back a Staged without a file, so isValid() is false, with the reason in both objects.
    // The notice is cleared because no character is replaced when nothing is written.
    auto refuse = [&](const QString& message) {
        fail(message);
        staged.error_ = message;
        notice_.clear();
        return std::move(staged);
    };

    Content content = load(target);
    // The file is there but could not be opened. Going on with empty content would replace it with
    // only the new entries.
    if (!content.exists && QFileInfo::exists(target))
        return refuse(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(target));
    if (entries.isEmpty())
        return refuse(
            QStringLiteral("Abschnitt und Schlüssel dürfen nicht leer sein (Datei \"%1\").").arg(path_));
    for (const Entry& entry : entries) {
        const QStringView section = QStringView(entry.section).trimmed();
        const QStringView key = QStringView(entry.key).trimmed();
        if (const QString why = refusal(section, key, entry.value, path_); !why.isEmpty())
            return refuse(why);
        // One character 1252 lacks costs that character, not the write: it becomes '?'.
        const QString bad = codepage::firstUnrepresentable(entry.value);
        // Only the first replaced character is reported, even if several entries contain one.
        if (!bad.isEmpty() && notice_.isEmpty())
            notice_ = QStringLiteral("Das Zeichen \"%1\" kann in der Datei \"%2\" nicht gespeichert werden "
                                     "und wurde durch \"?\" ersetzt.")
                          .arg(bad, target);
        // Converting to Windows-1252 and back makes the line hold what will be stored: "5 → 3"
        // becomes "5 ? 3". It also keeps a new value from being the reason for encode() to choose
        // UTF-8.
        const QString value =
            bad.isEmpty() ? entry.value : codepage::fromWindows1252(codepage::toWindows1252(entry.value));
        apply(content, section, key, value);
    }

    auto file = std::make_unique<QSaveFile>(target);
    if (!file->open(QIODevice::WriteOnly))
        return refuse(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                          .arg(target, file->errorString()));
    const QByteArray bytes = encode(content);
    // Flushing brings a write error, such as a full disk, to light here, before the caller relies
    // on the staged file.
    if (file->write(bytes) != bytes.size() || !file->flush())
        return refuse(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                          .arg(target, file->errorString()));
    staged.file_ = std::move(file);
    return staged;
}

} // namespace platform
