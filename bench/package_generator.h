// A generated data package of the association: N members with their memberships, competition
// data, age classes, start permissions, contacts, honours, offices and league entries, a club
// directory of about N/50 clubs and small reference tables, written as the association's text
// tables (Windows-1252, CR LF, ";", a header line, dates dd.mm.yyyy, logicals T/F) below
// downloads/_<venr>/ of a folder, and optionally packed into <venr>_MITGLIEDER.ZIP.
#pragma once

#include "platform/ZipArchive.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>

namespace bench {

// Generates the text tables of an invented club package from the member index alone, so the same
// shape gives the same rows and two packages of one club can be compared member by member. The
// shape drives the writing function, which builds each row as text and hands it to the writer; the
// writer holds one open file at a time and turns the text into bytes. Reference tables come first,
// then clubs, members and the tables keyed by member number. Codes such as age class, discipline
// and honour are taken modulo the reference table's size, so they find their entry there. Packing
// is a separate step on the finished folder.
struct PackageShape {
    // Highest member number: numbers run from 1 up to it, and the club directory is sized from it.
    int members = 10000;
    // Number of the own club. It also names the folder, so 9999 puts the tables below
    // downloads/_9999.
    QString venr = QStringLiteral("9999");
    // Goes into the start permissions and league entries as the competition year, and forms the
    // year of the export, age class and league dates.
    int wkjahr = 2025;
    // A later package of the same club (for the synchronisation): made on 15.06., every tenth
    // member renamed, every seventh moved, every fifth without start right, every ninth
    // membership passive, every hundredth member (i % 100 == 50) no longer listed; members beyond
    // the first package's count are new.
    bool later = false;
};

// Reuses one file object and one byte buffer from table to table. The order is begin, then line
// for each row; the next begin closes the table before it, so end is needed only after the last
// one.
class PackageWriter {
public:
    explicit PackageWriter(const QString& folder) : folder_(folder) {}
    // Opens <folder>/downloads/_<venr>/<dtable>.txt with its header line.
    bool begin(const QString& venr, const QString& dtable, const QString& header) {
        // Has to come first: the last rows of the table before may still sit in the buffer and
        // would otherwise end up in the new file.
        end();
        const QString dir = folder_ + QStringLiteral("/downloads/_") + venr;
        QDir().mkpath(dir);
        file_.setFileName(dir + u'/' + dtable + QStringLiteral(".txt"));
        // Truncate drops an earlier run's content, so a table cannot be continued by a second
        // begin. The file is not opened in text mode, which keeps the CR LF added by line() as it
        // is on every platform.
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        line(header);
        return true;
    }
    void line(const QString& text) {
        // Encoding happens here, once per row, so callers pass ordinary Unicode text and the
        // buffer size below counts file bytes.
        buffer_ += platform::codepage::toWindows1252(text);
        buffer_ += "\r\n";
        // Rows are collected up to 1 MiB (1048576 bytes) before a write, which spares a file write
        // per row. What is left below that limit reaches the file only through end().
        if (buffer_.size() > (1 << 20))
            flush();
    }
    void end() {
        // The check lets end() run before the first begin and twice in a row, as happens when the
        // destructor follows an explicit end().
        if (file_.isOpen()) {
            flush();
            file_.close();
        }
    }
    // Covers the return paths that leave without end(): buffered rows are still written.
    ~PackageWriter() { end(); }

private:
    void flush() {
        file_.write(buffer_);
        buffer_.clear();
    }
    QString folder_;
    QFile file_;
    QByteArray buffer_;
};

// Pads the number to ten digits, so 1 becomes KQ0000000001 and the text order of the keys equals
// their numeric order. The tables of a member are joined by this key.
inline QString packageMemberNumber(int i) {
    return QStringLiteral("KQ%1").arg(i, 10, 10, QLatin1Char('0'));
}

// Pads day and month to two digits: (1960, 3, 1) gives 01.03.1960. The date is not checked;
// callers with a computed day use 1 + i % 28, which exists in every month.
inline QString germanDate(int year, int month, int day) {
    return QStringLiteral("%1.%2.%3")
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year);
}

// Writes every text table of the package into `folder`; false when a file cannot be written.
inline bool writePackageFiles(const QString& folder, const PackageShape& shape) {
    PackageWriter w(folder);
    const QString& v = shape.venr;
    // 10000 members give 200 clubs. The lower bound of 1 matters below 50 members, where the
    // division gives 0 and i % clubs would divide by zero.
    const int clubs = std::max(1, shape.members / 50);
    // Index 0 is the own club, the others count up from 1001, so a package for 9999 lists 9999,
    // 1001, 1002 and so on.
    auto clubNumber = [&](int c) {
        return c == 0 ? v : QStringLiteral("%1").arg(1000 + c, 4, 10, QLatin1Char('0'));
    };
    // Both lists are indexed with i % 8 and must keep eight entries. They are UTF-8 bytes, hence
    // the fromUtf8 where they are used.
    const char* names[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker"};
    const char* first[] = {"Jürgen", "Anna", "Hans", "Birgit", "Sören", "Käthe", "Uwe", "Grete"};

    if (!w.begin(v, "exp_info", "venr;wkjahr;export_am"))
        return false;
    // %2 stands twice and one arg fills both places: the defaults give 9999;2025;15.01.2025.
    w.line(QStringLiteral("%1;%2;%3.%2").arg(v).arg(shape.wkjahr).arg(shape.later ? "15.06" : "15.01"));
    w.begin(v, "plz", "plz;plzort;la");
    // Codes run from 10000 to 89960 in steps of 40. The member rows compute their postcode by the
    // same formula, so the two must be changed together.
    for (int i = 0; i < 2000; ++i)
        w.line(QStringLiteral("%1;Ort %2 an der Straße;D").arg(10000 + i * 40).arg(i));
    w.begin(v, "erlwaffg", "regel;disz;aug;aog;miterl;kennung");
    w.line(QStringLiteral("Regel A;1.10 1.11;12;14;T;12"));
    w.begin(
        v, "ak",
        "ak;ake;ake1;ake2;akbez;akzus;akkurz;akgesch;akog;akug;akhg;akm;akw;akb;akent;akgrp;akbogen;akprim");
    // Sixty classes, 10 to 39 for each sex. The last field is the key that mitglak refers to, for
    // example 1000M or 3900W.
    for (int i = 10; i < 40; ++i)
        for (const char* sex : {"M", "W"})
            w.line(
                QStringLiteral("%1;;;;Klasse %1;;K%1;%2;40;21;1;T;F;F;F;0;0;%3")
                    .arg(i)
                    .arg(QLatin1String(sex), QString::number(i) + QStringLiteral("00") + QLatin1String(sex)));
    w.begin(v, "akhg", "akhg;akhgbez;akhgog;akhgug");
    w.line(QStringLiteral("1;Erwachsene;99;21"));
    w.begin(v, "as", "as;asbez;asog;asug");
    w.line(QStringLiteral("1;Jugend;20;14"));
    w.begin(v, "blz", "blz;bank");
    for (int i = 0; i < 500; ++i)
        w.line(QStringLiteral("%1;Bank %2").arg(10010000 + i).arg(i));
    w.begin(v, "dz", "dz;dzbez;dzzus;dzkurz;dzkenn;dzeh;dzpass;dzwk");
    // Disciplines 1.10 to 1.59; mitgldz picks from the same range with 10 + i % 50.
    for (int i = 0; i < 50; ++i)
        w.line(QStringLiteral("1.%1;Disziplin %1;;D%1;1;Ringe;T;T").arg(i + 10));
    w.begin(v, "eh", "eh;ehbez;vb;ehjahr;ehukbez");
    // Honours 101 to 130, the range that mitgleh draws from with 101 + i % 30.
    for (int i = 0; i < 30; ++i)
        w.line(QStringLiteral("%1;Ehrennadel %1;LV;2020;Für Verdienste").arg(101 + i));
    w.begin(v, "la", "la;labez");
    w.line(QStringLiteral("D;Deutschland"));
    w.begin(v, "li", "li;libez");
    w.line(QStringLiteral("1;Landesliga"));
    w.begin(v, "lidz", "lidz;lidzbez;li");
    w.line(QStringLiteral("11;Landesliga LG;1"));
    w.begin(v, "vb", "vb;vbbez");
    w.line(QStringLiteral("LV;Landesverband"));
    w.begin(v, "telbez", "id;bezeichn");
    w.line(QStringLiteral("1;Telefon"));
    w.line(QStringLiteral("2;E-Mail"));
    w.begin(v, "sk", "sk;skbez;sb");
    // The third field stays within 1 to 4, the keys of the sb table written next.
    for (int i = 1; i <= 20; ++i)
        w.line(QStringLiteral("%1;Kreis %1;%2").arg(i).arg(1 + i % 4));
    w.begin(v, "sb", "sb;sbbez");
    for (int i = 1; i <= 4; ++i)
        w.line(QStringLiteral("%1;Bezirk %1").arg(i));
    w.begin(v, "org", "orgebene;bez");
    w.line(QStringLiteral("VE;Verein"));
    w.begin(v, "fkt", "fkt;bez;orgebene;mfzuord;lv_mldg");
    for (int i = 1; i <= 20; ++i)
        w.line(QStringLiteral("%1;Funktion %1;VE;T;F").arg(i));
    w.begin(v, "lvve",
            "venr;kurzbez1;kurzbez2;langbez;anrede;titel;fname;vname;zusatz1;zusatz2;straße;land;plz;ort;"
            "fax;email;bsbnr;telefon;vereinsort;sk;sb;internet");
    // Starts at 0 so that the own club is in the directory too.
    for (int c = 0; c < clubs; ++c)
        w.line(QStringLiteral(
                   "%1;SV %1;Schützenverein %1;Schützenverein %1 e.V.;;;Schütz;Jörg;;;Am Anger %2;D;%3;"
                   "Ort %2;;sv%1@example.de;;030 %1;Ort %2;%4;%5;")
                   .arg(clubNumber(c))
                   .arg(c)
                   .arg(10000 + c)
                   .arg(1 + c % 20)
                   .arg(1 + c % 4));
    w.begin(v, "ve",
            "venr;kurzbez1;kurzbez2;langbez;anrede;titel;vname;fname;zusatz1;zusatz2;straße;land;plz;ort;fax;"
            "email;gruend1;gruend2;bsbnr;kontoname;kontonr;blz;bank;bankeinz;landkreis;eintrag;gericht;"
            "gemeinntz;freistdat;sk;sb;bogenabt;eigenst;telefon;vereinsort;veap;aendat;sonstig;absender;"
            "internet");
    w.line(QStringLiteral(
               "%1;SV %1;Schützenverein %1;Schützenverein %1 e.V.;;;;;;;Hauptstraße 1;D;10115;Berlin;;;"
               "1898;;;;;;;F;;T;AG Berlin;T;;5;2;F;T;030 1;Berlin;;01.01.2024;;;")
               .arg(v));

    // One table that hangs on the members: its file, its header and a function that builds the row
    // for a member.
    struct Sub {
        const char* dtable;
        const char* header;
        int every; // one row for every n-th member
        // Called with the member index, the finished member number and the sex as M or W.
        std::function<QString(int, const QString&, const QString&)> row;
    };
    // The row functions capture v, shape, clubs and clubNumber by reference, so this list must not
    // outlive the call. Its order counts as well: an entry without header has to follow directly
    // on the entry whose file it continues.
    const Sub subs[] = {
        {"mitglve", "mkqnr;venr;eindat;ausdat;status;stve;mibuch", 1,
         [&](int i, const QString& k, const QString&) {
             // The joining date uses the same formula as the member row's eintrzorv; member 1 has
             // 02.02.1961 in both. In a later package members 9, 18, 27 and so on change from A to
             // P.
             return QStringLiteral("%1;%2;%3;;%4;T;F")
                 .arg(k, v, germanDate(1960 + i % 60, 1 + i % 12, 1 + i % 28),
                      shape.later && i % 9 == 0 ? QStringLiteral("P") : QStringLiteral("A"));
         }},
        {"mitglve", nullptr, 4,
         [&](int i, const QString& k, const QString&) {
             // A second, ended membership in another club: the index starts at 1, so it is not the
             // own club's entry 0. Joining years end at 1989 and thus stay before the leaving date
             // in 1995.
             return QStringLiteral("%1;%2;%3;%4;P;F;F")
                 .arg(k, clubNumber(1 + i % clubs), germanDate(1950 + i % 40, 3, 1),
                      germanDate(1995, 12, 31));
         }},
        {"mitglwk",
         "mkqnr;passnr;freigabe;wkpass;klassenent;startber;passdat;passguelt;passstatus;behindert;akwahl_j;"
         "wk_start;"
         "wk_start_j;wk_fern;a_start_be;a_start_ak;wk_liga;wk_aktiv;freigabenr;soerlkk;soerlkkab;soerlkkbis;"
         "soerl;"
         "soerlab;soerlbis",
         1,
         [&](int i, const QString& k, const QString&) {
             // The placeholders are filled by number, not by position: %3 is both release and pass
             // date, %5 the year twice, and %6, the start right, comes last in the arg chain
             // although it stands sixth in the row.
             return QStringLiteral("%1;P%2;%3;T;F;%6;%3;%4;A;F;%5;T;%5;F;F;F;F;T;;F;;;F;;")
                 .arg(k)
                 .arg(i)
                 .arg(germanDate(2020, 1 + i % 12, 1 + i % 28), germanDate(2030, 12, 31))
                 .arg(shape.wkjahr)
                 .arg(shape.later && i % 5 == 0 ? QStringLiteral("F") : QStringLiteral("T"));
         }},
        {"mitglak", "mkqnr;akprim;hauptak;wahlak;dateintr;datwahl;hinweis", 1,
         [&](int i, const QString& k, const QString& sex) {
             // Member 31 gets 10 + 1, hence 1100M, a key that exists in the ak table.
             return QStringLiteral("%1;%2;T;F;01.01.%3;;")
                 .arg(k, QString::number(10 + i % 30) + QStringLiteral("00") + sex)
                 .arg(shape.wkjahr);
         }},
        {"mitgldz", "mkqnr;venr;dz;vnameext;dzpass;dzwk;dzfreigabe;werttyp", 1,
         [&](int i, const QString& k, const QString&) {
             return QStringLiteral("%1;%2;1.%3;;T;T;F;0").arg(k, v).arg(10 + i % 50);
         }},
        {"mitgltel", "mkqnr;telbez_id;tel_email;vermerk;adr_id;venr", 1,
         [&](int i, const QString& k, const QString&) {
             return QStringLiteral("%1;1;030 %2;privat;;").arg(k).arg(i);
         }},
        {"mitgleh", "mkqnr;eh;ehjahr;erfdat", 5,
         [&](int i, const QString& k, const QString&) {
             return QStringLiteral("%1;%2;2015;01.05.2015").arg(k).arg(101 + i % 30);
         }},
        {"mitglfkt", "venr;fkt;mkqnr;vondat;bisdat;orgebene;aktiv", 20,
         [&](int i, const QString& k, const QString&) {
             return QStringLiteral("%1;%2;%3;01.01.2020;;VE;T").arg(v).arg(1 + i % 20).arg(k);
         }},
        {"mitglli", "venr;mkqnr;li;lidz;wkjahr;eintragdat", 10,
         [&](int, const QString& k, const QString&) {
             return QStringLiteral("%1;%2;1;11;%3;01.02.%3").arg(v, k).arg(shape.wkjahr);
         }},
    };
    w.begin(v, "mitgl",
            "mkqnr;anrede;fname;vname;straße;land;plz;ort;zusatz1;zusatz2;geboren;geschlecht;aendat;nation;"
            "eintrdsb;eintrzorv;titel;austritt;status;gebort;dup_fname;dup_vname");
    for (int i = 1; i <= shape.members; ++i) {
        // Leaves out the member rows 50, 150, 250 and so on; the numbers of the others do not
        // shift, so they still match the first package.
        if (shape.later && i % 100 == 50)
            continue;
        // Odd numbers are male and even ones female, the same rule as in the loop over the
        // dependent tables.
        const QString sex = i % 2 ? QStringLiteral("M") : QStringLiteral("W");
        // In a later package member 10 becomes Schneider10-Neu, and member 7 moves from postcode
        // 10280 to 10281 with the same place name. The short name codes at the end use only the
        // first three letters, so a renaming leaves them alone. Every third member has the sex in
        // lower case, while the key in mitglak keeps the capital letter.
        w.line(
            QStringLiteral(
                "%1;%2;%3%4;%5;Hauptstraße %6;D;%7;Ort %8;;;%9;%10;01.01.2024;D;;%11;;;1;Ort %8;%12;%13")
                .arg(packageMemberNumber(i), i % 2 ? QStringLiteral("Herr") : QStringLiteral("Frau"),
                     QString::fromUtf8(names[i % 8]))
                .arg(QString::number(i) + (shape.later && i % 10 == 0 ? QStringLiteral("-Neu") : QString()))
                .arg(QString::fromUtf8(first[i % 8]))
                .arg(1 + i % 200)
                .arg(10000 + i % 2000 * 40 + (shape.later && i % 7 == 0 ? 1 : 0))
                .arg(i % 500)
                .arg(germanDate(1940 + i % 70, 1 + i % 12, 1 + i % 28), i % 3 ? sex : sex.toLower(),
                     germanDate(1960 + i % 60, 1 + i % 12, 1 + i % 28))
                .arg(QString::fromUtf8(names[i % 8]).left(3).toUpper(),
                     QString::fromUtf8(first[i % 8]).left(3).toUpper()));
    }
    for (const Sub& s : subs) {
        if (s.header) // a row without header goes on in the file before
            w.begin(v, QString::fromLatin1(s.dtable), QString::fromLatin1(s.header));
        // Counting starts at 1, so a step of 4 gives members 1, 5, 9 and so on.
        for (int i = 1; i <= shape.members; i += s.every)
            w.line(s.row(i, packageMemberNumber(i), i % 2 ? QStringLiteral("M") : QStringLiteral("W")));
    }
    // A table with a header and no rows; end() is what brings this header to the file.
    w.begin(v, "mitglbh", "mkqnr;dzgruppe;sagruppe;wert");
    w.end();
    return true;
}

// The package files written below `sourceFolder` packed into the archive `zipPath`.
inline bool packPackage(const QString& sourceFolder, const QString& zipPath) {
    // The archive's folder may not exist yet; mkpath also succeeds when it does.
    QDir().mkpath(QFileInfo(zipPath).absolutePath());
    platform::ZipCreateOptions o;
    o.sourceFolder = sourceFolder;
    o.archivePath = zipPath;
    return platform::ZipArchive::create(o).ok();
}

} // namespace bench
