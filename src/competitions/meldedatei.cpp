/*
 * Computes the report file's lines from reports, their members and the club row, and collects the
 * values that would break them. One column table drives the header, the values and the check, so a
 * column added or moved there changes all three together. meldedateiInhalt() runs each report
 * through that table once; the functions returning only lines, bytes or refused values call it and
 * keep their part. snapshotOf() shares the text helpers but picks its fields by hand, so it does
 * not follow a change to the table.
 */
#include "competitions/meldedatei.h"

#include "engine/Date.h"
#include "platform/codepage.h"

#include <functional>

namespace competitions {

using engine::Value;

namespace {

// A text as the file holds it: trimmed; `unset` for a null value.
QString trimmedOr(const Value& v, const QString& unset) {
    // `unset` stands in for null only: a text of nothing but spaces is trimmed to an empty string,
    // even when `unset` is " ".
    return v.isNull() ? unset : v.toText().trimmed();
}
QString blank(const Value& v) {
    return trimmedOr(v, QStringLiteral(" "));
}
QString empty(const Value& v) {
    return trimmedOr(v, QString());
}
QString flag(bool on) {
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}
// Dates always in the German form, whatever the regional settings; nothing for a null or
// empty date.
QString date(const Value& v) {
    return v.isNull() ? QString() : v.toDate().toGerman();
}
QString date(const QDate& d) {
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// Either source is enough. A member with wk_pass 0 and a set `mitglwk` flag gets "-1" in MIPASS
// but "0" in MLWKPASS, which reads wk_pass alone.
bool passOf(const Meldung& m) {
    return m.wk_pass.toBool() || (m.mitglwkPass && m.mitglwkPass->toBool());
}

struct Spalte {
    const char* name;
    const char* label; // the column as the refusal of a value names it
    // the run's date comes in its German form
    std::function<QString(const Meldung&, const Verein&, const QString&)> wert;
};

// Built on the first call and shared afterwards. The entry order is the column order of the file,
// for header and values alike. kMeldedateiSpalten is not derived from this table and has to be
// kept equal to its 32 entries by hand.
const std::vector<Spalte>& spalten() {
    static const std::vector<Spalte> table = {
        {"MIID", "Mitglied", [](auto& m, auto&, auto&) { return QString::number(m.mid.toInt()); }},
        {"MLSTATUS", "Status", [](auto& m, auto&, auto&) { return QString::number(m.status.toInt()); }},
        {"MLGRUND", "Grund", [](auto& m, auto&, auto&) { return empty(m.grund); }},
        {"MLDATUM", "Meldedatum", [](auto&, auto&, auto& lauf) { return lauf; }},
        {"MLVERMERK", "Vermerk", [](auto& m, auto&, auto&) { return blank(m.vermerk); }},
        {"MITGLNR", "Mitgliedsnummer", [](auto& m, auto&, auto&) { return blank(m.mkqnr); }},
        {"MITITEL", "Titel", [](auto& m, auto&, auto&) { return blank(m.titel); }},
        {"MINAME", "Name", [](auto& m, auto&, auto&) { return blank(m.fname); }},
        {"MIVORNAME", "Vorname", [](auto& m, auto&, auto&) { return blank(m.vname); }},
        {"MISTRAßE", "Straße", [](auto& m, auto&, auto&) { return blank(m.strasse); }},
        {"MILAND", "Land", [](auto& m, auto&, auto&) { return blank(m.land); }},
        {"MIPLZ", "PLZ", [](auto& m, auto&, auto&) { return blank(m.plz); }},
        {"MIORT", "Ort", [](auto& m, auto&, auto&) { return blank(m.ort); }},
        {"MIGEBDAT", "Geburtsdatum", [](auto& m, auto&, auto&) { return date(m.geboren); }},
        {"MIGESCHLECHT", "Geschlecht", [](auto& m, auto&, auto&) { return empty(m.geschlecht); }},
        {"MINATIONAL", "Nationalität", [](auto& m, auto&, auto&) { return empty(m.nation); }},
        {"MIMITGLNR", "Mitgliedsnummer", [](auto& m, auto&, auto&) { return empty(m.mkqnr); }},
        {"VEABK", "Vereinskürzel",
         [](auto&, auto& ve, auto&) {
             // blank() would not do here: it turns a short name of only spaces into an empty
             // string, while this column gives " " for that case as well as for null.
             const QString s = empty(ve.kurzbez1);
             return s.isEmpty() ? QStringLiteral(" ") : s;
         }},
        {"VEABKNAME", "Vereinsname", [](auto&, auto& ve, auto&) { return empty(ve.kurzbez2); }},
        {"VEANSPRECHPARTNER", "Ansprechpartner", [](auto&, auto&, auto&) { return QString(); }},
        {"VESTR", "Vereinsstraße", [](auto&, auto& ve, auto&) { return blank(ve.strasse); }},
        {"VEPLZ", "Vereins-PLZ", [](auto&, auto& ve, auto&) { return blank(ve.plz); }},
        {"VEORT", "Vereinsort", [](auto&, auto& ve, auto&) { return blank(ve.ort); }},
        {"VEFAX", "Vereinsfax", [](auto&, auto& ve, auto&) { return blank(ve.fax); }},
        {"VETELEFON", "Vereinstelefon", [](auto&, auto& ve, auto&) { return blank(ve.telefon); }},
        {"VEVEREINSNR", "Vereinsnummer", [](auto&, auto& ve, auto&) { return empty(ve.venr); }},
        {"MIPASS", "Pass", [](auto& m, auto&, auto&) { return flag(passOf(m)); }},
        {"MLMIBUCH", "Mitgliedsbuch", [](auto& m, auto&, auto&) { return flag(m.mitgl_buch.toBool()); }},
        {"MLWKPASS", "Wettkampfpass", [](auto& m, auto&, auto&) { return flag(m.wk_pass.toBool()); }},
        {"MLZUM", "Datum",
         [](auto& m, auto&, auto& lauf) {
             if (m.grund_kz.isNull())
                 return QString();
             // The reason code picks the date: 41 the member's entry, 49 the leaving date, 43 the
             // run itself. With code 43 and a run on 5 March 2024 the column holds "05.03.2024";
             // any other code leaves it empty.
             switch (m.grund_kz.toInt()) {
             case 41:
                 return date(m.eintritt);
             case 43:
                 return lauf;
             case 49:
                 return date(m.austritt);
             default:
                 return QString();
             }
         }},
        {"MLGEBORT", "Geburtsort", [](auto& m, auto&, auto&) { return empty(m.gebort); }},
        {"MLZUS1", "Zusatz", [](auto& m, auto&, auto&) { return empty(m.zusatz1); }},
    };
    return table;
}

QByteArray encoded(const QString& line) {
    return platform::codepage::toWindows1252(line);
}

// Without quoting, a ";" inside a value would shift all later columns, and a CR or LF would split
// the line. The code page is asked only when a character lies at 0x80 or above, so "Meier" skips
// the lookup and "Müller" needs it.
bool breaksTheFile(const QString& value) {
    bool plain = true; // only characters below 0x80: every one is in Windows-1252
    for (QChar c : value) {
        if (c == u';' || c == u'\r' || c == u'\n')
            return true;
        plain = plain && c.unicode() < 0x80;
    }
    return !plain && !platform::codepage::isRepresentable(value);
}

} // namespace

QStringList meldedateiSpalten() {
    QStringList names;
    for (const Spalte& s : spalten())
        names << QString::fromUtf8(s.name);
    return names;
}

QStringList meldungWerte(const Meldung& m, const Verein& ve, const QDate& lauf) {
    QStringList values;
    values.reserve(kMeldedateiSpalten);
    const QString laufText = date(lauf);
    for (const Spalte& s : spalten())
        values << s.wert(m, ve, laufText);
    return values;
}

// A refused value does not stop the run: it still goes into its line, so `unzulaessig` must be
// empty before `zeilen` is used as a file. The header is element 0, which puts report i at element
// i + 1.
MeldedateiInhalt meldedateiInhalt(const std::vector<Meldung>& meldungen, const Verein& ve,
                                  const QDate& lauf) {
    MeldedateiInhalt out;
    out.zeilen.reserve(meldungen.size() + 1);
    // Joining puts separators only between the names, so the header has 31 semicolons and ends
    // without one; a report line has 32, one after each value.
    out.zeilen.push_back(encoded(meldedateiSpalten().join(u';') + QStringLiteral("\r\n")));
    const QString laufText = date(lauf);
    QString line;
    for (const Meldung& m : meldungen) {
        line.clear();
        for (const Spalte& s : spalten()) {
            const QString value = s.wert(m, ve, laufText);
            // Without a member both names are empty, so a ";" in the remark is listed as " :
            // Vermerk". A bad mkqnr is listed twice under the same label, because two columns read
            // it.
            if (breaksTheFile(value))
                out.unzulaessig << empty(m.vname) + u' ' + empty(m.fname) + QStringLiteral(": ") +
                                       QString::fromUtf8(s.label);
            line += value;
            line += u';';
        }
        line += QStringLiteral("\r\n");
        out.zeilen.push_back(encoded(line));
    }
    return out;
}

std::vector<QByteArray> meldedateiZeilen(const std::vector<Meldung>& meldungen, const Verein& ve,
                                         const QDate& lauf) {
    return meldedateiInhalt(meldungen, ve, lauf).zeilen;
}

// With no reports the result is the header line alone, not an empty array.
QByteArray meldedatei(const std::vector<Meldung>& meldungen, const Verein& ve, const QDate& lauf) {
    QByteArray bytes;
    for (const QByteArray& line : meldedateiZeilen(meldungen, ve, lauf))
        bytes += line;
    return bytes;
}

// Builds and encodes all lines as well, then drops them; a caller that needs both parts saves a
// pass with meldedateiInhalt().
QStringList unzulaessigeWerte(const std::vector<Meldung>& meldungen, const Verein& ve, const QDate& lauf) {
    return meldedateiInhalt(meldungen, ve, lauf).unzulaessig;
}

// Name and address fields store " " for null, as their columns do, but geschlecht, nation and
// mkqnr stay null where the file has an empty text. The birth date is kept as German text, not as
// a date value.
Snapshot snapshotOf(const Meldung& m) {
    const auto text = [](const Value& v) { return Value(blank(v)); };
    const auto trimmed = [](const Value& v) { return v.isNull() ? Value() : Value(v.toText().trimmed()); };
    Snapshot s;
    s.mnr = m.mnr;
    s.titel = text(m.titel);
    s.fname = text(m.fname);
    s.vname = text(m.vname);
    s.strasse = text(m.strasse);
    s.land = text(m.land);
    s.plz = text(m.plz);
    s.ort = text(m.ort);
    s.geboren = m.geboren.isNull() ? Value() : Value(date(m.geboren));
    s.geschlecht = trimmed(m.geschlecht);
    s.nation = trimmed(m.nation);
    s.mkqnr = trimmed(m.mkqnr);
    // The combined flag, as in MIPASS; wkpass below takes the same value.
    s.aktiv = flag(passOf(m));
    s.wkpass = s.aktiv;
    s.mitglbuch = flag(m.mitgl_buch.toBool());
    return s;
}

} // namespace competitions
