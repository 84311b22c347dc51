#include "dues/dtaus_writer.h"

#include "platform/codepage.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace dues {

namespace {

const QString kFehler = QStringLiteral("DTAUS - Fehler");

// One byte per character in Windows-1252: a character the code page lacks, and any control
// character (no line end may enter the file), becomes a blank.
QByteArray encode(const QString& text) {
    QString clean = text;
    for (QChar& ch : clean)
        if (ch.unicode() < 0x20 || (ch.unicode() >= 0x7F && ch.unicode() <= 0x9F))
            ch = QLatin1Char(' ');
    return platform::codepage::toWindows1252(clean, nullptr, ' ');
}

bool asciiSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The byte of each ASCII character in a text field: upper case, a control character a blank.
struct AsciiBytes {
    char of[0x80];
    constexpr AsciiBytes() : of{} {
        for (int c = 0; c < 0x80; ++c)
            of[c] = c < 0x20 || c == 0x7F ? ' ' : c >= 'a' && c <= 'z' ? char(c - 0x20) : char(c);
    }
};
constexpr AsciiBytes kAscii;

const char16_t* chars(const QString& s) {
    return reinterpret_cast<const char16_t*>(s.constData());
}

// The number the leading digits of a text give (leading blanks skipped; an empty text is 0).
uint64_t numeric(const QString& s) {
    const char16_t* p = chars(s);
    const char16_t* e = p + s.size();
    while (p < e && *p == u' ')
        ++p;
    uint64_t v = 0;
    for (; p < e && *p >= u'0' && *p <= u'9'; ++p)
        v = v * 10 + uint64_t(*p - u'0');
    return v;
}

// Writes the fields of the parts one after the other into the file's buffer. A run's file has
// a few hundred thousand fields, so each is formatted in place, without a string of its own.
class Fields {
public:
    explicit Fields(char* at) : p_(at) {}

    // A text field: trimmed, upper case, left-aligned, filled with blanks, cut to its width.
    // Where a field's text was written last: the debits of a run share most of their texts (the
    // house bank, the payee, the purpose), and a text shared with the last record's field is
    // copied from there without being read again.
    struct Last {
        const QChar* data = nullptr;
        qsizetype size = -1;
        const char* at = nullptr;
    };

    void text(const QString& s, int width, Last& last) {
        if (s.constData() == last.data && s.size() == last.size) {
            std::memcpy(p_, last.at, size_t(width));
            p_ += width;
            return;
        }
        last = {s.constData(), s.size(), p_};
        text(s, width);
    }

    // A character beyond ASCII in what is written hands the field to the wide path; one beyond
    // the cut changes nothing before it.
    void text(const QString& s, int width) {
        const char16_t* b = chars(s);
        const char16_t* e = b + s.size();
        while (b < e && asciiSpace(*b))
            ++b;
        while (e > b && asciiSpace(e[-1]))
            --e;
        const int n = int(std::min<qsizetype>(e - b, width));
        for (int i = 0; i < n; ++i) {
            const char16_t c = b[i];
            if (c >= 0x80)
                return wideText(s, width);
            p_[i] = kAscii.of[c];
        }
        p_ += n;
        fill(' ', width - n);
    }
    // A number field: right-aligned with leading zeros (only the lowest digits when it is wider).
    void digits(uint64_t v, int width) {
        for (int i = width - 1; i >= 0; --i, v /= 10)
            p_[i] = char('0' + v % 10);
        p_ += width;
    }
    void copy(const char* from, int n) {
        std::memcpy(p_, from, size_t(n));
        p_ += n;
    }
    void literal(const char* s) {
        const size_t n = std::strlen(s);
        std::memcpy(p_, s, n);
        p_ += n;
    }
    void fill(char c, int n) {
        std::memset(p_, c, size_t(n));
        p_ += n;
    }
    // An extension slot: its kind and text when the record has that many extensions, else blanks.
    void slot(bool used, const QString& kind, const QString& line, Last (&last)[2]) {
        if (!used)
            return fill(' ', 29);
        text(kind, 2, last[0]);
        text(line, 27, last[1]);
    }

private:
    // Beyond ASCII upper case may change the length and the code page may lack a character.
    void wideText(const QString& s, int width) {
        const QByteArray b = encode(s.trimmed().toUpper()).left(width);
        std::memcpy(p_, b.constData(), size_t(b.size()));
        p_ += b.size();
        fill(' ', width - int(b.size()));
    }

    char* p_;
};

// The numeric value of a text, read again only when the text is not the one read last.
class Numeric {
public:
    uint64_t operator()(const QString& s) {
        if (s.constData() != data_ || s.size() != size_) {
            data_ = s.constData();
            size_ = s.size();
            value_ = numeric(s);
        }
        return value_;
    }

private:
    const QChar* data_ = nullptr;
    qsizetype size_ = -1;
    uint64_t value_ = 0;
};

} // namespace

QString m_transform(const QString& s) {
    QString t = s;
    t.replace(QChar(0x00DF), QStringLiteral("ss"));
    t.replace(QChar(0x00F6), QStringLiteral("oe"));
    t.replace(QChar(0x00E4), QStringLiteral("ae"));
    t.replace(QChar(0x00FC), QStringLiteral("ue"));
    return t.toUpper();
}

namespace {

// Formats the parts of a file in order, whole records at a time, into the buffer it is given.
class DtausFormatter {
public:
    DtausFormatter(const ASatz& a, const std::vector<CSatz>& c) : a_(a), c_(c), extension_(c.size()) {
        records_.reserve(c.size() * 2 + 2);
        records_.push_back('A');
        Numeric extensionsOf;
        for (size_t i = 0; i < c.size(); ++i) {
            extension_[i] = char(std::min<uint64_t>(extensionsOf(c[i].f_18), 6));
            records_.insert(records_.end(), extension_[i] >= 3 ? 3 : 2, 'C');
        }
        records_.push_back('E');
    }

    // The record of every part: 'A', 'C' or 'E'.
    const std::vector<char>& records() const { return records_; }

    // Formats the next parts into `at`, at most `room` of them (at least 3); answers how many.
    qsizetype next(char* at, qsizetype room) {
        // A text shared with the last record is copied from where it was written, so only within
        // one buffer.
        last_ = {};
        Fields out(at);
        qsizetype parts = 0;
        if (!headerDone_) {
            header(out);
            headerDone_ = true;
            ++parts;
        }
        for (; debit_ < c_.size(); ++debit_) {
            const int n = extension_[debit_];
            const int size = n >= 3 ? 3 : 2;
            if (parts + size > room)
                return parts;
            debit(out, c_[debit_], n);
            parts += size;
        }
        if (!trailerDone_ && parts < room) {
            trailer(out);
            trailerDone_ = true;
            ++parts;
        }
        return parts;
    }

private:
    void header(Fields& out) {
        out.text(a_.a_lang, 4);
        out.text(a_.a_art, 1);
        out.text(a_.a_kz, 2);
        out.text(a_.a_blz_hb, 8);
        out.fill('0', 8);
        out.text(a_.a_empf, 27);
        out.text(a_.a_datum, 6);
        out.fill(' ', 4);
        out.text(a_.a_kto_hb, 10);
        out.text(a_.a_refnr, 10);
        out.fill(' ', 47);
        out.text(a_.a_wkz, 1);
    }

    void debit(Fields& out, const CSatz& r, int n) {
        const uint64_t kto = numeric(r.c_kto_za), blz = numeric(r.c_blz_za), eur = numeric(r.c_betr_eur);
        Last& l = last_;
        out.text(r.c_lang, 4, l.lang);
        out.text(r.c_art, 1, l.art);
        out.text(r.c_blz_hb, 8, l.blzHb);
        const char* blzHbAt = l.blzHb.at;
        out.text(r.c_blz_za, 8, l.blzZa);
        out.digits(kto, 10);
        out.fill('0', 13);
        out.text(r.c_zahlart, 5, l.zahlart);
        out.fill(' ', 1);
        out.fill('0', 11);
        out.copy(blzHbAt, 8); // C10: the house bank code again
        out.digits(houseAccount_(r.c_kto_hb), 10);
        out.digits(eur, 11);
        out.fill(' ', 3);
        out.text(r.c_name_za, 27, l.name);
        out.fill(' ', 8);

        out.text(r.c_empf, 27, l.empf);
        out.text(r.c_verw_1, 27, l.verw1);
        out.text(r.c_wkz, 1, l.wkz);
        out.fill(' ', 2);
        out.digits(uint64_t(n), 2);
        out.slot(n >= 1, r.f_19, r.c_verw_2, l.ext[0]);
        out.slot(n >= 2, r.f_21, r.f_22, l.ext[1]);
        out.fill(' ', 11);
        if (n >= 3) {
            out.slot(true, r.f_24, r.f_25, l.ext[2]);
            out.slot(n >= 4, r.f_26, r.f_27, l.ext[3]);
            out.slot(n >= 5, r.f_28, r.f_29, l.ext[4]);
            out.slot(n >= 6, r.f_30, r.f_31, l.ext[5]);
            out.fill(' ', 12);
        }
        sumKto_ += kto;
        sumBlz_ += blz;
        sumEur_ += eur;
    }

    void trailer(Fields& out) {
        out.literal("0128E");
        out.fill(' ', 5);
        out.digits(c_.size(), 7);
        out.fill('0', 13);
        out.digits(sumKto_, 17);
        out.digits(sumBlz_, 17);
        out.digits(sumEur_, 13);
        out.fill(' ', 51);
    }

    struct Last {
        Fields::Last lang, art, blzHb, zahlart, name, empf, verw1, wkz, blzZa;
        Fields::Last ext[6][2];
    };

    const ASatz& a_;
    const std::vector<CSatz>& c_;
    std::vector<char> records_;
    std::vector<char> extension_;
    bool headerDone_ = false, trailerDone_ = false;
    size_t debit_ = 0;
    uint64_t sumKto_ = 0, sumBlz_ = 0, sumEur_ = 0;
    Last last_;
    Numeric houseAccount_;
};

} // namespace

DtausParts dtausParts(const ASatz& a, const std::vector<CSatz>& c) {
    DtausFormatter formatter(a, c);
    DtausParts parts;
    parts.records_ = formatter.records();
    parts.bytes_ = QByteArray(parts.count() * kDtausPart, Qt::Uninitialized);
    formatter.next(parts.bytes_.data(), parts.count());
    return parts;
}

QByteArray dtausBytes(const ASatz& a, const std::vector<CSatz>& c) {
    return dtausParts(a, c).bytes();
}

DtausFile::DtausFile(QString target, DeviceFactory devices)
    : target_(std::move(target)), devices_(std::move(devices)) {
    if (!devices_)
        devices_ = [](const QString& path) -> std::unique_ptr<QIODevice> {
            auto file = std::make_unique<QFile>(path);
            if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
                return nullptr;
            return file;
        };
}

DtausFile::~DtausFile() {
    discard();
}

bool DtausFile::askReplace() {
    if (!QFileInfo(target_).isFile())
        return true;
    return ui::messageBox(QStringLiteral("Datei\n\n") + target_ +
                              QStringLiteral("\n\nBereits vorhanden.\n\nSoll diese gelöscht werden?"),
                          QStringLiteral("DTAUS erstellen"), ui::Icon::Question,
                          ui::Buttons::OkCancel) == ui::Answer::Ok;
}

DtausFile::Outcome DtausFile::write(const DtausParts& parts) {
    qsizetype done = 0;
    return writeParts(parts.records(), [&](char* at, qsizetype room) {
        const qsizetype n = std::min(room, parts.count() - done);
        std::memcpy(at, parts.part(done), size_t(n * kDtausPart));
        done += n;
        return n;
    });
}

DtausFile::Outcome DtausFile::write(const ASatz& a, const std::vector<CSatz>& c) {
    DtausFormatter formatter(a, c);
    return writeParts(formatter.records(),
                      [&](char* at, qsizetype room) { return formatter.next(at, room); });
}

DtausFile::Outcome DtausFile::writeParts(const std::vector<char>& records,
                                         const std::function<qsizetype(char*, qsizetype)>& next) {
    const QString folder = QFileInfo(target_).absolutePath();
    std::unique_ptr<QIODevice> device;
    if (QDir().mkpath(folder) && !QFileInfo(target_).isDir())
        device = devices_(temporary());
    if (!device) {
        ui::messageBox(QStringLiteral("Datei\n\n") + target_ +
                           QStringLiteral("\n\nkonnte nicht erstellt werden."),
                       kFehler, ui::Icon::Information);
        return Outcome::Failed;
    }
    pending_ = true;
    // The parts go out some hundred at a time, formatted into one buffer; a write that falls short
    // names the first part it did not write whole.
    constexpr qsizetype kPartsAtOnce = 512;
    QByteArray buffer(kPartsAtOnce * kDtausPart, Qt::Uninitialized);
    const qsizetype total = qsizetype(records.size());
    for (qsizetype first = 0; first < total;) {
        const qsizetype count = next(buffer.data(), kPartsAtOnce);
        const qint64 wrote = count > 0 ? device->write(buffer.constData(), count * kDtausPart) : -1;
        bool ok = wrote == count * kDtausPart;
        const qsizetype at =
            std::min(total - 1, ok ? first + count - 1 : first + std::max<qint64>(wrote, 0) / kDtausPart);
        first += std::max<qsizetype>(count, 1);
        // The last part also carries the closing: what the device could not write out fails it.
        if (ok && first >= total)
            if (auto* file = qobject_cast<QFile*>(device.get()))
                ok = file->flush() && file->error() == QFileDevice::NoError;
        if (!ok) {
            device->close();
            device.reset();
            const char record = records[size_t(at)];
            ui::messageBox(QStringLiteral("Fehler beim Schreiben in die DTAUS."),
                           record == 'A'   ? kFehler
                           : record == 'C' ? QStringLiteral("C-Satz(1) - Fehler")
                                           : QStringLiteral("E-Satz - Fehler"),
                           ui::Icon::Information);
            discard();
            return Outcome::Failed;
        }
    }
    device->close();
    return Outcome::Written;
}

bool DtausFile::commit() {
    if (!pending_)
        return false;
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary().toStdU16String()),
                            std::filesystem::path(target_.toStdU16String()), error);
    if (error) {
        ui::messageBox(QStringLiteral("Datei\n\n") + target_ +
                           QStringLiteral("\n\nkonnte nicht ersetzt werden. Die DTAUS liegt in\n\n") +
                           temporary(),
                       kFehler, ui::Icon::Information);
        pending_ = false; // the temporary file is all the user has: it stays
        return false;
    }
    pending_ = false;
    return true;
}

void DtausFile::discard() {
    if (pending_)
        QFile::remove(temporary());
    pending_ = false;
}

} // namespace dues
