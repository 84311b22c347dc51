/*
 * Collects rows in memory and writes them as a BIFF5 workbook inside a compound file. addRow has
 * put encode each cell as a record in the last sheet's buffer, and starts a further sheet with the
 * header repeated once that one is full. workbook frames the buffers, places the globals with the
 * sheet offsets before them and has compoundFile lay the result out in sectors; save puts those
 * bytes on disc. Building leaves the buffers untouched, so rows can be added and the book saved
 * again.
 */
#include "platform/Biff5Writer.h"

#include "platform/codepage.h"

#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

void u16(QByteArray& b, quint16 v) {
    char d[2];
    qToLittleEndian(v, d);
    b.append(d, 2);
}

void u32(QByteArray& b, quint32 v) {
    char d[4];
    qToLittleEndian(v, d);
    b.append(d, 4);
}

// The length field has 16 bits, so `data` must stay below 65536 bytes; it counts the data without
// the four bytes of id and length.
void record(QByteArray& b, quint16 id, const QByteArray& data) {
    u16(b, id);
    u16(b, quint16(data.size()));
    b.append(data);
}

QByteArray bof(quint16 type) {
    QByteArray d;
    u16(d, 0x0500); // BIFF5
    u16(d, type);   // 0x0005 workbook globals, 0x0010 worksheet
    u16(d, 0x0DBB); // build
    u16(d, 0x07CC); // year
    return d;
}

QByteArray font() {
    QByteArray d;
    u16(d, 200);    // 10 pt
    u16(d, 0);      // options
    u16(d, 0x7FFF); // automatic colour
    u16(d, 400);    // normal weight
    u16(d, 0);      // escapement
    d.append(char(0)).append(char(0)).append(char(0)).append(char(0));
    // The length byte must match the name that follows.
    d.append(char(5)).append("Arial");
    return d;
}

QByteArray xf(bool style) {
    QByteArray d;
    u16(d, 0);                           // font
    u16(d, 0);                           // number format "General"
    u16(d, style ? 0xFFF5 : 0x0001);     // style XF / locked cell XF with parent 0
    d.append(char(0x20));                // general, bottom
    d.append(char(style ? 0x00 : 0xF8)); // attributes used
    u32(d, 0x000020C0);                  // pattern colours
    u32(d, 0);                           // borders
    return d;
}

// put writes this index into each cell, so workbook has to keep its order of 15 style XFs and then
// the cell XF.
constexpr quint16 kCellXf = 15; // the first XF after the 15 style XFs

// Numbered from 1. workbook uses it both to add up the record sizes and to write the records, so
// the two agree.
QByteArray sheetName(int n) {
    return QByteArray("Tabelle") + QByteArray::number(n);
}

constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEnd = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr int kSector = 512;

// An entry is 128 bytes. An empty name gives an unused entry, whose other arguments are ignored.
// The name must be at most 31 characters, since its length field begins at byte 64; that length is
// in bytes with the closing zero, 10 for "Book".
QByteArray dirEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
    QByteArray e(128, '\0');
    if (name.isEmpty()) {
        for (int off : {68, 72, 76})
            qToLittleEndian<quint32>(kFree, e.data() + off);
        return e;
    }
    for (int i = 0; i < name.size(); ++i)
        qToLittleEndian<quint16>(name[i].unicode(), e.data() + 2 * i);
    qToLittleEndian<quint16>(quint16(2 * (name.size() + 1)), e.data() + 64);
    e[66] = char(type);
    e[67] = 1; // black
    qToLittleEndian<quint32>(kFree, e.data() + 68);
    qToLittleEndian<quint32>(kFree, e.data() + 72);
    qToLittleEndian<quint32>(child, e.data() + 76);
    qToLittleEndian<quint32>(start, e.data() + 116);
    qToLittleEndian<quint32>(size, e.data() + 120);
    return e;
}

} // namespace

QByteArray compoundFile(const QString& name, QByteArray stream) {
    // A stream shorter than the cut-off in the header would be looked for in the mini stream,
    // which this file does not have, so it is padded up to that size.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    // Rounds up: 4097 bytes need 9 sectors.
    const quint32 dataSectors = quint32((stream.size() + kSector - 1) / kSector);
    stream.append(QByteArray(int(dataSectors) * kSector - stream.size(), '\0'));
    // Sectors: stream, one directory sector, FAT sectors, DIFAT sectors.
    quint32 fat = 1;
    quint32 difat = 0;
    // The FAT also lists its own sectors and the DIFAT's, so the counts are repeated until they
    // hold. With 127 data sectors the first total is 129, which needs 2 FAT sectors; the next
    // total, 130, still needs 2 and the loop ends.
    for (;;) {
        const quint32 total = dataSectors + 1 + fat + difat;
        const quint32 needFat = (total + 127) / 128;
        // The header has room for 109 FAT sector numbers; a DIFAT sector takes 127 more and a
        // link, so 110 FAT sectors need one.
        const quint32 needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fat && needDifat == difat)
            break;
        fat = needFat;
        difat = needDifat;
    }
    // Sector numbers do not count the header, so the stream starts at sector 0 and sector n lies
    // at byte (n + 1) * 512.
    const quint32 dirSector = dataSectors;
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + fat;

    std::vector<quint32> table(size_t(fat) * 128, kFree);
    // Chains the stream's sectors: with 8 of them, 0 points to 1 and so on up to 7, which holds
    // the end mark.
    for (quint32 i = 0; i < dataSectors; ++i)
        table[i] = i + 1 < dataSectors ? i + 1 : kEnd;
    table[dirSector] = kEnd;
    for (quint32 i = 0; i < fat; ++i)
        table[firstFat + i] = kFatSect;
    for (quint32 i = 0; i < difat; ++i)
        table[firstDifat + i] = kDifSect;

    QByteArray out;
    out.reserve(int((1 + dataSectors + 1 + fat + difat) * kSector));
    // Header.
    out.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.append(QByteArray(16, '\0'));
    u16(out, 0x003E);
    u16(out, 0x0003);
    u16(out, 0xFFFE);
    u16(out, 9); // 512-byte sectors
    u16(out, 6); // 64-byte mini sectors
    out.append(QByteArray(6, '\0'));
    u32(out, 0); // directory sectors (version 3)
    u32(out, fat);
    u32(out, dirSector);
    u32(out, 0);    // transaction
    u32(out, 4096); // mini stream cut-off
    u32(out, kEnd); // no mini FAT
    u32(out, 0);
    u32(out, difat ? firstDifat : kEnd);
    u32(out, difat);
    // 76 bytes are written so far; these 109 numbers of 4 bytes fill the header to 512.
    for (quint32 i = 0; i < 109; ++i)
        u32(out, i < fat ? firstFat + i : kFree);

    out.append(stream);
    QByteArray dir;
    dir.append(dirEntry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0));
    // The size is that of the padded stream, zeros included.
    dir.append(dirEntry(name, 2, kFree, 0, quint32(stream.size())));
    // Two unused entries complete the four that fill the one directory sector.
    dir.append(dirEntry({}, 0, 0, 0, 0));
    dir.append(dirEntry({}, 0, 0, 0, 0));
    out.append(dir);
    for (quint32 v : table)
        u32(out, v);
    for (quint32 d = 0; d < difat; ++d) {
        for (quint32 i = 0; i < 127; ++i) {
            // Continues after the header's 109: the first DIFAT sector covers 109 to 235, the
            // second starts at 236.
            const quint32 index = 109 + d * 127 + i;
            u32(out, index < fat ? firstFat + index : kFree);
        }
        u32(out, d + 1 < difat ? firstDifat + d + 1 : kEnd);
    }
    return out;
}

// `cols_` is taken from the member, as the parameter has already been moved from.
Biff5Writer::Biff5Writer(QStringList header) : header_(std::move(header)), cols_(int(header_.size())) {
    startSheet();
}

void Biff5Writer::startSheet() {
    sheets_.emplace_back();
    sheetRows_.push_back(0);
    for (int c = 0; c < header_.size(); ++c)
        put(header_[c], 0, c);
    // The header row counts even when the header is empty, so data starts at row 1.
    sheetRows_.back() = 1;
}

void Biff5Writer::addRow(const QVariantList& cells) {
    // Tested before writing, so a further sheet is opened when a row needs it and not as soon as
    // the last one is full.
    if (sheetRows_.back() >= kMaxSheetRows)
        startSheet();
    const int row = sheetRows_.back();
    // Kept as the widest row of the whole book, since a row may be wider than the header; workbook
    // gives this width to each sheet.
    cols_ = std::max(cols_, int(cells.size()));
    for (int c = 0; c < cells.size(); ++c)
        put(cells[c], row, c);
    sheetRows_.back() = row + 1;
}

int Biff5Writer::sheetCount() const {
    return int(sheets_.size());
}

void Biff5Writer::put(const QVariant& cell, int row, int col) {
    // An empty cell writes no record, yet addRow still moves on a row, so a row of empty cells
    // stays as a blank line.
    if (!cell.isValid() || cell.isNull())
        return;
    QByteArray d;
    u16(d, quint16(row));
    u16(d, quint16(col));
    u16(d, kCellXf);
    // Numbers are stored as 8-byte doubles, so whole numbers beyond 2^53 may lose their last
    // digits. Other types, such as dates and booleans, go out as their text.
    switch (cell.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const double v = cell.toDouble();
        char bytes[8];
        std::memcpy(bytes, &v, 8);
        if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN)
            std::reverse(bytes, bytes + 8);
        d.append(bytes, 8);
        record(sheets_.back(), 0x0203, d);
        return;
    }
    default:
        break;
    }
    const QString text = cell.toString().left(kMaxLabelLength);
    if (text.isEmpty())
        return;
    const QByteArray bytes = codepage::toWindows1252(text);
    u16(d, quint16(bytes.size()));
    d.append(bytes);
    record(sheets_.back(), 0x0204, d);
}

QByteArray Biff5Writer::workbook() const {
    // The sheet substreams, each BOF, DIMENSIONS, its cells, EOF.
    std::vector<QByteArray> streams;
    for (size_t s = 0; s < sheets_.size(); ++s) {
        QByteArray b;
        record(b, 0x0809, bof(0x0010));
        QByteArray dim;
        u16(dim, 0);
        u16(dim, quint16(sheetRows_[s]));
        u16(dim, 0);
        u16(dim, quint16(cols_));
        u16(dim, 0);
        record(b, 0x0000, dim);
        b.append(sheets_[s]);
        record(b, 0x000A, {});
        streams.push_back(std::move(b));
    }
    // Globals: BOF, CODEPAGE, fonts, XFs, BOUNDSHEETs, EOF. The sheet offsets depend only on the
    // globals' size, which the names fix.
    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    QByteArray cp;
    u16(cp, 1252);
    record(globals, 0x0042, cp);
    for (int i = 0; i < 4; ++i) // font index 4 is never used; four fonts fill 0 to 3
        record(globals, 0x0031, font());
    for (int i = 0; i < 15; ++i)
        record(globals, 0x00E0, xf(true));
    record(globals, 0x00E0, xf(false));
    int boundSize = 0;
    for (size_t s = 0; s < streams.size(); ++s)
        boundSize += 4 + 4 + 2 + 1 + sheetName(int(s) + 1).size();
    // Counted from the start of the book stream, not of the file. The 4 is the globals' closing
    // EOF record; a BOUNDSHEET for "Tabelle1" takes 19 bytes, and each later sheet starts where
    // the one before it ends.
    quint32 offset = quint32(globals.size() + boundSize + 4);
    for (size_t s = 0; s < streams.size(); ++s) {
        QByteArray d;
        u32(d, offset);
        d.append(char(0)).append(char(0));
        const QByteArray n = sheetName(int(s) + 1);
        d.append(char(n.size())).append(n);
        record(globals, 0x0085, d);
        offset += quint32(streams[s].size());
    }
    record(globals, 0x000A, {});
    QByteArray book = globals;
    for (const QByteArray& s : streams)
        book.append(s);
    // BIFF5 readers look for the workbook under this stream name.
    return compoundFile(QStringLiteral("Book"), std::move(book));
}

bool Biff5Writer::save(const QString& path, QString* error) const {
    QSaveFile file(path);
    const QByteArray bytes = workbook();
    // QSaveFile writes to a temporary file and replaces the target in commit, so after a failure
    // at any of the three steps a file already at `path` is still there.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace platform
