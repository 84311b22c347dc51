// Private helpers of ZipArchive: minizip file functions over a QIODevice, DOS time stamps,
// the check of a traditional PKWARE password and the check of entry paths.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

#include <minizip/ioapi.h>
#include <zlib.h>

class QIODevice;

namespace platform::zipsupport {

// File functions for zipOpen2_64/unzOpen2_64. The "path" handed to minizip is a QIODevice*
// that the caller has opened and closes itself, so Qt does the file handling on every system.
zlib_filefunc64_def deviceFileFuncs();

// MS-DOS date and time (date in the high word) of a local time; clamped to 1980 … 2107.
uLong toDosDateTime(const QDateTime& time);
QDateTime fromDosDateTime(uLong dosDateTime);

// Traditional PKWARE encryption. minizip 1.1 as shipped cannot be used for it (its reader is
// built without decryption, and its writer's keys go wrong where long has 64 bits), so entries
// go through minizip raw and are encrypted and compressed here.
class PkwareCipher {
public:
    explicit PkwareCipher(const QByteArray& password);
    void encrypt(char* data, qsizetype n);
    void decrypt(char* data, qsizetype n);

private:
    quint8 streamByte() const;
    void update(quint8 plain);
    quint32 k0_ = 0x12345678u, k1_ = 0x23456789u, k2_ = 0x34567890u;
};

// Decrypts the 12-byte encryption header with the password and compares its last byte with
// the check byte (high byte of the CRC, or of the DOS time when the sizes follow the data).
bool pkwarePasswordMatches(const QByteArray& header, const QByteArray& password, quint8 checkByte);

// Turns a file's bytes into an entry's raw data: deflated (method 8) or stored (0), then
// encrypted when a password is given. The CRC must be known before for the encryption header.
class EntryEncoder {
public:
    EntryEncoder() = default;
    ~EntryEncoder();
    EntryEncoder(const EntryEncoder&) = delete;
    EntryEncoder& operator=(const EntryEncoder&) = delete;

    // Puts the encryption header (if any) into out.
    bool begin(int method, int level, const QByteArray& password, quint32 crc, QByteArray& out);
    // Appends the raw data for the input; last flushes the compressor.
    bool feed(const char* data, qsizetype n, bool last, QByteArray& out);

private:
    bool deflating_ = false;
    z_stream z_{};
    std::optional<PkwareCipher> cipher_;
};

// The reverse: an entry's raw data (encryption header first, if any) to the file's bytes,
// checking the CRC and the size at the end.
class EntryDecoder {
public:
    EntryDecoder() = default;
    ~EntryDecoder();
    EntryDecoder(const EntryDecoder&) = delete;
    EntryDecoder& operator=(const EntryDecoder&) = delete;

    bool begin(int method, const QByteArray& password, bool encrypted);
    // Appends the decoded bytes; false when the data are damaged.
    bool feed(const char* raw, qsizetype n, QByteArray& out);
    // True when the whole stream was read and matches the CRC and the size.
    bool finish(quint32 crc, qint64 size) const;

private:
    bool inflating_ = false;
    bool ended_ = false;
    z_stream z_{};
    std::optional<PkwareCipher> cipher_;
    int headerLeft_ = 0;
    quint32 crc_ = 0;
    qint64 size_ = 0;
};

// The entry's path as "a/b/c" when it stays below the target folder; an empty string when it
// is absolute, names a drive, holds ".." or characters no file name may hold.
QString safeRelativePath(const QString& entryName);

} // namespace platform::zipsupport
