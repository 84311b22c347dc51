// INI files read and written the way the Windows private-profile functions do it.
//
// - Section and key names compare without regard to case; the first section and the first key of a
//   name count. Blanks around names and values are dropped, and a value in matching single or double
//   quotes loses the quotes. Lines starting with ';' are comments.
// - A read answers at most 99 characters (the value cut); a missing file, section or key answers the
//   default.
// - A write changes only the line of its key (or adds the key at the end of its section, or the section
//   at the end of the file); every other line stays as it was. The file is written with CRLF line ends
//   in Windows-1252, atomically (a temporary file in the same folder renamed over it); a file in UTF-8
//   is read as well and written back in 1252, unless one of its other lines holds a character 1252
//   lacks: that file stays in UTF-8 so that no other key changes.
// - A character of a written value that 1252 lacks is written as '?'; the write succeeds and
//   noticeString() says so.
// - Writing the empty value writes nothing and answers false; `writeEmpty` puts "key=" into the file
//   where a key must be present with no value.
// - The file itself is found ignoring the case of its name; a new file gets the name as given.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <QList>

#include <memory>
#include <optional>

class QSaveFile;

namespace platform {

class IniFile {
public:
    // The longest value a read answers (the 100-character buffer of the original calls).
    static constexpr qsizetype kMaxValueLength = 99;

    explicit IniFile(QString path);

    // The path as given.
    const QString& path() const { return path_; }
    // The path of the file on disk (found ignoring case), else the path as given.
    QString actualPath() const;
    bool exists() const;

    // The value of the key, cut to 99 characters; `defaultValue` (cut the same way) when the file,
    // the section or the key is missing.
    QString read(QStringView section, QStringView key, const QString& defaultValue = QString()) const;
    // The full value, or nullopt when the file, the section or the key is missing.
    std::optional<QString> value(QStringView section, QStringView key) const;

    // The section names in file order (each name once, as first spelled).
    QStringList sections() const;
    // The key names of the section in file order (each once, as first spelled); empty when missing.
    QStringList keys(QStringView section) const;

    // One key to set; an empty value is written as "key=".
    struct Entry {
        QString section;
        QString key;
        QString value;
    };

    // Changed file content written into a temporary file beside the file and not yet in place:
    // commit() renames it over the file, so every entry lands at once and at a moment the caller
    // chooses (for instance right after another rename that belongs with it). Destroyed without
    // commit(), the temporary file is removed and the file stays as it was. Nothing else should write
    // the file in between: commit() puts the staged content in place as it is.
    class Staged {
    public:
        Staged();
        Staged(Staged&&) noexcept;
        Staged& operator=(Staged&&) noexcept;
        ~Staged();

        // True when the temporary file was written and waits for commit().
        bool isValid() const;
        // Syncs the temporary file and renames it over the file; false (errorString() says why, the
        // file stays as it was) when that fails or nothing was staged.
        bool commit();
        const QString& errorString() const { return error_; }

    private:
        friend class IniFile;
        std::unique_ptr<QSaveFile> file_;
        QString target_;
        QString error_;
    };

    // Sets the key to the value, creating file and section when missing. Answers false and leaves the
    // file untouched when section, key or value is empty (blanks only count as empty), a name cannot be
    // stored (line break, '=' or ']' in it, a character outside Windows-1252), the value holds a line
    // break, or the file cannot be written; errorString() then says why in German.
    bool write(QStringView section, QStringView key, QStringView value);
    // Sets the key to the empty value ("key="), creating file and section when missing.
    bool writeEmpty(QStringView section, QStringView key);
    // Sets every entry in one write: all of them or, when one is refused, none.
    bool write(const QList<Entry>& entries);
    // The same change staged: the answer is valid when the temporary file was written, else
    // errorString() says why. noticeString() is set as for a write.
    Staged stage(const QList<Entry>& entries);

    // Why the last write failed; empty after a successful one.
    const QString& errorString() const { return error_; }
    // What the last write had to change in a value (a character 1252 lacks, written as '?'), one
    // German sentence for the whole write; empty when every value was written as given.
    const QString& noticeString() const { return notice_; }

private:
    bool fail(const QString& message);

    QString path_;
    QString error_;
    QString notice_;
};

} // namespace platform
