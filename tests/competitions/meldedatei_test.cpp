// The report file's bytes from reports, members and the club row, read back by the test's own
// reader: the header, the 32 values of a line with their blank and empty rules, the reference
// date per reason, the pass column, dates in the German form and the values that break the file.
#include "competitions/meldedatei.h"
#include "competitions/vm_reader.h"
#include "engine/Date.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

using competitions::Meldung;
using competitions::Verein;
using ctest::readVm;
using engine::Date;
using engine::Value;

// The run date handed to every call. It appears as MLDATUM in each line and as MLZUM for reason
// 43.
const QDate kLauf{2024, 6, 14};

// The tests change copies of this report. The blanks around the reason and the note are there to
// be trimmed, and mnr "1" differs from mkqnr so that a mix-up shows: the file carries mkqnr, while
// mldg 7 and mnr do not appear in it.
Meldung anna() {
    Meldung m;
    m.mldg = 7;
    m.mid = 12;
    m.status = 0;
    m.grund = "Neumeldung (KA 41) ";
    m.grund_kz = 41;
    m.vermerk = " *kein Vermerk* ";
    m.mnr = "1";
    m.mkqnr = "KQ0000000001";
    m.titel = "Dr.";
    m.fname = "Müller";
    m.vname = "Anna";
    m.strasse = "Bergstraße 1";
    m.land = "D";
    m.plz = "83022";
    m.ort = "Rosenheim";
    m.zusatz1 = "c/o Huber";
    m.geboren = Value(Date::of(1980, 5, 15));
    m.gebort = "Passau";
    m.geschlecht = "W";
    m.nation = "D";
    m.eintritt = Value(Date::of(2001, 1, 1));
    m.austritt = Value(Date::empty());
    m.mitgl_buch = true;
    m.wk_pass = false;
    // This member is optional: a value of false means a competition row without a pass, while
    // nullopt means no row at all.
    m.mitglwkPass = Value(false);
    return m;
}

Verein club() {
    // The values are assigned by position, so they depend on the member order of Verein. The two
    // names and the two phone numbers differ, which lets the full line below reveal swapped
    // columns.
    return {"1234", "SG Nord", "Schützen Nord", "Seeweg 2", "83024", "Nordheim", "08031 9", "08031 8"};
}

TEST(Meldedatei, HeaderBytesAndOneFullLine) {
    const QByteArray bytes = competitions::meldedatei({anna()}, club(), kLauf);
    // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
    // and the E of "STRASSE" would become part of it. 0xDF is ß in Windows-1252.
    EXPECT_TRUE(bytes.startsWith("MIID;MLSTATUS;MLGRUND;MLDATUM;MLVERMERK;MITGLNR;MITITEL;MINAME;MIVORNAME;"
                                 "MISTRA\xDF"
                                 "E;MILAND;"));
    EXPECT_TRUE(bytes.contains(";MLGEBORT;MLZUS1\r\n12;")); // no ";" after the last name
    EXPECT_TRUE(bytes.contains("M\xFCller;")) << "Windows-1252, not UTF-8";
    const auto file = readVm(bytes);
    ASSERT_EQ(file.error, "") << file.error.toStdString();
    // This has to be an ASSERT, since the next check indexes the first line.
    ASSERT_EQ(file.lines.size(), 1u);
    // True is written as -1 and false as 0, as in "0|-1|0" for pass, membership book and requested
    // pass. The member number stands twice, and the empty place after "Schützen Nord" is the
    // contact person, which stays empty.
    EXPECT_EQ(
        file.lines[0].join(u'|'),
        "12|0|Neumeldung (KA 41)|14.06.2024|*kein Vermerk*|KQ0000000001|Dr.|Müller|Anna|Bergstraße 1|D|83022|"
        "Rosenheim|15.05.1980|W|D|KQ0000000001|SG Nord|Schützen Nord||Seeweg 2|83024|Nordheim|08031 9|"
        "08031 8|1234|0|-1|0|01.01.2001|Passau|c/o Huber");
}

// Unset fields give a single blank or nothing, by column; empty texts give nothing, except the
// club's short code, which is a blank then too.
TEST(Meldedatei, NullAndEmptyPerColumn) {
    Meldung unset;
    unset.mid = 3;
    unset.status = 0;
    unset.grund = "Änderung (KA 43)";
    // Reason 43 takes its reference date from the run, so the report needs neither an entry nor an
    // exit date.
    unset.grund_kz = 43;
    Meldung empty = unset;
    // The list holds pointers so that the loop changes the members themselves; a list of values
    // would only change copies.
    for (Value* v :
         {&empty.vermerk, &empty.mkqnr, &empty.titel, &empty.fname, &empty.vname, &empty.strasse, &empty.land,
          &empty.plz, &empty.ort, &empty.geschlecht, &empty.nation, &empty.gebort, &empty.zusatz1})
        *v = "";
    empty.geboren = Value(Date::empty());
    const Verein noClub;
    Verein emptyClub;
    for (Value* v : {&emptyClub.venr, &emptyClub.kurzbez1, &emptyClub.kurzbez2, &emptyClub.strasse,
                     &emptyClub.plz, &emptyClub.ort, &emptyClub.fax, &emptyClub.telefon})
        *v = "";
    const auto nulls = readVm(competitions::meldedatei({unset}, noClub, kLauf));
    const auto empties = readVm(competitions::meldedatei({empty}, emptyClub, kLauf));
    ASSERT_EQ(nulls.error, "");
    ASSERT_EQ(empties.error, "");
    struct Case {
        const char* column;
        const char* whenNull;
        const char* whenEmpty;
    };
    // The rule belongs to the column and not to the source value: an unset mkqnr gives a blank in
    // MITGLNR but nothing in MIMITGLNR. Unset flags are written as 0.
    const Case cases[] = {
        {"MLVERMERK", " ", ""},   {"MITGLNR", " ", ""},
        {"MITITEL", " ", ""},     {"MINAME", " ", ""},
        {"MIVORNAME", " ", ""},   {"MISTRAßE", " ", ""},
        {"MILAND", " ", ""},      {"MIPLZ", " ", ""},
        {"MIORT", " ", ""},       {"MIGEBDAT", "", ""},
        {"MIGESCHLECHT", "", ""}, {"MINATIONAL", "", ""},
        {"MIMITGLNR", "", ""},    {"VEABK", " ", " "},
        {"VEABKNAME", "", ""},    {"VEANSPRECHPARTNER", "", ""},
        {"VESTR", " ", ""},       {"VEPLZ", " ", ""},
        {"VEORT", " ", ""},       {"VEFAX", " ", ""},
        {"VETELEFON", " ", ""},   {"VEVEREINSNR", "", ""},
        {"MIPASS", "0", "0"},     {"MLMIBUCH", "0", "0"},
        {"MLWKPASS", "0", "0"},   {"MLGEBORT", "", ""},
        {"MLZUS1", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // The names go through UTF-8 because MISTRAßE holds a character outside ASCII.
        EXPECT_EQ(nulls.at(0, QString::fromUtf8(c.column)), QString::fromUtf8(c.whenNull));
        EXPECT_EQ(empties.at(0, QString::fromUtf8(c.column)), QString::fromUtf8(c.whenEmpty));
    }
}

TEST(Meldedatei, ReferenceDateByReason) {
    struct Case {
        Value grund_kz;
        const char* mlzum;
    };
    // Reason 41 takes the entry date, 43 the run date and 49 the exit date. An unknown or unset
    // reason leaves the column empty.
    const Case cases[] = {
        {41, "01.01.2001"}, {43, "14.06.2024"}, {49, "31.12.2023"}, {99, ""}, {Value(), ""}};
    for (const Case& c : cases) {
        Meldung m = anna();
        m.grund_kz = c.grund_kz;
        // With the exit date set, the three possible sources hold three different dates, so each
        // expected value shows which one was used.
        m.austritt = Value(Date::of(2023, 12, 31));
        const auto file = readVm(competitions::meldedatei({m}, club(), kLauf));
        ASSERT_EQ(file.error, "");
        EXPECT_EQ(file.at(0, "MLZUM"), QString::fromUtf8(c.mlzum)) << c.grund_kz.debugString().toStdString();
    }
    // A 41 without an entry date.
    Meldung m = anna();
    m.eintritt = Value();
    // There is no fallback to the run date: the column stays empty.
    EXPECT_EQ(readVm(competitions::meldedatei({m}, club(), kLauf)).at(0, "MLZUM"), "");
}

// The pass column: the member's own request or the pass of its competition-data row; the
// requested-pass column shows the request alone.
TEST(Meldedatei, PassFromTheRequestAndTheCompetitionRow) {
    struct Case {
        Value wk_pass;
        std::optional<Value> mitglwk;
        const char* mipass;
        const char* mlwkpass;
    };
    // MIPASS is -1 as soon as one of the two sources is true. A row with false does not cancel a
    // request, as {true, false} gives -1, and an unset request counts as false.
    const Case cases[] = {
        {false, std::nullopt, "0", "0"},   {true, std::nullopt, "-1", "-1"},
        {Value(), std::nullopt, "0", "0"}, {false, Value(true), "-1", "0"},
        {true, Value(false), "-1", "-1"},  {false, Value(false), "0", "0"},
        {Value(), Value(true), "-1", "0"},
    };
    for (const Case& c : cases) {
        Meldung m = anna();
        m.wk_pass = c.wk_pass;
        m.mitglwkPass = c.mitglwk;
        const auto file = readVm(competitions::meldedatei({m}, club(), kLauf));
        SCOPED_TRACE(c.wk_pass.debugString().toStdString() + " / " +
                     (c.mitglwk ? c.mitglwk->debugString().toStdString() : "no row"));
        EXPECT_EQ(file.at(0, "MIPASS"), QString::fromUtf8(c.mipass));
        EXPECT_EQ(file.at(0, "MLWKPASS"), QString::fromUtf8(c.mlwkpass));
        const auto snapshot = competitions::snapshotOf(m);
        // Both snapshot fields follow the combined pass, not the request alone: for {false, true}
        // both are -1 while MLWKPASS is 0.
        EXPECT_EQ(snapshot.aktiv.toText(), QString::fromUtf8(c.mipass));
        EXPECT_EQ(snapshot.wkpass.toText(), QString::fromUtf8(c.mipass));
    }
}

TEST(Meldedatei, DatesStayGermanWhateverTheRegionalSettings) {
    const QLocale before;
    // The default locale applies to the whole process, so it is put back right after the file is
    // built and before the checks. American settings would order the date as month, day, year.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto file = readVm(competitions::meldedatei({anna()}, club(), kLauf));
    QLocale::setDefault(before);
    EXPECT_EQ(file.at(0, "MLDATUM"), "14.06.2024");
    EXPECT_EQ(file.at(0, "MIGEBDAT"), "15.05.1980");
    EXPECT_EQ(competitions::snapshotOf(anna()).geboren.toText(), "15.05.1980");
}

TEST(Meldedatei, ValuesThatBreakTheFileAreNamedPerReportAndColumn) {
    Meldung a = anna();
    // A semicolon separates the values of a line, so one inside a note would shift all the columns
    // behind it.
    a.vermerk = "bitte; dringend";
    Meldung b = anna();
    b.vname = "Bernd";
    b.fname = "Łukasz"; // no Windows-1252 character
    b.ort = "Rosen\nheim";
    Meldung c = anna();
    c.vermerk = "Beitrag 5 € bezahlt"; // € is a 1252 character
    // The findings follow the order of the reports, and each names first name, surname and column.
    // Report b brings two of them, for a character that cannot be encoded and for a line break;
    // the euro sign of c brings none.
    EXPECT_EQ(competitions::unzulaessigeWerte({a, b, c}, club(), kLauf),
              (QStringList{"Anna Müller: Vermerk", "Bernd Łukasz: Name", "Bernd Łukasz: Ort"}));
    Verein ve = club();
    ve.telefon = "08031\r9";
    // Club values stand in every report's line, so a bad one is listed under the member's name.
    // Report c has no finding of its own, which leaves only the phone number.
    EXPECT_EQ(competitions::unzulaessigeWerte({c}, ve, kLauf), QStringList{"Anna Müller: Vereinstelefon"});
}

TEST(Meldedatei, SnapshotFieldsTrimmedWithABlankForUnsetTexts) {
    Meldung m = anna();
    m.titel = Value();
    m.ort = " Rosenheim ";
    const auto s = competitions::snapshotOf(m);
    // An unset title becomes a single blank, as in the file, whereas a text that is set only loses
    // its outer blanks.
    EXPECT_EQ(s.titel.toText(), " ");
    EXPECT_EQ(s.ort.toText(), "Rosenheim");
    EXPECT_EQ(s.mnr.toText(), "1");
    EXPECT_EQ(s.mitglbuch.toText(), "-1");
    EXPECT_EQ(s.mkqnr.toText(), "KQ0000000001");
}

} // namespace
