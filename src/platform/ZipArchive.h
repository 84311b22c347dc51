// ZIP archives on minizip: pack the matching files of a folder into an archive, list an archive,
// and unpack its matching entries into a folder. Every call returns a ZipResult with a short
// German message; nothing throws.
//
// Names are written as UTF-8 (with the UTF-8 flag when they hold more than ASCII) and read as
// UTF-8 when the flag is set, otherwise as code page 437. Entries whose path would leave the
// target folder (".." parts, absolute paths, drive letters) make the whole extraction fail
// before anything is written.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

namespace platform {

enum class ZipStatus {
    Ok,
    SourceNotFound,   // the folder to pack does not exist
    ArchiveNotFound,  // the archive to read does not exist
    ArchiveExists,    // the archive exists and may not be overwritten
    NoFiles,          // no file of the folder matches the masks
    InvalidLevel,     // compression level outside -1 … 9
    Cancelled,        // the progress or question callback stopped the run
    PasswordRequired, // an entry is encrypted and no password was given
    WrongPassword,
    UnsafePath,  // an entry's path leaves the target folder
    Unsupported, // compression method or encryption the reader does not know
    BadArchive,  // not a ZIP archive, or its data are damaged
    ReadError,   // a source file cannot be read
    WriteError,  // the archive or a target file cannot be written
    FolderError, // the target folder cannot be created
};

struct ZipResult {
    ZipStatus status = ZipStatus::Ok;
    QString message; // German, empty on success
    QString detail;  // the path or entry name the message is about
    int files = 0;   // files packed or unpacked
    int skipped = 0; // existing files kept while unpacking

    bool ok() const { return status == ZipStatus::Ok; }
};

struct ZipEntry {
    QString name; // path inside the archive, folders separated by "/"
    qint64 size = 0;
    qint64 compressedSize = 0;
    QDateTime modified; // local time, two-second precision
    quint32 crc = 0;
    bool isDir = false;
    bool encrypted = false;
    bool utf8 = false; // the name carried the UTF-8 flag
};

struct ZipProgress {
    QString fileName; // path inside the archive of the file being worked on
    int filesDone = 0;
    int filesTotal = 0;
    qint64 bytesDone = 0; // uncompressed bytes of all files so far
    qint64 bytesTotal = 0;
};
// Called before each file and after each block; answering false cancels the run.
using ZipProgressFn = std::function<bool(const ZipProgress&)>;

// What happens when a target file exists already.
enum class ZipExisting {
    Overwrite,
    Skip, // unpacking: keep the existing file and go on; packing: refuse to touch the archive
    Ask,  // unpacking: ask the callback for each such file
};
enum class ZipAnswer { Overwrite, Skip, Cancel };
using ZipAskFn = std::function<ZipAnswer(const QString& targetPath)>;

struct ZipCreateOptions {
    QString sourceFolder;
    QString masks = QStringLiteral("*.*"); // separated by ";", case-insensitive; empty means all
    QString archivePath;
    int level = -1; // -1 standard, 0 stored, 1 fastest … 9 best
    bool recursive = true;
    ZipExisting existing = ZipExisting::Overwrite; // Skip: an existing archive is refused
    QString password;                              // empty: no encryption
    ZipProgressFn progress;
};

struct ZipExtractOptions {
    QString archivePath;
    QString masks = QStringLiteral("*.*");
    QString targetFolder; // created when missing
    ZipExisting existing = ZipExisting::Overwrite;
    ZipAskFn ask; // used with ZipExisting::Ask; without it existing files are kept
    QString password;
    ZipProgressFn progress;
};

class ZipArchive {
public:
    // Packs the matching files into a new archive. The archive is written to a temporary file
    // and put in place only when every file went in, so a failed or cancelled run leaves an
    // existing archive as it was.
    static ZipResult create(const ZipCreateOptions& options);

    // Unpacks the matching entries, recreating the archive's folders below the target. Each
    // file is written completely or not at all; file times are taken from the archive.
    static ZipResult extract(const ZipExtractOptions& options);

    // Reads the archive's table of contents.
    static ZipResult list(const QString& archivePath, std::vector<ZipEntry>& entries);

    // True when the file name (or, for masks holding a folder separator, the whole relative
    // path) matches one of the ";"-separated masks; "*" and "?" are wildcards, case is ignored,
    // and a mask ending in ".*" also matches names without an extension.
    static bool matchesMask(const QString& relativePath, const QString& masks);

    // Code page 437 (the DOS default for ZIP names) to Unicode.
    static QString fromCp437(const QByteArray& bytes);
};

} // namespace platform
