// Data packages for tests, built from literal text tables: a small sound package of one club
// (its members with memberships and sub-rows, the club directory and the reference tables) that a
// test may change table by table, written as a ZIP archive whose entries a test chooses freely
// (backslash names, "../x", absolute paths).
#pragma once

#include "platform/codepage.h"

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace xtest {

using ZipEntries = std::vector<std::pair<QString, QByteArray>>;

// A ZIP archive of stored (uncompressed) entries with exactly the names given.
inline QByteArray storedZip(const ZipEntries& entries) {
    // Bitwise CRC-32 as ZIP wants it: the register starts with all ones and is complemented at the
    // end, so empty data gives 0. In each of the eight steps 0u - (crc & 1u) is all ones or zero
    // and so applies the polynomial only when the lowest bit is set.
    auto crc32 = [](const QByteArray& data) {
        quint32 crc = 0xFFFFFFFFu;
        for (char ch : data) {
            // The cast matters where char is signed: a byte like 0xFC would otherwise widen to
            // 0xFFFFFFFC and disturb the upper 24 bits.
            crc ^= quint8(ch);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    // Low byte first whatever the host's byte order: 0x0800 is written as 00 08.
    auto le16 = [](QByteArray& out, quint16 v) {
        out.append(char(v & 0xFF));
        out.append(char(v >> 8));
    };
    // Low half first, so 0x04034b50 comes out as 50 4B 03 04, the "PK" mark that opens a ZIP
    // entry.
    auto le32 = [&](QByteArray& out, quint32 v) {
        le16(out, quint16(v & 0xFFFF));
        le16(out, quint16(v >> 16));
    };
    // The central directory has to follow all entries, so its records are gathered beside them and
    // appended after the loop.
    QByteArray out, central;
    for (const auto& [name, data] : entries) {
        // The name is not checked or normalised. Its length fields count UTF-8 bytes, so "ü"
        // counts as 2.
        const QByteArray n = name.toUtf8();
        const quint32 crc = crc32(data);
        // Taken before the header is appended, so that it points at the entry's own local header;
        // the first entry has 0.
        const quint32 offset = quint32(out.size());
        le32(out, 0x04034b50);
        le16(out, 20);
        le16(out, 0x0800); // names in UTF-8
        le16(out, 0);      // stored
        le16(out, 0);
        // The DOS date with day 1, month 1 and year 1980 (1 + 1 * 32 = 0x21), after a time of 0.
        // Being fixed, it lets equal entries give equal archives.
        le16(out, 0x21);
        le32(out, crc);
        // Compressed and uncompressed size, equal because the data is only stored.
        le32(out, quint32(data.size()));
        le32(out, quint32(data.size()));
        le16(out, quint16(n.size()));
        le16(out, 0);
        out += n;
        out += data;
        // The directory record repeats flags, method, time, checksum, sizes and name length of the
        // local header. Change both together, or a reader finds two different descriptions of one
        // entry.
        le32(central, 0x02014b50);
        le16(central, 20);
        le16(central, 20);
        le16(central, 0x0800);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0x21);
        le32(central, crc);
        le32(central, quint32(data.size()));
        le32(central, quint32(data.size()));
        le16(central, quint16(n.size()));
        le16(central, 0);
        // Comment length, disk number and internal attributes, then the external attributes as 32
        // bits; all zero, but needed to keep the offset and the name in their places.
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le32(central, 0);
        le32(central, offset);
        central += n;
    }
    // Must be read before the directory is appended, since the end record needs the position where
    // it begins.
    const quint32 centralAt = quint32(out.size());
    out += central;
    le32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    // Entries on this disk and in total, the same in a one-part archive. Both fields have 16 bits,
    // so a test must stay within 65,535 entries.
    le16(out, quint16(entries.size()));
    le16(out, quint16(entries.size()));
    le32(out, quint32(central.size()));
    le32(out, centralAt);
    le16(out, 0);
    return out;
}

// Replaces an existing file but makes no folders; false if the file cannot be opened or not all
// bytes are taken.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The text tables of a package, by dtable: lines of UTF-8 literals, the first the header.
class TestPackage {
public:
    // Only exp_info, the folder in entries() and the memberships of addMembers() follow `venr`,
    // and only exp_info follows `wkjahr`; the other rows keep their literal 9999 and 2025. Fields
    // count by position, so a new column needs its place in the header and in every row, including
    // those addMembers() appends.
    explicit TestPackage(const QString& venr = QStringLiteral("9999"), int wkjahr = 2025) : venr_(venr) {
        set("exp_info",
            {"venr;wkjahr;export_am", venr.toStdString() + ";" + std::to_string(wkjahr) + ";15.01.2025"});
        set("plz", {"plz;plzort;la", "10115;Berlin;D", "80331;München;D"});
        set("erlwaffg", {"regel;disz;aug;aog;miterl;kennung", "Regel A;1.10 1.11;12;14;T;12"});
        set("ak", {"ak;ake;ake1;ake2;akbez;akzus;akkurz;akgesch;akog;akug;akhg;akm;akw;akb;akent;akgrp;"
                   "akbogen;akprim",
                   "10;;;;Schützenklasse;;SK;M;40;21;1;T;F;F;F;0;0;1000M",
                   "11;;;;Damenklasse;;DK;W;40;21;1;F;T;F;F;0;0;1100W"});
        set("akhg", {"akhg;akhgbez;akhgog;akhgug", "1;Erwachsene;99;21"});
        set("as", {"as;asbez;asog;asug", "1;Jugend;20;14"});
        set("blz", {"blz;bank", "10010010;Postbank"});
        set("dz", {"dz;dzbez;dzzus;dzkurz;dzkenn;dzeh;dzpass;dzwk", "1.10;Luftgewehr;;LG;1;Ringe;T;T"});
        set("eh", {"eh;ehbez;vb;ehjahr;ehukbez", "101;Ehrennadel;LV;2020;Für Verdienste"});
        set("la", {"la;labez", "D;Deutschland"});
        set("li", {"li;libez", "1;Landesliga"});
        set("lidz", {"lidz;lidzbez;li", "11;Landesliga LG;1"});
        set("vb", {"vb;vbbez", "LV;Landesverband"});
        set("telbez", {"id;bezeichn", "1;Telefon", "2;E-Mail"});
        set("sk", {"sk;skbez;sb", "5;Kreis Nord;2"});
        set("sb", {"sb;sbbez", "2;Bezirk Mitte"});
        set("org", {"orgebene;bez", "VE;Verein"});
        set("fkt", {"fkt;bez;orgebene;mfzuord;lv_mldg", "1;1. Vorsitzender;VE;T;T"});
        set("mitglak", {"mkqnr;akprim;hauptak;wahlak;dateintr;datwahl;hinweis",
                        "KQ0000000001;1000M;T;F;01.01.2025;;", "KQ0000000002;1100W;T;F;01.01.2025;;Wahl"});
        set("mitgldz",
            {"mkqnr;venr;dz;vnameext;dzpass;dzwk;dzfreigabe;werttyp", "KQ0000000001;9999;1.10;;T;T;F;0"});
        set("mitglve", {"mkqnr;venr;eindat;ausdat;status;stve;mibuch", "KQ0000000001;9999;01.03.1990;;A;T;F",
                        "KQ0000000002;9999;15.06.2001;;A;T;F"});
        set("mitglwk",
            {"mkqnr;passnr;freigabe;wkpass;klassenent;startber;passdat;passguelt;passstatus;behindert;"
             "akwahl_j;wk_start;wk_start_j;wk_fern;a_start_be;a_start_ak;wk_liga;wk_aktiv;freigabenr;"
             "soerlkk;soerlkkab;soerlkkbis;soerl;soerlab;soerlbis",
             "KQ0000000001;P123;;T;F;T;;;A;F;2025;T;2025;F;F;F;F;T;;F;;;F;;"});
        set("lvve",
            {"venr;kurzbez1;kurzbez2;langbez;anrede;titel;fname;vname;zusatz1;zusatz2;straße;land;plz;ort;"
             "fax;"
             "email;bsbnr;telefon;vereinsort;sk;sb;internet",
             "9999;SV Test;Schützenverein Test;Schützenverein Test e.V.;;;;;;;Hauptstraße "
             "1;D;10115;Berlin;;;;"
             ";Berlin;5;2;",
             "1001;SG Nord;Schützengilde Nord;Schützengilde Nord 1850;;;;;;;Am Markt 2;D;80331;München;;;;;"
             "München;5;2;www.sg-nord.de"});
        set("ve",
            {"venr;kurzbez1;kurzbez2;langbez;anrede;titel;vname;fname;zusatz1;zusatz2;straße;land;plz;ort;"
             "fax;"
             "email;gruend1;gruend2;bsbnr;kontoname;kontonr;blz;bank;bankeinz;landkreis;eintrag;gericht;"
             "gemeinntz;freistdat;sk;sb;bogenabt;eigenst;telefon;vereinsort;veap;aendat;sonstig;absender;"
             "internet",
             "9999;SV Test;Schützenverein Test;Schützenverein Test e.V.;;;;;;;Hauptstraße 1;D;10115;Berlin;;;"
             "1898;;;;;;;F;;T;AG Berlin;T;;5;2;F;T;030 1;Berlin;;01.01.2024;;;"});
        set("mitgltel", {"mkqnr;telbez_id;tel_email;vermerk;adr_id;venr", "KQ0000000001;1;030 123456;;;"});
        set("mitgl",
            {"mkqnr;anrede;fname;vname;straße;land;plz;ort;zusatz1;zusatz2;geboren;geschlecht;aendat;nation;"
             "eintrdsb;eintrzorv;titel;austritt;status;gebort;dup_fname;dup_vname",
             "KQ0000000001;Herr;Müller;Hans;Hauptstraße 1;D;10115;Berlin;;;12.05.1970;m;01.01.2024;D;;"
             "01.03.1990;;;1;Berlin;MLR;HNS",
             "KQ0000000002;Frau;Schäfer;Anna;Ringstraße 5;D;80331;München;;;03.11.1985;W;01.01.2024;D;;"
             "15.06.2001;Dr.;;1;Köln;SFR;ANN"});
        set("mitgleh", {"mkqnr;eh;ehjahr;erfdat", "KQ0000000001;101;2020;01.05.2020"});
        set("mitglfkt",
            {"venr;fkt;mkqnr;vondat;bisdat;orgebene;aktiv", "9999;1;KQ0000000001;01.01.2020;;VE;T"});
        set("mitglli", {"venr;mkqnr;li;lidz;wkjahr;eintragdat", "9999;KQ0000000001;1;11;2025;01.02.2025"});
        set("mitglbh", {"mkqnr;dzgruppe;sagruppe;wert"});
    }

    // `count` more members KQ1000000001 … with a membership in this club, a competition row, an
    // age class and a contact each, every second one also a membership in another club.
    void addMembers(int count) {
        // Nine padded digits after "KQ1" keep clear of the fixed members KQ0000000001 and
        // KQ0000000002. Counting starts at 1 on each call, so a second call appends the same
        // numbers again.
        for (int i = 1; i <= count; ++i) {
            const QString k = QStringLiteral("KQ1%1").arg(i, 9, 10, QLatin1Char('0'));
            const QString sex = i % 2 ? QStringLiteral("M") : QStringLiteral("W");
            // Days stay within 1 to 28 and so exist in every month; years run from 1950 to 1999.
            // Member 30 gets 03.07.1980.
            const QString born = QStringLiteral("%1.%2.%3")
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                     .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1950 + i % 50);
            // The arguments fill the lowest open places first: number and salutation go to %1 and
            // %2, `i` to all three %3, then birth date and sex to %4 and %5. Reordering the calls
            // would mix up the columns.
            lines("mitgl") << QStringLiteral(
                                  "%1;%2;Schütz%3;Jörg%3;Lindenweg %3;D;10115;Berlin;;;%4;%5;01.01.2024;D;;"
                                  "01.04.2001;;;1;Berlin;SCH;JRG")
                                  .arg(k, i % 2 ? QStringLiteral("Herr") : QStringLiteral("Frau"))
                                  .arg(i)
                                  .arg(born, sex);
            lines("mitglve") << QStringLiteral("%1;%2;01.04.2001;;A;T;F").arg(k, venr_);
            // The second membership ended on 31.12.2000, before the one above begins, so the two
            // do not overlap. With a count of 5, members 2 and 4 have it, which makes seven rows
            // added here.
            if (i % 2 == 0)
                lines("mitglve") << QStringLiteral("%1;1001;01.01.1995;31.12.2000;P;F;F").arg(k);
            lines("mitglwk")
                << QStringLiteral("%1;P%2;;T;F;T;;;A;F;2025;T;2025;F;F;F;F;T;;F;;;F;;").arg(k).arg(i);
            // Both codes stand in the column akprim of the default table "ak"; a test that
            // replaces that table must keep them if the rows are to match.
            lines("mitglak")
                << QStringLiteral("%1;%2;T;F;01.01.2025;;").arg(k, sex == "M" ? "1000M" : "1100W");
            lines("mitgltel") << QStringLiteral("%1;1;030 %2;;;").arg(k).arg(i);
        }
    }

    // Replaces the whole table, header included, or adds a new one. The strings are taken as
    // UTF-8.
    void set(const QString& dtable, const std::vector<std::string>& lines) {
        QStringList l;
        for (const auto& s : lines)
            l << QString::fromStdString(s);
        tables_[dtable] = l;
    }
    // Creates the table if it is absent. After remove("mitgltel"), addMembers() would bring that
    // table back without a header, its first contact standing in the header's place.
    QStringList& lines(const QString& dtable) { return tables_[dtable]; }
    // Bytes given to setRaw() stay in raw_, but the table is no longer packed, because entries()
    // goes by tables_ alone.
    void remove(const QString& dtable) { tables_.remove(dtable); }
    // Bytes of a table as written: Windows-1252 and CR LF unless a test sets its own.
    QByteArray bytes(const QString& dtable) const {
        // Raw bytes win over the lines, so later changes through set() or lines() do not show in
        // the archive.
        if (raw_.contains(dtable))
            return raw_[dtable];
        // The last line gets its CR LF too; a table without lines becomes a single empty line.
        return platform::codepage::toWindows1252(tables_[dtable].join(QStringLiteral("\r\n")) + "\r\n");
    }
    // For a name unknown to tables_ also call set(), or the bytes never reach the archive.
    void setRaw(const QString& dtable, const QByteArray& bytes) { raw_[dtable] = bytes; }
    QStringList tables() const { return tables_.keys(); }

    // The archive's entries below downloads\_<venr>\ with the separator given.
    ZipEntries entries(QChar separator = u'/') const {
        // QMap hands out its keys sorted, so the entries come in table name order, not in the
        // order of the set() calls.
        ZipEntries out;
        // The separator fills both %1 places before number and table go in:
        // downloads/_9999/mitgl.txt, or downloads\_9999\mitgl.txt with a backslash.
        for (const QString& t : tables_.keys())
            out.emplace_back(QStringLiteral("downloads%1_%2%1%3.txt").arg(separator).arg(venr_, t), bytes(t));
        return out;
    }
    // Builds the whole archive in memory first; the folder of `path` must already exist.
    bool write(const QString& path, QChar separator = u'/') const {
        return writeFile(path, storedZip(entries(separator)));
    }

private:
    QString venr_;
    QMap<QString, QStringList> tables_;
    // Overrides by table name, used instead of the lines in tables_.
    QMap<QString, QByteArray> raw_;
};

} // namespace xtest
