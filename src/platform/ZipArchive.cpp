/*
 * Creates, lists and extracts ZIP archives. minizip handles the headers and the directory, while
 * the entry data pass through EntryEncoder and EntryDecoder in raw form. Listing and extraction
 * both open a Reader and let readItems() turn the directory into Items with saved positions;
 * extraction then checks every chosen entry before it writes the first. Creation collects and
 * sorts its files before it opens the output. Both write through QSaveFile, so a failed or
 * cancelled write leaves the former file in place, and failures during the work carry the counts
 * reached so far.
 */
#include "platform/ZipArchive.h"

#include "platform/ZipArchiveSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

namespace platform {

namespace {

constexpr qint64 kBlock = 64 * 1024;
// Deflate expands by at most about 1032 to 1, so a block of 16 KiB yields roughly 16 MiB at most
// before progress is reported and a cancel can take effect.
constexpr qint64 kRawBlock = 16 * 1024; // read from the archive: bounds what one block inflates to
constexpr uLong kFlagEncrypted = 0x0001;
// Bit 3: the CRC follows the data instead of standing in the local header, which changes the byte
// a password is checked against.
constexpr uLong kFlagDataDescriptor = 0x0008;
constexpr uLong kFlagStrongEncryption = 0x0040;
// Bit 11: set when writing a name that is not pure ASCII; when reading, it chooses between UTF-8
// and code page 437.
constexpr uLong kFlagUtf8 = 0x0800;
constexpr uLong kDosArchiveAttribute = 0x20;
// "Made by" NTFS, ZIP 2.0: DOS attributes in the low byte, and readers that would convert the
// names of FAT archives from the OEM code page take the UTF-8 flag as it is.
constexpr uLong kVersionMadeBy = (11u << 8) | 20u;

// The switch has no default, so a compiler that checks enums can report a status left out here;
// such a status would end up with an empty message.
QString messageFor(ZipStatus status) {
    switch (status) {
    case ZipStatus::Ok:
        return {};
    case ZipStatus::SourceNotFound:
        return QStringLiteral("Ordner nicht gefunden.");
    case ZipStatus::ArchiveNotFound:
        return QStringLiteral("Datei nicht gefunden.");
    case ZipStatus::ArchiveExists:
        return QStringLiteral("Das Archiv ist bereits vorhanden.");
    case ZipStatus::NoFiles:
        return QStringLiteral("Keine passenden Dateien gefunden.");
    case ZipStatus::InvalidLevel:
        return QStringLiteral("Ungültige Kompressionsstufe.");
    case ZipStatus::Cancelled:
        return QStringLiteral("Vorgang abgebrochen.");
    case ZipStatus::PasswordRequired:
        return QStringLiteral("Kennwort erforderlich.");
    case ZipStatus::WrongPassword:
        return QStringLiteral("Falsches Kennwort.");
    case ZipStatus::UnsafePath:
        return QStringLiteral("Unzulässiger Pfad im Archiv.");
    case ZipStatus::Unsupported:
        return QStringLiteral("Komprimierungsverfahren wird nicht unterstützt.");
    case ZipStatus::BadArchive:
        return QStringLiteral("Das Archiv ist beschädigt.");
    case ZipStatus::ReadError:
        return QStringLiteral("Datei kann nicht gelesen werden.");
    case ZipStatus::WriteError:
        return QStringLiteral("Datei kann nicht geschrieben werden.");
    case ZipStatus::FolderError:
        return QStringLiteral("Ordner kann nicht angelegt werden.");
    }
    return {};
}

// Starts from a copy of sofar, so the counts of files done and skipped survive the failure. Entry
// names given as detail get native separators too.
ZipResult failure(ZipStatus status, const QString& detail, const ZipResult& sofar = {}) {
    ZipResult r = sofar;
    r.status = status;
    r.message = messageFor(status);
    r.detail = QDir::toNativeSeparators(detail);
    return r;
}

// "*" any run of characters, "?" one character; both sides already case-folded.
bool wildcardMatch(QStringView name, QStringView mask) {
    // Matches without recursion by remembering the last "*" and where its run began. For "abcb"
    // against "*b" the star first takes "a", the first "b" fits, "c" is left over, and the star is
    // widened until the final "b" ends both sides.
    qsizetype n = 0, m = 0, starMask = -1, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == u'?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == u'*') {
            starMask = m++;
            starName = n;
        } else if (starMask >= 0) {
            // Mismatch: the last star takes one character more and the rest of the mask is tried
            // again. Earlier stars need no retry, as the last one can absorb whatever they would
            // have.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "ab**" takes "ab".
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

bool matchesOne(const QString& path, QString mask) {
    mask.replace(u'\\', u'/');
    const QString folded = mask.toCaseFolded();
    const QString subject = (folded.contains(u'/') ? path : path.section(u'/', -1)).toCaseFolded();
    if (wildcardMatch(subject, folded))
        return true;
    // As on DOS, "name.*" also takes a name without any extension.
    return folded.endsWith(QStringLiteral(".*")) && !subject.contains(u'.') &&
           wildcardMatch(subject, QStringView(folded).chopped(2));
}

// One entry of an open archive, with its position for going back to it.
struct Item {
    ZipEntry entry;
    // Needed because reading the directory to its end, and later each password check, moves the
    // archive's current entry.
    unz64_file_pos pos{};
    uLong flag = 0;
    uLong method = 0;
    // Kept raw beside entry.modified, since its time part can serve as the password check byte.
    uLong dosDate = 0;
};

// Appends one Item for each directory entry. A single unreadable entry makes the whole archive
// count as damaged.
ZipResult readItems(unzFile uf, const QString& archivePath, std::vector<Item>& items) {
    if (!uf)
        return {}; // an archive without entries
    int rc = unzGoToFirstFile(uf);
    while (rc == UNZ_OK) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return failure(ZipStatus::BadArchive, archivePath);
        // The first call only told the length of the name; the second fills a buffer of that size.
        QByteArray raw(static_cast<qsizetype>(info.size_filename), '\0');
        if (unzGetCurrentFileInfo64(uf, &info, raw.data(), static_cast<uLong>(raw.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK)
            return failure(ZipStatus::BadArchive, archivePath);
        Item it;
        it.flag = info.flag;
        it.method = info.compression_method;
        it.dosDate = info.dosDate;
        it.entry.utf8 = (info.flag & kFlagUtf8) != 0;
        it.entry.name = it.entry.utf8 ? QString::fromUtf8(raw) : ZipArchive::fromCp437(raw);
        // Backslashes are turned before the folder test, so "sub\" becomes "sub/", counts as a
        // folder and is stored as "sub".
        it.entry.name.replace(u'\\', u'/');
        it.entry.isDir = it.entry.name.endsWith(u'/');
        if (it.entry.isDir)
            it.entry.name.chop(1);
        it.entry.size = static_cast<qint64>(info.uncompressed_size);
        it.entry.compressedSize = static_cast<qint64>(info.compressed_size);
        it.entry.crc = static_cast<quint32>(info.crc);
        it.entry.encrypted = (info.flag & kFlagEncrypted) != 0;
        it.entry.modified = zipsupport::fromDosDateTime(info.dosDate);
        if (unzGetFilePos64(uf, &it.pos) != UNZ_OK)
            return failure(ZipStatus::BadArchive, archivePath);
        items.push_back(std::move(it));
        rc = unzGoToNextFile(uf);
    }
    // The loop also ends on an error from minizip; only the end-of-list code means that all
    // entries were seen.
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        return failure(ZipStatus::BadArchive, archivePath);
    return {};
}

// An archive opened for reading through Qt; closes itself.
class Reader {
public:
    explicit Reader(const QString& path) : file_(path) {}
    // Runs before file_ is destroyed, so the device is still there while minizip closes. Copies
    // are forbidden because two objects would close the same handle.
    ~Reader() {
        if (uf_)
            unzClose(uf_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // To be called once, before handle(). Success with a null handle means an archive without
    // entries, which readItems() accepts.
    ZipResult open() {
        const QFileInfo fi(file_.fileName());
        if (!fi.exists() || fi.isDir())
            return failure(ZipStatus::ArchiveNotFound, file_.fileName());
        if (!file_.open(QIODevice::ReadOnly))
            return failure(ZipStatus::ReadError, file_.fileName());
        zlib_filefunc64_def funcs = zipsupport::deviceFileFuncs();
        // minizip passes this pointer to the callbacks as void*, so it is cast to QIODevice*
        // first; a QFile* turned into void* directly need not be the same address.
        uf_ = unzOpen2_64(static_cast<QIODevice*>(&file_), &funcs);
        if (!uf_ && !holdsNoEntries())
            return failure(ZipStatus::BadArchive, file_.fileName());
        return {};
    }
    // minizip refuses a sound archive without entries: nothing but its end record (and comment).
    bool holdsNoEntries() {
        if (!file_.seek(0))
            return false;
        // The end record has 22 bytes and its comment up to 65535. One byte more is read so that a
        // longer file shows by its size.
        const QByteArray bytes = file_.read(22 + 0xFFFF + 1);
        if (bytes.size() < 22 || !bytes.startsWith("PK\x05\x06"))
            return false;
        // Bytes 4 to 19 hold the disk numbers, entry counts, directory size and directory offset,
        // all zero when there are no entries.
        const QByteArray zeros(16, '\0');
        // Little-endian: bytes 5 and 1 give 5 + 256 = 261, so the file must be exactly 283 bytes
        // long.
        const auto commentLength = quint16(quint8(bytes[20]) | (quint8(bytes[21]) << 8));
        return bytes.mid(4, 16) == zeros && bytes.size() == 22 + commentLength;
    }
    unzFile handle() const { return uf_; }

private:
    QFile file_;
    unzFile uf_ = nullptr;
};

// Moves the archive's current entry. The check covers a single byte, so about one wrong password
// in 256 passes and shows only when the data are decoded. Fewer than 12 readable bytes also count
// as not fitting.
bool passwordFits(unzFile uf, const Item& it, const QByteArray& password) {
    // Read the 12-byte encryption header raw (no decryption, no inflating) and check it.
    if (unzGoToFilePos64(uf, &it.pos) != UNZ_OK)
        return false;
    int method = 0, level = 0;
    if (unzOpenCurrentFile3(uf, &method, &level, 1, nullptr) != UNZ_OK)
        return false;
    QByteArray header(12, '\0');
    const int n = unzReadCurrentFile(uf, header.data(), 12);
    unzCloseCurrentFile(uf);
    if (n != 12)
        return false;
    // With a data descriptor the CRC was not known when the header was written, so the high byte
    // of the DOS time takes its place: 0x6C for a time of 0x6C20. Otherwise it is the top byte of
    // the CRC: 0x12 for 0x12345678.
    const quint8 check = (it.flag & kFlagDataDescriptor) ? static_cast<quint8>((it.dosDate >> 8) & 0xff)
                                                         : static_cast<quint8>(it.entry.crc >> 24);
    return zipsupport::pkwarePasswordMatches(header, password, check);
}

bool insideFolder(const QString& canonicalRoot, const QString& path) {
    // Resolves all links; the result is empty for a path that does not exist, which then counts as
    // outside. The "/" in the comparison keeps "/a/outer" from passing as part of "/a/out".
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && (canonical == canonicalRoot || canonical.startsWith(canonicalRoot + u'/'));
}

// Makes the folder `relative` ("a/b/c") below the target one step at a time. Before each step the
// folder reached so far must resolve to a place inside the target, so a link lying in the target
// never leads the creation of a folder elsewhere. Answers Ok, UnsafePath or FolderError.
ZipStatus makeFolderInside(const QString& canonicalRoot, const QString& target, const QString& relative,
                           QString& failed) {
    // For "a/b" the target is checked and "a" made, then "a" is checked and "b" made, and the
    // closing test checks "b". With an empty relative path only the target itself is checked.
    QString current = target;
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (!insideFolder(canonicalRoot, current))
            return ZipStatus::UnsafePath;
        const QString next = current + u'/' + part;
        const QFileInfo info(next);
        if (info.isSymLink() && !info.exists())
            return ZipStatus::UnsafePath; // a dangling link: creating "through" it writes where it points
        if (!info.exists())
            QDir(current).mkdir(part); // checked below: it may also have appeared meanwhile
        // Asks the disk afresh, since info may still hold the state from before mkdir. A plain
        // file with this name ends here as well.
        if (!QFileInfo(next).isDir()) {
            failed = next;
            return ZipStatus::FolderError;
        }
        current = next;
    }
    // The loop checks a folder only before going below it, so the last one, which may be an
    // existing link, is tested here.
    return insideFolder(canonicalRoot, current) ? ZipStatus::Ok : ZipStatus::UnsafePath;
}

// Sets the modification time of a file just written; a failure only loses the time stamp.
void setModified(const QString& path, const QDateTime& time) {
    if (!time.isValid())
        return;
    QFile f(path);
    // Setting the time needs an open file, and ReadWrite opens it without cutting its content,
    // which WriteOnly would do.
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(time, QFileDevice::FileModificationTime);
}

// A snapshot from the collecting pass. The size feeds the progress total and the choice of ZIP64;
// what is recorded as the entry's size is counted while reading.
struct SourceFile {
    QString path;     // on disk
    QString relative; // inside the archive, "/" separated
    qint64 size = 0;
    QDateTime modified;
};

} // namespace

// Takes the path when one of the ";"-separated masks fits. Blank parts are skipped, and a list
// with nothing but blanks, such as " ; ", takes every path.
bool ZipArchive::matchesMask(const QString& relativePath, const QString& masks) {
    QString path = relativePath;
    path.replace(u'\\', u'/');
    bool any = false;
    for (const QString& part : masks.split(u';')) {
        const QString mask = part.trimmed();
        if (mask.isEmpty())
            continue;
        any = true;
        if (matchesOne(path, mask))
            return true;
    }
    return !any;
}

ZipResult ZipArchive::list(const QString& archivePath, std::vector<ZipEntry>& entries) {
    // Cleared first, so a failure leaves the caller with an empty list and not with that of an
    // earlier archive.
    entries.clear();
    Reader reader(archivePath);
    ZipResult r = reader.open();
    if (!r.ok())
        return r;
    std::vector<Item> items;
    r = readItems(reader.handle(), archivePath, items);
    if (!r.ok())
        return r;
    for (Item& it : items)
        entries.push_back(std::move(it.entry));
    return r;
}

ZipResult ZipArchive::create(const ZipCreateOptions& o) {
    // The range is that of zlib: -1 for its default, 0 for storing, 9 for the strongest
    // compression.
    if (o.level < -1 || o.level > 9)
        return failure(ZipStatus::InvalidLevel, QString::number(o.level));
    const QFileInfo source(o.sourceFolder);
    if (o.sourceFolder.trimmed().isEmpty() || !source.isDir())
        return failure(ZipStatus::SourceNotFound, o.sourceFolder);
    if (o.archivePath.trimmed().isEmpty())
        return failure(ZipStatus::WriteError, o.archivePath);
    const QFileInfo archive(o.archivePath);
    // Only Overwrite lets an existing archive through; Skip and Ask are both answered with
    // ArchiveExists, as creation asks no question.
    if (archive.exists() && (archive.isDir() || o.existing != ZipExisting::Overwrite))
        return failure(ZipStatus::ArchiveExists, o.archivePath);

    // Collect the files first, so neither the archive nor its temporary file goes into itself.
    const QDir root(source.absoluteFilePath());
    std::vector<SourceFile> files;
    QDirIterator it(root.absolutePath(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    o.recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        // When an archive inside the source folder is being overwritten, its old version must not
        // become an entry of the new one.
        if (fi == archive)
            continue;
        const QString rel = root.relativeFilePath(fi.absoluteFilePath());
        if (!matchesMask(rel, o.masks))
            continue;
        files.push_back({fi.absoluteFilePath(), rel, fi.size(), fi.lastModified()});
    }
    // Checked before the output is opened, so an existing archive stays when no file fits the
    // masks.
    if (files.empty())
        return failure(ZipStatus::NoFiles, o.sourceFolder);
    // The order in which a folder lists its files depends on the file system; sorting gives the
    // archive a repeatable one.
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.relative < b.relative; });

    ZipProgress progress;
    progress.filesTotal = static_cast<int>(files.size());
    for (const SourceFile& f : files)
        progress.bytesTotal += f.size;
    // Answers false only when a callback is set and asks to stop.
    auto report = [&]() { return !o.progress || o.progress(progress); };

    QSaveFile out(o.archivePath);
    if (!out.open(QIODevice::WriteOnly))
        return failure(ZipStatus::WriteError, o.archivePath);
    zlib_filefunc64_def funcs = zipsupport::deviceFileFuncs();
    zipFile zf = zipOpen2_64(static_cast<QIODevice*>(&out), APPEND_STATUS_CREATE, nullptr, &funcs);
    if (!zf) {
        out.cancelWriting();
        return failure(ZipStatus::WriteError, o.archivePath);
    }
    ZipResult result;
    // zipClose frees the handle and may still write through out, so it runs before cancelWriting
    // discards the temporary file. The result counts the entries finished, although no new archive
    // remains.
    auto abort = [&](ZipStatus status, const QString& detail) {
        zipClose(zf, nullptr);
        out.cancelWriting();
        return failure(status, detail, result);
    };

    const QByteArray password = o.password.toUtf8();
    QByteArray buffer(kBlock, '\0');
    for (const SourceFile& f : files) {
        progress.fileName = f.relative;
        if (!report())
            return abort(ZipStatus::Cancelled, f.path);
        QFile in(f.path);
        if (!in.open(QIODevice::ReadOnly))
            return abort(ZipStatus::ReadError, f.path);

        // Traditional encryption puts the CRC into its header, so it is needed before the data.
        uLong crc = crc32(0L, Z_NULL, 0);
        if (!password.isEmpty()) {
            qint64 n = 0;
            // The file is read twice when a password is set: here for the CRC alone, then again
            // from the start for the data.
            while ((n = in.read(buffer.data(), kBlock)) > 0)
                crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.constData()), static_cast<uInt>(n));
            if (n < 0 || !in.seek(0))
                return abort(ZipStatus::ReadError, f.path);
        }

        const QByteArray name = f.relative.toUtf8();
        // "Liste.txt" gets no UTF-8 flag; "Übung.txt" gets 0x0800, and 0x0801 when a password is
        // set.
        const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
        zip_fileinfo zi{};
        zi.dosDate = zipsupport::toDosDateTime(f.modified);
        zi.external_fa = kDosArchiveAttribute;
        const int method = o.level == 0 ? 0 : Z_DEFLATED;
        const uLong flags = (ascii ? 0 : kFlagUtf8) | (password.isEmpty() ? 0 : kFlagEncrypted);
        // 0xffffffff in a 32-bit size field marks a ZIP64 entry, so files from 4294967295 bytes up
        // need the longer form.
        const int zip64 = f.size >= 0xffffffffLL ? 1 : 0;
        // Raw: minizip writes headers and directory, the data come from EntryEncoder.
        if (zipOpenNewFileInZip4_64(zf, name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, method,
                                    o.level, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                    kVersionMadeBy, flags, zip64) != ZIP_OK)
            return abort(ZipStatus::WriteError, o.archivePath);
        zipsupport::EntryEncoder encoder;
        QByteArray raw;
        // Passes on what the encoder has left in raw and empties it for the next step. Nothing to
        // write counts as success, since deflate may hold back its output for several blocks.
        auto put = [&]() {
            const bool written =
                raw.isEmpty() ||
                zipWriteInFileInZip(zf, raw.constData(), static_cast<unsigned>(raw.size())) == ZIP_OK;
            raw.clear();
            return written;
        };
        if (!encoder.begin(method, o.level, password, static_cast<quint32>(crc), raw) || !put()) {
            // Closes the open entry before abort() closes the archive; the zero size and CRC do
            // not matter, as the whole output is thrown away.
            zipCloseFileInZipRaw64(zf, 0, 0);
            return abort(ZipStatus::WriteError, o.archivePath);
        }
        // Taken from the bytes really read, and it is this value that goes into the directory.
        uLong dataCrc = crc32(0L, Z_NULL, 0);
        qint64 n = 0;
        while ((n = in.read(buffer.data(), kBlock)) > 0) {
            dataCrc =
                crc32(dataCrc, reinterpret_cast<const Bytef*>(buffer.constData()), static_cast<uInt>(n));
            if (!encoder.feed(buffer.constData(), n, false, raw) || !put()) {
                zipCloseFileInZipRaw64(zf, 0, 0);
                return abort(ZipStatus::WriteError, o.archivePath);
            }
            progress.bytesDone += n;
            if (!report()) {
                zipCloseFileInZipRaw64(zf, 0, 0);
                return abort(ZipStatus::Cancelled, f.path);
            }
        }
        if (n < 0 || (!password.isEmpty() && dataCrc != crc)) {
            // Unreadable, or changed since its CRC was taken for the encryption header.
            zipCloseFileInZipRaw64(zf, 0, 0);
            return abort(ZipStatus::ReadError, f.path);
        }
        // The last feed, without data, lets the encoder flush what it holds. in.pos() gives the
        // uncompressed size as read, which may differ from the size noted when collecting.
        if (!encoder.feed(nullptr, 0, true, raw) || !put() ||
            zipCloseFileInZipRaw64(zf, static_cast<ZPOS64_T>(in.pos()), dataCrc) != ZIP_OK)
            return abort(ZipStatus::WriteError, o.archivePath);
        ++progress.filesDone;
        ++result.files;
        // A cancel after the last entry still discards the archive, because nothing is final
        // before commit().
        if (!report())
            return abort(ZipStatus::Cancelled, f.path);
    }
    // Writes the directory, without which the entries cannot be found, so a failure here discards
    // the output too.
    if (zipClose(zf, nullptr) != ZIP_OK) {
        out.cancelWriting();
        return failure(ZipStatus::WriteError, o.archivePath, result);
    }
    if (!out.commit())
        return failure(ZipStatus::WriteError, o.archivePath, result);
    return result;
}

// Works in two passes: the first checks the chosen entries and builds the jobs, the second writes.
// A failure in the second keeps the files already extracted and reports their number.
ZipResult ZipArchive::extract(const ZipExtractOptions& o) {
    Reader reader(o.archivePath);
    ZipResult r = reader.open();
    if (!r.ok())
        return r;
    unzFile uf = reader.handle();
    std::vector<Item> items;
    r = readItems(uf, o.archivePath, items);
    if (!r.ok())
        return r;

    // Check every chosen entry before anything is written: its path, its method, the password.
    struct Job {
        // Points into items, which must therefore not change once the first job is added.
        const Item* item;
        QString relative;
    };
    std::vector<Job> jobs;
    const QByteArray password = o.password.toUtf8();
    ZipProgress progress;
    for (const Item& it : items) {
        if (!matchesMask(it.entry.name, o.masks))
            continue;
        // An empty answer stands for a name that is refused; it stops the whole extraction, not
        // just this entry.
        const QString rel = zipsupport::safeRelativePath(it.entry.name);
        if (rel.isEmpty())
            return failure(ZipStatus::UnsafePath, it.entry.name);
        if (!it.entry.isDir) {
            // Only stored (0) and deflated (8) data can be decoded. Folders skip these checks,
            // having no data to extract.
            if ((it.method != 0 && it.method != Z_DEFLATED) || (it.flag & kFlagStrongEncryption))
                return failure(ZipStatus::Unsupported, it.entry.name);
            if (it.entry.encrypted && password.isEmpty())
                return failure(ZipStatus::PasswordRequired, it.entry.name);
            if (it.entry.encrypted && !passwordFits(uf, it, password))
                return failure(ZipStatus::WrongPassword, it.entry.name);
            ++progress.filesTotal;
            progress.bytesTotal += it.entry.size;
        }
        jobs.push_back({&it, rel});
    }

    const QString target = QDir::cleanPath(QFileInfo(o.targetFolder).absoluteFilePath());
    // A blank target is refused before mkpath can create anything. If the masks choose no entry,
    // the folder is still made and the result is Ok with no files.
    if (o.targetFolder.trimmed().isEmpty() || !QDir().mkpath(target))
        return failure(ZipStatus::FolderError, o.targetFolder);
    // Needs the folder to exist, as a missing one has no canonical path. Files are written by way
    // of target; root serves only for the comparison.
    const QString root = QFileInfo(target).canonicalFilePath();
    auto report = [&]() { return !o.progress || o.progress(progress); };

    QByteArray buffer(kBlock, '\0');
    for (const Job& job : jobs) {
        const Item& it = *job.item;
        const QString dest = target + u'/' + job.relative;
        progress.fileName = it.entry.name;
        if (!report())
            return failure(ZipStatus::Cancelled, it.entry.name, r);
        // A link already lying in the target could lead a folder or the write elsewhere.
        const qsizetype slash = job.relative.lastIndexOf(u'/');
        // "a/b.txt" gives "a" and "b.txt" gives an empty path. Without the lower bound of 0,
        // left(-1) would return the whole name and a folder "b.txt" would be made.
        const QString folder =
            it.entry.isDir ? job.relative : job.relative.left(std::max<qsizetype>(slash, 0));
        QString failedFolder;
        const ZipStatus made = makeFolderInside(root, target, folder, failedFolder);
        if (made == ZipStatus::UnsafePath)
            return failure(ZipStatus::UnsafePath, it.entry.name, r);
        if (made != ZipStatus::Ok)
            return failure(made, failedFolder, r);
        if (it.entry.isDir)
            continue;
        const QFileInfo existing(dest);
        // Refused wherever the link points, even into the target, and also when it is dangling,
        // which exists() alone would not notice.
        if (existing.isSymLink())
            return failure(ZipStatus::UnsafePath, it.entry.name, r);
        // A second entry of the same name lands here as well, finding the file the first one
        // wrote.
        if (existing.exists()) {
            ZipAnswer answer = ZipAnswer::Overwrite;
            if (o.existing == ZipExisting::Skip)
                answer = ZipAnswer::Skip;
            else if (o.existing == ZipExisting::Ask)
                answer = o.ask ? o.ask(dest) : ZipAnswer::Skip;
            if (answer == ZipAnswer::Cancel)
                return failure(ZipStatus::Cancelled, it.entry.name, r);
            if (answer == ZipAnswer::Skip) {
                ++r.skipped;
                // A skipped entry counts as done in files and bytes, so the progress can still
                // reach its totals.
                ++progress.filesDone;
                progress.bytesDone += it.entry.size;
                continue;
            }
            // Tested after the answer, so a folder in the way can be skipped but not overwritten.
            if (existing.isDir())
                return failure(ZipStatus::WriteError, dest, r);
        }

        // Raw: minizip finds the data, EntryDecoder decrypts, inflates and checks them.
        int method = 0, level = 0;
        zipsupport::EntryDecoder decoder;
        // Goes back to the saved position, since readItems() and passwordFits() left the archive
        // at another entry.
        if (unzGoToFilePos64(uf, &it.pos) != UNZ_OK ||
            unzOpenCurrentFile3(uf, &method, &level, 1, nullptr) != UNZ_OK)
            return failure(ZipStatus::BadArchive, it.entry.name, r);
        if (!decoder.begin(method, password, it.entry.encrypted)) {
            unzCloseCurrentFile(uf);
            return failure(ZipStatus::Unsupported, it.entry.name, r);
        }
        // A wrong password can pass the one-byte check and then yields garbage, so bad data in an
        // encrypted entry is put down to the password.
        const ZipStatus dataError = it.entry.encrypted ? ZipStatus::WrongPassword : ZipStatus::BadArchive;
        QSaveFile out(dest);
        if (!out.open(QIODevice::WriteOnly)) {
            unzCloseCurrentFile(uf);
            return failure(ZipStatus::WriteError, dest, r);
        }
        // For failures while the entry is open: closes it and drops the partial output, so the
        // former file at dest stays.
        auto stop = [&](ZipStatus status, const QString& detail) {
            unzCloseCurrentFile(uf);
            out.cancelWriting();
            return failure(status, detail, r);
        };
        QByteArray plain;
        int n = 0;
        // Reads at most a quarter of the buffer at a time: kRawBlock, not kBlock, is the limit for
        // compressed input.
        while ((n = unzReadCurrentFile(uf, buffer.data(), static_cast<unsigned>(kRawBlock))) > 0) {
            plain.clear();
            if (!decoder.feed(buffer.constData(), n, plain))
                return stop(dataError, it.entry.name);
            if (out.write(plain) != plain.size())
                return stop(ZipStatus::WriteError, dest);
            // Counts decoded bytes, to agree with bytesTotal, which adds up the uncompressed
            // sizes.
            progress.bytesDone += plain.size();
            if (!report())
                return stop(ZipStatus::Cancelled, it.entry.name);
        }
        // With a password a damaged stream or CRC means the password was wrong.
        if (n < 0)
            return stop(ZipStatus::BadArchive, it.entry.name);
        // minizip checks no CRC in raw mode, so the directory's CRC and size are compared here,
        // before commit() can replace an existing file.
        if (!decoder.finish(it.entry.crc, it.entry.size))
            return stop(dataError, it.entry.name);
        unzCloseCurrentFile(uf);
        if (!out.commit())
            return failure(ZipStatus::WriteError, dest, r);
        // Done after the commit, because it opens the file by its final name.
        setModified(dest, it.entry.modified);
        ++r.files;
        ++progress.filesDone;
    }
    return r;
}

// Gives one character for each byte: ASCII bytes stay as they are, the others are looked up, so
// 0x81 takes high[1], which is 0x00FC.
QString ZipArchive::fromCp437(const QByteArray& bytes) {
    // The upper half of code page 437; the lower half is ASCII.
    static const char16_t high[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
        0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
        0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
        0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
        0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
        0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
        0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
        0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
        0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
        0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
    };
    QString s;
    s.reserve(bytes.size());
    for (char c : bytes) {
        // char may be signed; without the cast 0x81 would be -127, pass as below 0x80 and miss the
        // table.
        const auto b = static_cast<unsigned char>(c);
        s.append(b < 0x80 ? QChar(b) : QChar(high[b - 0x80]));
    }
    return s;
}

} // namespace platform
