/*
 * Reads a DTAUS debit file from front to back and reports each deviation from the record layout as
 * a test failure with its byte position. The bytes are cut into 128-byte parts, whose fields are
 * checked for digits, blanks, fixed values or upper-case text. The A record comes first, because
 * its bank code and account must recur in each C record. While the C records are walked their
 * accounts, bank codes and amounts are summed, and the E record is compared with these sums at the
 * end. Most faults let the reading go on; a wrong file length or a cut C record ends it with what
 * was read so far.
 */
#include "dues/dtaus_checker.h"

#include <gtest/gtest.h>

#include <QFile>

namespace dtest {

namespace {

// A 1252 byte as a character (only the bytes the tests use beyond ASCII matter here).
QString decode(const QByteArray& b) {
    QString s;
    for (char ch : b) {
        // char may be signed: without the cast 0xC4 would be -60 and pass for ASCII.
        const auto u = static_cast<unsigned char>(ch);
        s += u < 0x80 ? QChar(u) : u == 0x80 ? QChar(0x20AC) : QChar(u); // Latin-1 range above 0x9F
    }
    return s;
}

class Part {
public:
    // mid() clips at the end of the file, so a part that begins too late is merely short and fails
    // its field checks.
    Part(const QByteArray& all, qsizetype offset) : bytes_(all.mid(offset, 128)), offset_(offset) {}

    // Field at 1-based byte position `from`, `width` bytes.
    QByteArray raw(int from, int width) const { return bytes_.mid(from - 1, width); }
    // Turns a position in the part into one in the file: field 6 of the part at offset 128 is byte
    // 134.
    QString where(int from) const { return QStringLiteral("byte %1 of the file").arg(offset_ + from); }

    void literal(int from, const QByteArray& expected) const {
        EXPECT_EQ(raw(from, int(expected.size())), expected) << where(from).toStdString();
    }
    void blank(int from, int width) const { literal(from, QByteArray(width, ' ')); }
    // Every byte of the field must be a digit, zero-filled on the left; blanks are a fault. After
    // a failure the value is 0 and the check goes on. The widest fields have 17 digits and fit in
    // 64 bits.
    uint64_t number(int from, int width) const {
        const QByteArray f = raw(from, width);
        bool digits = f.size() == width;
        for (char ch : f)
            digits = digits && ch >= '0' && ch <= '9';
        EXPECT_TRUE(digits) << "digits expected at " << where(from).toStdString() << ": [" << f.toStdString()
                            << "]";
        return f.toULongLong();
    }
    // A text: upper case, left-aligned, blank-filled; answers it without the filling.
    QString text(int from, int width) const {
        const QString s = decode(raw(from, width));
        EXPECT_EQ(s, s.toUpper()) << "upper case expected at " << where(from).toStdString();
        // A field of blanks only is allowed and gives an empty text; a blank in front of other
        // characters is not.
        EXPECT_FALSE(s.startsWith(QLatin1Char(' ')) && !s.trimmed().isEmpty())
            << "left-aligned text expected at " << where(from).toStdString();
        QString t = s;
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        return t;
    }

private:
    QByteArray bytes_;
    qsizetype offset_;
};

} // namespace

DtausFileContent checkDtaus(const QByteArray& file) {
    DtausFileContent out;
    EXPECT_FALSE(file.contains('\r')) << "carriage return in the file";
    EXPECT_FALSE(file.contains('\n')) << "line feed in the file";
    EXPECT_EQ(file.size() % 128, 0) << "file length " << file.size();
    if (file.size() < 256 || file.size() % 128 != 0) {
        ADD_FAILURE() << "no A and E record";
        return out;
    }
    const Part a(file, 0);
    a.literal(1, "0128A");
    a.literal(6, "LK");
    out.blzHouse = QString::fromLatin1(a.raw(8, 8));
    // Called for its digit check alone; the code itself is kept as text above, which preserves
    // leading zeros.
    a.number(8, 8);
    a.literal(16, "00000000");
    out.payee = a.text(24, 27);
    out.date = QString::fromLatin1(a.raw(51, 6));
    a.number(51, 6);
    a.blank(57, 4);
    out.kontoHouse = a.number(61, 10);
    a.literal(71, "0000000000");
    a.blank(81, 47);
    a.literal(128, "1");

    qsizetype at = 128;
    uint64_t sumKto = 0, sumBlz = 0, sumCents = 0;
    // Stops when a single part is left, the E record. With 512 bytes it enters at 128, moves on by
    // two parts to 384 and ends, since 384 + 128 is not below 512.
    while (at + 128 < file.size()) {
        const Part p1(file, at);
        DtausDebit d;
        d.lang = QString::fromLatin1(p1.raw(1, 4));
        const uint64_t lang = p1.number(1, 4);
        // A C record counts 187 bytes plus 29 for each of up to six extensions, hence 187 to 361
        // in steps of 29.
        EXPECT_TRUE(lang >= 187 && lang <= 361 && (lang - 187) % 29 == 0) << p1.where(1).toStdString();
        const int n = int((lang - 187) / 29);
        // The second part has room for two extensions, so a third one calls for a third part.
        d.parts = n >= 3 ? 3 : 2;
        // The one added part is the E record, which must still follow. Checked before the later
        // parts are read.
        if (at + 128 * (d.parts + 1) > file.size()) {
            ADD_FAILURE() << "C record cut short at " << at;
            return out;
        }
        p1.literal(5, "C");
        EXPECT_EQ(p1.raw(6, 8), out.blzHouse.toLatin1()) << p1.where(6).toStdString();
        d.blzPayer = QString::fromLatin1(p1.raw(14, 8));
        d.konto = p1.number(22, 10);
        p1.literal(32, "0000000000000");
        p1.literal(45, "05000");
        p1.blank(50, 1);
        p1.literal(51, "00000000000");
        EXPECT_EQ(p1.raw(62, 8), out.blzHouse.toLatin1()) << p1.where(62).toStdString();
        EXPECT_EQ(p1.number(70, 10), out.kontoHouse) << p1.where(70).toStdString();
        d.cents = p1.number(80, 11);
        p1.blank(91, 3);
        d.name = p1.text(94, 27);
        p1.blank(121, 8);

        const Part p2(file, at + 128);
        d.payee = p2.text(1, 27);
        d.lines << p2.text(28, 27);
        p2.literal(55, "1");
        p2.blank(56, 2);
        EXPECT_EQ(int(p2.number(58, 2)), n) << p2.where(58).toStdString();
        // Each slot takes 29 bytes, the kind 02 and 27 of text. A slot beyond the record's number
        // of extensions must be blank.
        const int slots2[] = {60, 89};
        for (int k = 0; k < 2; ++k) {
            if (n > k) {
                p2.literal(slots2[k], "02");
                d.lines << p2.text(slots2[k] + 2, 27);
            } else {
                p2.blank(slots2[k], 29);
            }
        }
        p2.blank(118, 11);
        if (d.parts == 3) {
            const Part p3(file, at + 256);
            for (int k = 0; k < 4; ++k) {
                // Slots at 1, 30, 59 and 88; the first two extensions are in part two, hence k +
                // 2. Four lines of purpose mean n = 3, which fills only the first slot here.
                const int from = 1 + 29 * k;
                if (n > k + 2) {
                    p3.literal(from, "02");
                    d.lines << p3.text(from + 2, 27);
                } else {
                    p3.blank(from, 29);
                }
            }
            p3.blank(117, 12);
        }
        // The bank code's numeric value: leading digits after any leading blanks.
        sumBlz += d.blzPayer.trimmed().section(QLatin1Char(' '), 0, 0).toULongLong();
        sumKto += d.konto;
        sumCents += d.cents;
        at += 128 * d.parts;
        out.debits.push_back(d);
    }
    EXPECT_EQ(at + 128, file.size()) << "parts after the C records";
    const Part e(file, at);
    e.literal(1, "0128E");
    e.blank(6, 5);
    EXPECT_EQ(e.number(11, 7), out.debits.size()) << "E4";
    e.literal(18, "0000000000000");
    EXPECT_EQ(e.number(31, 17), sumKto) << "E6";
    EXPECT_EQ(e.number(48, 17), sumBlz) << "E7";
    EXPECT_EQ(e.number(65, 13), sumCents) << "E8";
    e.blank(78, 51);
    return out;
}

DtausFileContent checkDtausFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, which checkDtaus reports as well, so the caller
    // gets an empty result.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return checkDtaus(f.readAll());
}

} // namespace dtest
