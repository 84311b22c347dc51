/*
 * Fills the test database with one small, linked set of club rows in which ordinary members stand
 * beside edge cases, so that the joins, filters and age sums of the lists meet both. The base
 * fixture has to prepare the database first; SetUp then adds look-up rows and the member rows that
 * refer to them through mkqnr, venr and similar keys. Row counts and sort orders expected by the
 * derived tests follow from these rows, so a changed row here changes expected values there.
 */
#include "list_fixture_rows.h"

#include <QDate>

namespace ltest {

int ListRowsTest::year() const {
    return QDate::currentDate().year();
}

void ListRowsTest::SetUp() {
    ListsTest::SetUp();
    // A fatal assertion in the base SetUp ends only that function, so it is checked here before
    // rows go into a database that may not exist.
    if (HasFatalFailure())
        return;
    // Bound to the single ? in K2's row. The lists subtract years, so K2 counts as 1 year old even
    // on 1 January.
    const QString lastNewYearsEve = QString::number(year() - 1) + QStringLiteral("-12-31");
    sql("INSERT INTO status (status, statusbez) VALUES (1, 'Aktiv'), (2, 'Passiv')");
    sql("INSERT INTO telbez (id, bezeichn) VALUES (1, 'Telefon'), (2, 'E-Mail')");
    // K3 has status 9, which no status row explains, so its status text comes out NULL.
    sql("INSERT INTO mitgl (mkqnr, fname, vname, geboren, geschlecht, status, plz, ort, \"straße\", "
        "eintritt, "
        "eintrdsb, eintrzorv, nation) VALUES "
        "('K1', 'Zeller', 'Anna', '1980-05-15', 'w', 1, '12345', 'Adorf', 'Hauptstraße 1', '2000-04-01', "
        "'2001-01-01', '', 'D'),"
        "('K2', 'Abel', 'Bernd', ?, 'm', 2, '12345', 'Adorf', 'Weg 2', '2010-01-01', '', '', 'D'),"
        "('K3', 'Meyer', 'Carl', '', 'm', 9, '54321', 'Bdorf', 'Platz 3', '', '', '', 'A'),"
        "('K4', 'Berg', 'Dora', NULL, 'w', 1, '54321', NULL, 'Gasse 4', '', '', '', 'D'),"
        "('K5', 'Ernst', 'Emil', '1991-03-15', 'm', 1, '12345', 'Adorf', 'Ring 5', '2015-06-01', '', '', "
        "'D')",
        {engine::Value(lastNewYearsEve)});
    sql("INSERT INTO mitgltel (mkqnr, telbez_id, tel_email, vermerk) VALUES ('K1', 1, '0123', 'privat'), "
        "('K1', 2, 'anna@example.org', NULL), ('K1', 1, '0456', 'dienstlich'), ('K5', 1, '0789', NULL)");
    sql("INSERT INTO lvve (venr, kurzbez1, kurzbez2, sb, sk) VALUES ('0815', 'SV', 'Schützenverein Adorf', "
        "3, 7), "
        "('0816', 'SG', 'Schützengilde Bdorf', 4, 8)");
    sql("INSERT INTO fkt (fkt, bez, orgebene) VALUES (7, 'Schatzmeister', 'V'), (8, 'Schriftführer', 'V')");
    // Only K1's two offices are both active and held in a unit found in lvve.
    sql("INSERT INTO mitglfkt (mkqnr, venr, fkt, orgebene, aktiv) VALUES ('K1', '0815', 7, 'V', 1), "
        "('K1', '0816', 8, 'V', 1), ('K2', '0815', 7, 'V', 0), ('K3', '0815', 8, 'V', NULL), "
        "('K5', '9999', 7, 'V', 1)");
    sql("INSERT INTO li (li, libez) VALUES (1, 'Landesliga')");
    sql("INSERT INTO lidz (lidz, lidzbez, li) VALUES (11, 'Luftgewehr Liga', 1)");
    sql("INSERT INTO mitglli (mkqnr, venr, li, lidz) VALUES ('K1', '0816', 1, 11), ('K2', '0815', 1, 11)");
    sql("INSERT INTO eh (eh, ehbez, vb) VALUES (5, 'Ehrennadel Gold', 'DSB')");
    sql("INSERT INTO mitgleh (mkqnr, eh, ehjahr) VALUES ('K1', 5, 2020)");
    sql("INSERT INTO mitglve (mkqnr, venr, eindat, status, stve) VALUES ('K1', '0815', '2000-04-01', 'A', "
        "1), "
        "('K1', '0816', '2005-01-01', 'P', 0), ('K2', '0815', '2010-01-01', 'A', 1), "
        "('K5', '0815', '2015-06-01', 'A', 1), ('K5', '0816', '2016-01-01', 'A', 0)");
    sql("INSERT INTO mitglwk (mkqnr, passnr, wkpass) VALUES ('K1', 'P1', 1), ('K2', 'P2', 0), ('K5', 'P5', "
        "0)");
    sql("INSERT INTO mitglak (mkqnr, akprim, hauptak, wahlak) VALUES ('K1', 'LG01', 1, 1), ('K1', 'LP02', 0, "
        "1), "
        "('K2', 'LG01', 1, 0), ('K5', 'LG01', 1, 1)");
    sql("INSERT INTO ak (ak, akbez, akprim) VALUES ('LG', 'Schützenklasse', 'LG01'), ('LP', 'Jugend', "
        "'LP02')");
    sql("INSERT INTO dz (dz, dzbez) VALUES ('LG', 'Luftgewehr'), ('LP', 'Luftpistole')");
    sql("INSERT INTO mitgldz (mkqnr, venr, dz, dzfreigabe) VALUES ('K1', '0815', 'LG', 1), "
        "('K1', '0815', 'LP', 0), ('K1', '0816', 'LG', 1)");
}

} // namespace ltest
