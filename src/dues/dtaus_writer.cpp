#include "dues/dtaus_writer.h"

#include "platform/codepage.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// A text field: trimmed, upper case, left-aligned, filled with blanks, cut to its width.
QByteArray text(const QString& s, int width) {
    QByteArray b = encode(s.trimmed().toUpper()).left(width);
    return b + QByteArray(width - b.size(), ' ');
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

// A number field: right-aligned with leading zeros.
QByteArray digits(uint64_t v, int width) {
    QByteArray b = QByteArray::number(qulonglong(v));
    if (b.size() > width)
        b = b.right(width);
    return QByteArray(width - b.size(), '0') + b;
}

QByteArray blanks(int n) {
    return QByteArray(n, ' ');
}

QByteArray zeros(int n) {
    return QByteArray(n, '0');
}

// An extension slot: its kind and text when the record has that many extensions, else blanks.
QByteArray slot(bool used, const QString& kind, const QString& line) {
    return used ? text(kind, 2) + text(line, 27) : blanks(29);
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

std::vector<DtausPart> dtausParts(const ASatz& a, const std::vector<CSatz>& c) {
    std::vector<DtausPart> parts;
    parts.reserve(c.size() * 2 + 2);
    parts.push_back({'A', text(a.a_lang, 4) + text(a.a_art, 1) + text(a.a_kz, 2) + text(a.a_blz_hb, 8) +
                              zeros(8) + text(a.a_empf, 27) + text(a.a_datum, 6) + blanks(4) +
                              text(a.a_kto_hb, 10) + text(a.a_refnr, 10) + blanks(47) + text(a.a_wkz, 1)});
    uint64_t sumKto = 0, sumBlz = 0, sumEur = 0;
    for (const CSatz& r : c) {
        const uint64_t kto = numeric(r.c_kto_za), blz = numeric(r.c_blz_za), eur = numeric(r.c_betr_eur);
        parts.push_back({'C', text(r.c_lang, 4) + text(r.c_art, 1) + text(r.c_blz_hb, 8) +
                                  text(r.c_blz_za, 8) + digits(kto, 10) + zeros(13) + text(r.c_zahlart, 5) +
                                  blanks(1) + zeros(11) + text(r.c_blz_hb, 8) +
                                  digits(numeric(r.c_kto_hb), 10) + digits(eur, 11) + blanks(3) +
                                  text(r.c_name_za, 27) + blanks(8)});
        const uint64_t n = std::min<uint64_t>(numeric(r.f_18), 6);
        parts.push_back({'C', text(r.c_empf, 27) + text(r.c_verw_1, 27) + text(r.c_wkz, 1) + blanks(2) +
                                  digits(n, 2) + slot(n >= 1, r.f_19, r.c_verw_2) +
                                  slot(n >= 2, r.f_21, r.f_22) + blanks(11)});
        if (n >= 3)
            parts.push_back({'C', slot(true, r.f_24, r.f_25) + slot(n >= 4, r.f_26, r.f_27) +
                                      slot(n >= 5, r.f_28, r.f_29) + slot(n >= 6, r.f_30, r.f_31) +
                                      blanks(12)});
        sumKto += kto;
        sumBlz += blz;
        sumEur += eur;
    }
    parts.push_back({'E', QByteArray("0128E") + blanks(5) + digits(c.size(), 7) + zeros(13) +
                              digits(sumKto, 17) + digits(sumBlz, 17) + digits(sumEur, 13) + blanks(51)});
    return parts;
}

QByteArray dtausBytes(const ASatz& a, const std::vector<CSatz>& c) {
    QByteArray all;
    for (const DtausPart& p : dtausParts(a, c))
        all += p.bytes;
    return all;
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

DtausFile::Outcome DtausFile::write(const std::vector<DtausPart>& parts) {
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
    for (size_t i = 0; i < parts.size(); ++i) {
        const DtausPart& p = parts[i];
        // The last part also carries the closing: what the device could not write out fails it.
        bool ok = device->write(p.bytes) == kDtausPart && p.bytes.size() == kDtausPart;
        if (ok && i + 1 == parts.size())
            if (auto* file = qobject_cast<QFile*>(device.get()))
                ok = file->flush() && file->error() == QFileDevice::NoError;
        if (!ok) {
            device->close();
            device.reset();
            ui::messageBox(QStringLiteral("Fehler beim Schreiben in die DTAUS."),
                           p.record == 'A'   ? kFehler
                           : p.record == 'C' ? QStringLiteral("C-Satz(1) - Fehler")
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
