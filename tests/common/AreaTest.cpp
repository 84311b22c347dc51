/*
 * Builds an application object on a temporary folder, creates and opens one club area in it and
 * fills that area with rows that refer to each other by fixed keys. SetUp runs the chain from
 * clock and paths over the App to the area's database; openArea then puts the test's settings on
 * the App, and seed writes the rows. All SQL goes through db(), the App's own connection, so the
 * helpers work only once SetUp has created the App. TearDown puts back the application pointer
 * that SetUp replaced.
 */
#include "common/AreaTest.h"

#include "datastore/gen_mv_dbc.h"
#include "datastore/mv_update.h"
#include "platform/WorkingFolder.h"
#include "ui/FormRegistry.h"

#include <QDir>

namespace vtest {

using engine::Value;

// Each ASSERT here ends SetUp early; GoogleTest then skips the test body but still runs TearDown,
// which therefore has to cope with an app_ that was never created.
void AreaTest::SetUp() {
    AppTest::SetUp();
    ui::FormRegistry::instance().reset();
    // The date is fixed before the App exists, so that its construction and the creation of the
    // area already run under kToday.
    today_ = std::make_unique<forms::ScopedToday>(kToday);
    paths = std::make_unique<platform::AppPaths>(QStringLiteral(VARENO_SHARE_DIR), home());
    ASSERT_TRUE(platform::WorkingFolder::ensure(*paths).ok);
    app_ = std::make_unique<app::App>(*paths);
    ASSERT_TRUE(app_->ok());
    // setOApp hands back the pointer set until now; it is kept for TearDown.
    before_ = app::setOApp(app_.get());

    // The number 4711 stands for the same area in the folder name, make_db, opendb and aktbereich;
    // change it in all of them together.
    const QString folder = homeFile(QStringLiteral("Daten4711"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Has to be scripted before make_db runs; if the message no longer came, the check in
    // AppTest::TearDown would fail every test of this fixture.
    dialogs.expectMessage(QStringLiteral("Datenbank erfolgreich angelegt."),
                          QStringLiteral("Mitgliderverwaltung"));
    ASSERT_TRUE(datastore::make_db(db(), 4711, folder));
    ASSERT_TRUE(app_->opendb(folder, 4711));
    datastore::MvUpdate(db()).m_add_field(QStringLiteral("mldg"));
    app_->aktbereich = 4711;
    app_->carchivfolder = folder + QStringLiteral("/Archiv");
    // Passes the member itself, so values a derived fixture put into `area` before SetUp take
    // effect here, including `seeded` below.
    openArea(area);
    if (area.seeded)
        seed();
}

// The base class comes last: its check for unused scripted dialogs then also covers what is shown
// while the App is being destroyed.
void AreaTest::TearDown() {
    ui::FormRegistry::instance().reset();
    app_.reset();
    app::setOApp(before_);
    today_.reset();
    AppTest::TearDown();
}

// Only sets fields on the existing App and creates no database. A later call with another venr
// keeps the rows already there, and seed gives area.ve a row for '1234' alone.
void AreaTest::openArea(const Area& a) {
    area = a;
    app_->aktbereichkz = a.kind;
    app_->venr = a.venr;
    app_->larchivflag = a.larchivflag;
    app_->pdf_printer_treiber_ok = a.pdfReady;
    app_->nwkjahr = a.nwkjahr;
    // An empty list folder leaves the App's path as it is, so a path set by an earlier call stays
    // in force.
    if (!a.listen.isEmpty())
        app_->c_listen_pfad = a.listen;
}

// The ASSERT leaves only this function: after a failed statement the test is marked as failed, but
// its body runs on.
void AreaTest::sql(const QString& statement, const std::vector<Value>& params) {
    const engine::Status s = db().exec(statement, params);
    ASSERT_TRUE(s.ok()) << statement.toStdString() << ": " << (s.ok() ? "" : s.error().detail.toStdString());
}

// EXPECT instead of ASSERT, because GoogleTest's fatal assertions need a function returning void.
// After a failure the caller gets a default Value.
Value AreaTest::value(const QString& statement, const std::vector<Value>& params) {
    auto v = db().queryValue(statement, params);
    EXPECT_TRUE(v.ok()) << statement.toStdString();
    return v.ok() ? *v : Value();
}

int AreaTest::count(const QString& statement, const std::vector<Value>& params) {
    return int(value(statement, params).toInt());
}

// Rows come in the order the query delivers them, so a comparison with a fixed list needs an ORDER
// BY. A row with 1 and SQL null becomes "1|NULL", the same as one holding the text 'NULL'.
QStringList AreaTest::rows(const QString& statement, const std::vector<Value>& params) {
    auto r = db().query(statement, params);
    EXPECT_TRUE(r.ok()) << statement.toStdString();
    QStringList out;
    if (!r.ok())
        return out;
    for (const engine::Row& row : *r) {
        QStringList cols;
        for (const Value& v : row)
            cols << (v.isNull() ? QStringLiteral("NULL") : v.toText());
        out << cols.join(u'|');
    }
    return out;
}

// Adds two triggers to the area's schema, for table mitgl fail_mitgl_INSERT and fail_mitgl_UPDATE.
// They fire per row: an UPDATE that matches no row still succeeds, and so do deletes. A second
// call for the same table without heal in between fails, as the trigger names are taken.
void AreaTest::failWrites(const QString& table) {
    for (const char* when : {"INSERT", "UPDATE"})
        sql(QStringLiteral("CREATE TRIGGER area.fail_%1_%2 BEFORE %2 ON %1 BEGIN "
                           "SELECT RAISE(ABORT, 'abgelehnt'); END")
                .arg(table, QLatin1String(when)));
}

// Needs an earlier failWrites for the same table, since dropping a trigger that does not exist is
// an SQL error.
void AreaTest::heal(const QString& table) {
    for (const char* when : {"INSERT", "UPDATE"})
        sql(QStringLiteral("DROP TRIGGER area.fail_%1_%2").arg(table, QLatin1String(when)));
}

void AreaTest::seed() {
    // The own club, and the association's directory with its association, district and circle rows.
    sql("INSERT INTO area.ve (venr, kurzbez1, langbez, ort, sk, sb) VALUES "
        "('1234', 'SG Nord', 'Schützengesellschaft Nord e.V.', 'Nordheim', 11, 1)");
    sql("INSERT INTO area.sb (sb, sbbez) VALUES (1, 'Bezirk Oberland')");
    sql("INSERT INTO area.sk (sk, skbez, sb) VALUES (11, 'Kreis Nordheim', 1)");
    // The sb and sk values point to the rows above: '0111' carries sk 11 and sb 1, '0100' only sb
    // 1, '0000' neither.
    sql("INSERT INTO area.lvve (venr, kurzbez1, langbez, sk, sb) VALUES "
        "('0000', 'LV', 'Landesverband', 0, 0), ('0100', 'Bezirk', 'Bezirk Oberland', 0, 1), "
        "('0111', 'Kreis', 'Kreis Nordheim', 11, 1), ('1234', 'SG Nord', 'Schützengesellschaft Nord e.V.', "
        "11, 1), "
        "('1235', 'SV Süd', 'Schützenverein Süd', 11, 1)");

    // Reference tables the editor reads.
    sql("INSERT INTO area.blz (blz, bank) VALUES ('70050000', 'Landesbank')");
    sql("INSERT INTO area.la (la, labez) VALUES ('D', 'Deutschland'), ('A', 'Österreich')");
    sql("INSERT INTO area.status (status, statusbez) VALUES (1, 'aktiv'), (2, 'passiv')");
    sql("INSERT INTO area.telbez (id, bezeichn) VALUES (1, 'Telefon'), (2, 'E-Mail')");
    sql("INSERT INTO area.plz (plz, plzort, la) VALUES ('83022', 'Rosenheim', 'D')");
    sql("INSERT INTO area.dz (dz, dzbez) VALUES ('1.10', 'Luftgewehr')");
    sql("INSERT INTO area.li (li, libez) VALUES (1, 'Bezirksliga')");
    sql("INSERT INTO area.lidz (lidz, lidzbez, li) VALUES (1, 'Luftgewehr Liga', 1)");
    sql("INSERT INTO area.eh (eh, ehbez, vb) VALUES (10, 'Ehrennadel Bronze', 'LV')");
    sql("INSERT INTO area.vb (vb, vbbez) VALUES ('LV', 'Landesverband')");
    sql("INSERT INTO area.beitrag (bezeichn, betrag) VALUES ('Erwachsene', 600000)");
    sql("INSERT INTO area.abt (abteilung) VALUES ('Gewehr')");
    sql("INSERT INTO area.fkt (fkt, bez, orgebene) VALUES (1, 'Schützenmeister', 'VE')");
    // Age classes: ak, sex, ages, group, bow, class decision, substitutes.
    const char* ak[][10] = {{"10", "M", "0", "14", "0", "0", "0", "", "", ""},
                            {"11", "W", "0", "14", "0", "0", "0", "", "", ""},
                            {"20", "B", "15", "20", "0", "0", "0", "", "", ""},
                            {"21", "M", "15", "20", "0", "0", "0", "", "", ""},
                            {"30", "M", "21", "45", "0", "0", "1", "40", "0", ""},
                            {"31", "W", "21", "45", "0", "0", "1", "41", "42", "0"},
                            {"32", "W", "30", "45", "0", "0", "0", "", "", ""},
                            {"40", "B", "46", "200", "0", "0", "0", "", "", ""},
                            {"05", "M", "40", "60", "1", "0", "0", "", "", ""},
                            {"50", "B", "21", "200", "0", "1", "0", "", "", ""},
                            {"51", "M", "21", "200", "0", "1", "0", "", "", ""}};
    // Exactly one of akm, akw and akb is 1, chosen by the sex letter. akprim joins class, group,
    // bow and sex: {"31", "W", ..., "0", "0", ...} gives "3100W", the key used in area.mitglak
    // below. Age ranges overlap: Anna, 44 on kToday, fits both W rows 31 (21 to 45) and 32 (30 to
    // 45).
    for (const auto& k : ak) {
        const QString sex = QLatin1String(k[1]);
        sql("INSERT INTO area.ak (ak, akbez, akgesch, akug, akog, akgrp, akbogen, akent, ake, ake1, ake2, "
            "akm, akw, akb, akprim) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {Value(k[0]), Value(QStringLiteral("Klasse ") + QLatin1String(k[0])), Value(sex),
             Value(QString(QLatin1String(k[2])).toInt()), Value(QString(QLatin1String(k[3])).toInt()),
             Value(k[4]), Value(k[5]), Value(QString(QLatin1String(k[6])).toInt()), Value(k[7]), Value(k[8]),
             Value(k[9]), Value(sex == u"M" ? 1 : 0), Value(sex == u"W" ? 1 : 0), Value(sex == u"B" ? 1 : 0),
             Value(QLatin1String(k[0]) + QLatin1String(k[4]) + QLatin1String(k[5]) + sex)});
    }

    // Members, each with rows in every member table for the first.
    sql("INSERT INTO area.mitgl (mid, mkqnr, mnr, fname, vname, \"straße\", plz, ort, land, geboren, "
        "geschlecht, "
        "nation, eintritt, mitgl_buch, wk_pass, bankeinzug, kontonr, blz, zahler, status, zusatz2, austritt) "
        "VALUES "
        "(1, ?, '1', 'Adler', 'Anna', 'Bergweg 1', '83022', 'Rosenheim', 'D', '1980-05-15', 'W', 'D', "
        "'2001-01-01', 1, 1, 1, '123456', '70050000', 0, 1, '', ''), "
        "(2, ?, '2', 'Berg', 'Bernd', 'Talweg 2', '83022', 'Rosenheim', 'D', '1990-02-28', 'M', 'D', "
        "'2005-03-01', 0, 0, 0, '', '', 0, 1, '', ''), "
        "(3, ?, '3', 'Conrad', 'Carl', 'Seeweg 3', '83022', 'Rosenheim', 'D', '2008-02-29', 'M', 'D', "
        "'2015-09-01', 0, 1, 0, '', '', 2, 1, '', '')",
        {Value(kAnna), Value(kBernd), Value(kCarl)});
    // eindat and mibuch repeat eintritt and mitgl_buch from area.mitgl; keep both tables in step.
    sql("INSERT INTO area.mitglve (mkqnr, venr, eindat, ausdat, status, stve, mibuch) VALUES "
        "(?, '1234', '2001-01-01', '', 'A', 1, 1), (?, '1234', '2005-03-01', '', 'A', 1, 0), "
        "(?, '1234', '2015-09-01', '', 'A', 1, 0)",
        {Value(kAnna), Value(kBernd), Value(kCarl)});
    // Anna and Carl only, the two members with wk_pass 1 in area.mitgl.
    sql("INSERT INTO area.mitglwk (mkqnr, passnr, wkpass, wk_aktiv) VALUES (?, 'P1', 1, 1), (?, 'P3', 1, 1)",
        {Value(kAnna), Value(kCarl)});
    // From here on the rows belong to Anna alone; Bernd and Carl have none in these tables. Their
    // dz, li, lidz, eh and fkt values refer to the reference rows above.
    sql("INSERT INTO area.mitgldz (mkqnr, venr, dz, dzpass, dzwk, werttyp) VALUES (?, '1234', '1.10', 1, 1, "
        "1)",
        {Value(kAnna)});
    sql("INSERT INTO area.mitglli (mkqnr, venr, li, lidz, wkjahr) VALUES (?, '1234', 1, 1, '2024')",
        {Value(kAnna)});
    sql("INSERT INTO area.mitgleh (mkqnr, eh, ehjahr, erfdat) VALUES (?, 10, 2010, '2010-05-01')",
        {Value(kAnna)});
    sql("INSERT INTO area.mitglfkt (venr, fkt, mkqnr, vondat, aktiv) VALUES ('1234', 1, ?, '2015-01-01', 1)",
        {Value(kAnna)});
    // '3100W' matches the age class row 31, while '9000W' has no row in area.ak.
    sql("INSERT INTO area.mitglak (mkqnr, akprim, hauptak, wahlak) VALUES (?, '3100W', 1, 1), (?, '9000W', "
        "0, 0)",
        {Value(kAnna), Value(kAnna)});
    sql("INSERT INTO area.mitgltel (mkqnr, telbez_id, tel_email, vermerk) VALUES (?, 1, '08031 1234', "
        "'privat')",
        {Value(kAnna)});
    // This table is keyed by mid instead of mkqnr, as are mitglbu, mldg and wa below; the 1 is
    // Anna's mid.
    sql("INSERT INTO area.mitglll (mid, datumab, memo) VALUES (1, '2001-01-01', 'Eintritt')");
    sql("INSERT INTO area.mitglbh (mkqnr, dzgruppe, wert) VALUES (?, 'Gruppe', 'SH1')", {Value(kAnna)});
    sql("INSERT INTO area.mitglbu (mid) VALUES (1)");
    sql("INSERT INTO area.mldg (mid, status, grund, erstellt, gemeldet, vermerk, grund_kz) VALUES "
        "(1, 1, 'Neumeldung (KA 41)', '2001-01-02', '2001-02-01', '*kein Vermerk*', 41)");
    sql("INSERT INTO area.wbk (wbknr, mkqnr_venr) VALUES ('WBK-1', ?)", {Value(kAnna)});
    // The insert above names no id, so wbk_id 1 counts on that row being the first in area.wbk.
    sql("INSERT INTO area.wbkeintr (wbk_id, lfdnr, waffenart) VALUES (1, 1, 'Luftgewehr')");
    sql("INSERT INTO area.wa (wid, wart, mid) VALUES (1, 'Luftgewehr', 1)");
}

} // namespace vtest
