/*
 * Implements the low-level pieces for reading and writing ZIP entries: minizip file callbacks that
 * work on a QIODevice, DOS time conversion, the PKWARE stream cipher, an encoder and a decoder for
 * entry data, and a check of entry names. Data pass through an encoder or decoder block by block:
 * begin() sets up zlib and the cipher, feed() appends its result to the caller's buffer, and for
 * decoding finish() gives the verdict after the last block. Writing compresses first and then
 * encrypts; reading decrypts first and then inflates. The cipher keys advance with each byte, so
 * blocks must arrive in order and without gaps.
 */
#include "platform/ZipArchiveSupport.h"

#include <QIODevice>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>

namespace platform::zipsupport {

namespace {

constexpr int kMemLevel = 8; // zlib's default, as minizip uses it

QIODevice* device(voidpf stream) {
    return static_cast<QIODevice*>(stream);
}

voidpf ZCALLBACK openDevice(voidpf, const void* path, int) {
    // The device is already open; minizip only keeps the pointer.
    return const_cast<void*>(path);
}

uLong ZCALLBACK readDevice(voidpf, voidpf stream, void* buf, uLong size) {
    const qint64 n = device(stream)->read(static_cast<char*>(buf), static_cast<qint64>(size));
    // The return type is unsigned, so a device error (-1) has to become 0; cast directly it would
    // look like a huge byte count.
    return n < 0 ? 0 : static_cast<uLong>(n);
}

uLong ZCALLBACK writeDevice(voidpf, voidpf stream, const void* buf, uLong size) {
    const qint64 n = device(stream)->write(static_cast<const char*>(buf), static_cast<qint64>(size));
    return n < 0 ? 0 : static_cast<uLong>(n);
}

ZPOS64_T ZCALLBACK tellDevice(voidpf, voidpf stream) {
    const qint64 pos = device(stream)->pos();
    return static_cast<ZPOS64_T>(pos);
}

// Turns minizip's origin and offset into an absolute position. With a 1000-byte device, origin END
// and offset -22 the target is 978; a target before the start is refused with -1.
long ZCALLBACK seekDevice(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    QIODevice* dev = device(stream);
    qint64 base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = dev->pos();
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = dev->size();
        break;
    default:
        return -1;
    }
    // minizip passes negative offsets relative to the end as wrapped unsigned values.
    const qint64 target = base + static_cast<qint64>(offset);
    if (target < 0)
        return -1;
    return dev->seek(target) ? 0 : -1;
}

// Leaves the device open, since minizip did not open it. Whoever owns the device closes it, and it
// must outlive the minizip handle.
int ZCALLBACK closeDevice(voidpf, voidpf) {
    return 0;
}

int ZCALLBACK errorDevice(voidpf, voidpf) {
    return 0;
}

// A component Windows would read as ".." or as nothing once it drops trailing dots and blanks.
bool onlyDotsAndBlanks(const QString& part) {
    for (QChar c : part) {
        if (c != u'.' && c != u' ')
            return false;
    }
    return true;
}

} // namespace

// The device pointer travels in place of the path given to minizip's open call, comes back from
// openDevice as the stream, and so reaches the other callbacks. That is why opaque can stay null.
zlib_filefunc64_def deviceFileFuncs() {
    zlib_filefunc64_def f{};
    f.zopen64_file = openDevice;
    f.zread_file = readDevice;
    f.zwrite_file = writeDevice;
    f.ztell64_file = tellDevice;
    f.zseek64_file = seekDevice;
    f.zclose_file = closeDevice;
    f.zerror_file = errorDevice;
    f.opaque = nullptr;
    return f;
}

// Packs local time into 32 bits, date in the upper half, with seconds halved to fit five bits.
// 2024-05-17 13:45:31 gives date 22705 and clock 28079, and reads back as 13:45:30.
uLong toDosDateTime(const QDateTime& time) {
    QDateTime t = time.toLocalTime();
    const QDate d = t.date();
    const QTime tm = t.time();
    // The year field holds 0 to 127 counted from 1980, so times outside 1980 to 2107 are clamped
    // to the nearest end; an invalid time gets the lower one.
    if (!t.isValid() || d.year() < 1980)
        return (1u << 16) | (1u << 21); // 1980-01-01 00:00:00
    if (d.year() > 2107)
        return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    const uLong date = (static_cast<uLong>(d.year() - 1980) << 9) | (static_cast<uLong>(d.month()) << 5) |
                       static_cast<uLong>(d.day());
    const uLong clock = (static_cast<uLong>(tm.hour()) << 11) | (static_cast<uLong>(tm.minute()) << 5) |
                        static_cast<uLong>(tm.second() / 2);
    return (date << 16) | clock;
}

QDateTime fromDosDateTime(uLong dos) {
    const int year = static_cast<int>((dos >> 25) & 0x7f) + 1980;
    const int month = static_cast<int>((dos >> 21) & 0x0f);
    const int day = static_cast<int>((dos >> 16) & 0x1f);
    const int hour = static_cast<int>((dos >> 11) & 0x1f);
    const int minute = static_cast<int>((dos >> 5) & 0x3f);
    const int second = static_cast<int>(dos & 0x1f) * 2;
    const QDate date(year, month, day);
    const QTime clock(hour, minute, second);
    // Month or day 0, as in an all-zero field, yields an invalid QDateTime. A bad clock alone,
    // such as hour 31, keeps the date and falls back to midnight.
    if (!date.isValid())
        return {};
    return QDateTime(date, clock.isValid() ? clock : QTime(0, 0));
}

PkwareCipher::PkwareCipher(const QByteArray& password) {
    for (char c : password)
        update(static_cast<quint8>(c));
}

// Derives the next mask byte from the low 16 bits of k2_ without changing the keys. For k2_ =
// 0x1234, t is 0x1236, and bits 8 to 15 of 0x1236 * 0x1237 give 0xB5.
quint8 PkwareCipher::streamByte() const {
    const quint32 t = (k2_ | 2u) & 0xffffu;
    return static_cast<quint8>((t * (t ^ 1u)) >> 8);
}

// The order matters: k1_ uses the new k0_, and k2_ uses the top byte of the new k1_. The
// arithmetic relies on unsigned 32-bit wraparound.
void PkwareCipher::update(quint8 plain) {
    static const z_crc_t* table = get_crc_table();
    auto step = [](quint32 crc, quint8 c) {
        return static_cast<quint32>(table[(crc ^ c) & 0xffu]) ^ (crc >> 8);
    };
    k0_ = step(k0_, plain);
    k1_ = (k1_ + (k0_ & 0xffu)) * 134775813u + 1u;
    k2_ = step(k2_, static_cast<quint8>(k1_ >> 24));
}

void PkwareCipher::encrypt(char* data, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i) {
        const auto plain = static_cast<quint8>(data[i]);
        data[i] = static_cast<char>(plain ^ streamByte());
        // The keys advance with the plain byte, not the encrypted one, so decrypt() must recover
        // each byte before it updates. Otherwise the two sides drift apart.
        update(plain);
    }
}

void PkwareCipher::decrypt(char* data, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i) {
        const auto plain = static_cast<quint8>(static_cast<quint8>(data[i]) ^ streamByte());
        data[i] = static_cast<char>(plain);
        update(plain);
    }
}

// Decrypts a copy of the 12-byte header and compares its last byte. A wrong password still matches
// about once in 256 tries, so a true result does not prove the password; the CRC comparison in
// finish() does more.
bool pkwarePasswordMatches(const QByteArray& header, const QByteArray& password, quint8 checkByte) {
    if (header.size() < 12)
        return false;
    QByteArray plain = header.left(12);
    PkwareCipher(password).decrypt(plain.data(), plain.size());
    return static_cast<quint8>(plain[11]) == checkByte;
}

EntryEncoder::~EntryEncoder() {
    if (deflating_)
        deflateEnd(&z_);
}

bool EntryEncoder::begin(int method, int level, const QByteArray& password, quint32 crc, QByteArray& out) {
    if (method == Z_DEFLATED) {
        // Negative window bits select raw deflate, because ZIP entries carry no zlib header or
        // trailer. The decoder has to use the same setting.
        if (deflateInit2(&z_, level, Z_DEFLATED, -MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        deflating_ = true;
    }
    if (!password.isEmpty()) {
        cipher_.emplace(password);
        QByteArray header(12, '\0');
        for (int i = 0; i < 10; ++i)
            header[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
        // The CRC must be known before any data are written, since its top two bytes end the
        // header: 0x12345678 gives 0x34 and then 0x12. The same cipher then continues into the
        // data, and the 12 bytes count as part of the entry's output.
        header[10] = static_cast<char>((crc >> 16) & 0xffu);
        header[11] = static_cast<char>(crc >> 24);
        cipher_->encrypt(header.data(), header.size());
        out += header;
    }
    return true;
}

bool EntryEncoder::feed(const char* data, qsizetype n, bool last, QByteArray& out) {
    // The buffer may already hold earlier output, such as the header from begin(). Only bytes from
    // here on are encrypted below; running over older ones would encrypt them twice.
    const qsizetype start = out.size();
    if (!deflating_) {
        out.append(data, n);
    } else {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z_.avail_in = static_cast<uInt>(n);
        char chunk[16384];
        int rc = Z_OK;
        do {
            z_.next_out = reinterpret_cast<Bytef*>(chunk);
            z_.avail_out = sizeof chunk;
            rc = deflate(&z_, last ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR)
                return false;
            // A full chunk means more output may be waiting, so the loop goes round again. 40000
            // pending bytes leave as 16384, 16384 and 7232. With last set it also runs until the
            // stream end is written, without which the decoder's finish() fails.
            out.append(chunk, static_cast<qsizetype>(sizeof chunk - z_.avail_out));
        } while (z_.avail_out == 0 || (last && rc != Z_STREAM_END));
    }
    if (cipher_)
        cipher_->encrypt(out.data() + start, out.size() - start);
    return true;
}

EntryDecoder::~EntryDecoder() {
    if (inflating_)
        inflateEnd(&z_);
}

bool EntryDecoder::begin(int method, const QByteArray& password, bool encrypted) {
    crc_ = static_cast<quint32>(crc32(0L, Z_NULL, 0));
    if (method == Z_DEFLATED) {
        if (inflateInit2(&z_, -MAX_WBITS) != Z_OK)
            return false;
        inflating_ = true;
    } else if (method != 0) {
        return false;
    }
    if (encrypted) {
        cipher_.emplace(password);
        headerLeft_ = 12;
    }
    return true;
}

bool EntryDecoder::feed(const char* raw, qsizetype n, QByteArray& out) {
    QByteArray buf(raw, n);
    if (cipher_)
        cipher_->decrypt(buf.data(), buf.size());
    // The encryption header may be split across blocks: a first block of 5 bytes leaves 7 to skip
    // in the next. It is decrypted above all the same, because the keys must pass through it
    // before the data.
    qsizetype skip = std::min<qsizetype>(headerLeft_, buf.size());
    headerLeft_ -= static_cast<int>(skip);
    const qsizetype start = out.size();
    if (!inflating_) {
        out.append(buf.constData() + skip, buf.size() - skip);
    } else if (buf.size() > skip) {
        if (ended_)
            return false; // data after the end of the deflate stream
        z_.next_in = reinterpret_cast<Bytef*>(buf.data() + skip);
        z_.avail_in = static_cast<uInt>(buf.size() - skip);
        char chunk[65536];
        // Go on while input is left or the last call filled the whole chunk (output pending).
        while (!ended_) {
            z_.next_out = reinterpret_cast<Bytef*>(chunk);
            z_.avail_out = sizeof chunk;
            const int rc = inflate(&z_, Z_NO_FLUSH);
            if (rc == Z_BUF_ERROR)
                break; // nothing more to do with this input
            if (rc != Z_OK && rc != Z_STREAM_END)
                return false;
            out.append(chunk, static_cast<qsizetype>(sizeof chunk - z_.avail_out));
            ended_ = rc == Z_STREAM_END;
            if (z_.avail_in == 0 && z_.avail_out != 0)
                break;
        }
        if (ended_ && z_.avail_in > 0)
            return false; // data after the end of the deflate stream
    }
    const qsizetype added = out.size() - start;
    // The checksum and size cover the unpacked bytes added by this call, which is what the archive
    // records for an entry.
    crc_ = static_cast<quint32>(
        crc32(crc_, reinterpret_cast<const Bytef*>(out.constData() + start), static_cast<uInt>(added)));
    size_ += added;
    return true;
}

// Call after the last block. A cut-off header or an unfinished deflate stream fails even before
// CRC and size are compared; stored entries have no end marker and rest on those two alone.
bool EntryDecoder::finish(quint32 crc, qint64 size) const {
    return headerLeft_ == 0 && (!inflating_ || ended_) && crc_ == crc && size_ == size;
}

// Returns the cleaned path with "/" separators, or an empty string when the name is refused.
// "a\b/./c" becomes "a/b/c", and "dir/" loses its trailing slash. A name made only of "." parts
// also comes back empty.
QString safeRelativePath(const QString& entryName) {
    QString name = entryName;
    name.replace(u'\\', u'/');
    if (name.isEmpty() || name.startsWith(u'/'))
        return {};
    QStringList kept;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        // This test must come before the next one, which would otherwise refuse a harmless "."
        // along with ".." and "...".
        if (part == u".")
            continue;
        if (onlyDotsAndBlanks(part))
            return {};
        for (QChar c : part) {
            // ':' is a drive letter or an alternate data stream on Windows.
            if (c.unicode() < 0x20 || c == u':')
                return {};
        }
        kept << part;
    }
    return kept.join(u'/');
}

} // namespace platform::zipsupport
