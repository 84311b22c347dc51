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

// The number the leading digits of a text give (leading blanks skipped; an empty text is 0).
uint64_t numeric(const QString& s) {
    uint64_t v = 0;
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    for (; i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); ++i)
        v = v * 10 + uint64_t(s[i].unicode() - '0');
    return v;
}

// Writes the fields of the parts one after the other into the file's buffer. A run's file has
// a few hundred thousand fields, so each is formatted in place, without a string of its own.
class Fields {
public:
    explicit Fields(char* at) : p_(at) {}

    // A text field: trimmed, upper case, left-aligned, filled with blanks, cut to its width.
    void text(const QString& s, int width) {
        const char16_t* b = reinterpret_cast<const char16_t*>(s.constData());
        const char16_t* e = b + s.size();
        if (std::any_of(b, e, [](char16_t c) { return c >= 0x80; }))
            return wideText(s, width);
        while (b < e && asciiSpace(*b))
            ++b;
        while (e > b && asciiSpace(e[-1]))
            --e;
        const int n = int(std::min<qsizetype>(e - b, width));
        for (int i = 0; i < n; ++i) {
            const char16_t c = b[i];
            p_[i] = c < 0x20 || c == 0x7F ? ' ' : c >= u'a' && c <= u'z' ? char(c - 0x20) : char(c);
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
    void slot(bool used, const QString& kind, const QString& line) {
        if (!used)
            return fill(' ', 29);
        text(kind, 2);
        text(line, 27);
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

uint64_t extensions(const CSatz& r) {
    return std::min<uint64_t>(numeric(r.f_18), 6);
}

} // namespace

QString m_transform(const QString& s) {
    QString t = s;
    t.replace(QChar(0x00DF), QStringLiteral("ss"));
    t.replace(QChar(0x00F6), QStringLiteral("oe"));
    t.replace(QChar(0x00E4), QStringLiteral("ae"));
    t.replace(QChar(0x00FC), QStringLiteral("ue"));
    return t.toUpper();
}

DtausParts dtausParts(const ASatz& a, const std::vector<CSatz>& c) {
    DtausParts parts;
    parts.records_.reserve(c.size() * 2 + 2);
    parts.records_.push_back('A');
    for (const CSatz& r : c)
        parts.records_.insert(parts.records_.end(), extensions(r) >= 3 ? 3 : 2, 'C');
    parts.records_.push_back('E');
    parts.bytes_ = QByteArray(parts.count() * kDtausPart, Qt::Uninitialized);
    Fields out(parts.bytes_.data());

    out.text(a.a_lang, 4);
    out.text(a.a_art, 1);
    out.text(a.a_kz, 2);
    out.text(a.a_blz_hb, 8);
    out.fill('0', 8);
    out.text(a.a_empf, 27);
    out.text(a.a_datum, 6);
    out.fill(' ', 4);
    out.text(a.a_kto_hb, 10);
    out.text(a.a_refnr, 10);
    out.fill(' ', 47);
    out.text(a.a_wkz, 1);

    uint64_t sumKto = 0, sumBlz = 0, sumEur = 0;
    for (const CSatz& r : c) {
        const uint64_t kto = numeric(r.c_kto_za), blz = numeric(r.c_blz_za), eur = numeric(r.c_betr_eur);
        out.text(r.c_lang, 4);
        out.text(r.c_art, 1);
        out.text(r.c_blz_hb, 8);
        out.text(r.c_blz_za, 8);
        out.digits(kto, 10);
        out.fill('0', 13);
        out.text(r.c_zahlart, 5);
        out.fill(' ', 1);
        out.fill('0', 11);
        out.text(r.c_blz_hb, 8);
        out.digits(numeric(r.c_kto_hb), 10);
        out.digits(eur, 11);
        out.fill(' ', 3);
        out.text(r.c_name_za, 27);
        out.fill(' ', 8);

        const uint64_t n = extensions(r);
        out.text(r.c_empf, 27);
        out.text(r.c_verw_1, 27);
        out.text(r.c_wkz, 1);
        out.fill(' ', 2);
        out.digits(n, 2);
        out.slot(n >= 1, r.f_19, r.c_verw_2);
        out.slot(n >= 2, r.f_21, r.f_22);
        out.fill(' ', 11);
        if (n >= 3) {
            out.slot(true, r.f_24, r.f_25);
            out.slot(n >= 4, r.f_26, r.f_27);
            out.slot(n >= 5, r.f_28, r.f_29);
            out.slot(n >= 6, r.f_30, r.f_31);
            out.fill(' ', 12);
        }
        sumKto += kto;
        sumBlz += blz;
        sumEur += eur;
    }

    out.literal("0128E");
    out.fill(' ', 5);
    out.digits(c.size(), 7);
    out.fill('0', 13);
    out.digits(sumKto, 17);
    out.digits(sumBlz, 17);
    out.digits(sumEur, 13);
    out.fill(' ', 51);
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
    for (qsizetype i = 0; i < parts.count(); ++i) {
        // The last part also carries the closing: what the device could not write out fails it.
        bool ok = device->write(parts.part(i), kDtausPart) == kDtausPart;
        if (ok && i + 1 == parts.count())
            if (auto* file = qobject_cast<QFile*>(device.get()))
                ok = file->flush() && file->error() == QFileDevice::NoError;
        if (!ok) {
            device->close();
            device.reset();
            ui::messageBox(QStringLiteral("Fehler beim Schreiben in die DTAUS."),
                           parts.record(i) == 'A'   ? kFehler
                           : parts.record(i) == 'C' ? QStringLiteral("C-Satz(1) - Fehler")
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
