// The DTAUS file of a direct-debit run: a customer file of debits ("LK") for the house bank,
// made of parts of exactly 128 bytes with no line ends: one A record (header), each C record in
// two parts (three when it carries three or more extension parts) and one E record (trailer with
// the control sums).
//
// dtausParts() turns the run's rows into those parts and nothing else (no file, no message), so
// the bytes can be checked on their own; the parts stand one after the other in one buffer. DtausFile puts
// them on disk beside the target as
// "<target>.tmp" and replaces the target only when the run has been stored: a file whose
// postings were not marked as collected never reaches the bank.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace dues {

// The run's header row (table a_satz), texts as stored.
struct ASatz {
    QString a_lang, a_art, a_kz, a_blz_hb, a_empf, a_datum, a_kto_hb, a_refnr, a_wkz;
};

// One debit row (table c_satz), texts as stored.
struct CSatz {
    int64_t mid = 0;
    QString c_lang, c_art, c_blz_hb, c_blz_za, c_kto_za, c_zahlart, c_betr_dm, c_kto_hb, c_betr_eur,
        c_name_za, c_empf, c_verw_1, c_verw_2, c_wkz, c_teil2, f_18, f_19, f_21, f_22, f_23, f_24, f_25, f_26,
        f_27, f_28, f_29, f_30, f_31;
};

// The transliteration of every text of the file: ß, ö, ä and ü spelt out, then upper case.
QString m_transform(const QString& text);

inline constexpr int kDtausPart = 128;

// The parts of a file in writing order: the whole file in one buffer and the record of each part.
class DtausParts {
public:
    qsizetype count() const { return qsizetype(records_.size()); }
    const std::vector<char>& records() const { return records_; }
    char record(qsizetype i) const { return records_[size_t(i)]; } // 'A', 'C' or 'E'
    const char* part(qsizetype i) const { return bytes_.constData() + i * kDtausPart; }
    const QByteArray& bytes() const { return bytes_; }

private:
    friend DtausParts dtausParts(const ASatz& a, const std::vector<CSatz>& c);
    QByteArray bytes_;
    std::vector<char> records_;
};

DtausParts dtausParts(const ASatz& a, const std::vector<CSatz>& c);
// The whole file.
QByteArray dtausBytes(const ASatz& a, const std::vector<CSatz>& c);

// The file on disk. askReplace() asks about an existing target, write() puts the parts into the
// temporary file (messages of its own on every failure); commit() moves it over the target;
// discard() removes it. The destructor discards what was not committed.
class DtausFile {
public:
    // Opens the temporary file for writing; nullptr when it cannot be created.
    using DeviceFactory = std::function<std::unique_ptr<QIODevice>(const QString& path)>;

    enum class Outcome { Written, Refused, Failed };

    explicit DtausFile(QString target, DeviceFactory devices = {});
    ~DtausFile();
    DtausFile(const DtausFile&) = delete;
    DtausFile& operator=(const DtausFile&) = delete;

    QString target() const { return target_; }
    QString temporary() const { return target_ + QStringLiteral(".tmp"); }

    // The question about an existing target: true to go on (the target is replaced at commit).
    bool askReplace();
    // Writes every part into the temporary file.
    Outcome write(const DtausParts& parts);
    // The same for the parts of these rows, formatted a few hundred at a time as they are written.
    Outcome write(const ASatz& a, const std::vector<CSatz>& c);
    // Replaces the target by the temporary file; false after a message naming the temporary file.
    bool commit();
    void discard();

private:
    // Writes the parts that `next` formats into the buffer it is given (answering how many).
    Outcome writeParts(const std::vector<char>& records,
                       const std::function<qsizetype(char*, qsizetype)>& next);

    QString target_;
    DeviceFactory devices_;
    bool pending_ = false;
};

} // namespace dues
