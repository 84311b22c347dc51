// The competition rows of the export and certificate benchmarks: a club, four disciplines and
// four classes, n members with one valid entry each (German names with umlauts, a quote and a
// comma now and then), and evaluation rows of which the first `placed` hold places 1 to 3.
#pragma once

#include "bench_run.h"
#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/Money.h"
#include "engine/Sql.h"
#include "engine/Transaction.h"

#include <QString>

namespace bench {

// The club, the disciplines and the classes the entries refer to.
inline bool fillCompetitionReference(engine::Database& db) {
    // The chain stops at the first statement that fails, and the label given with it is what check
    // prints. Each table is emptied before its insert, so a second call ends with the same rows.
    // The function opens no transaction of its own, so a failure halfway can leave some of the
    // tables already changed.
    return check(db.exec("DELETE FROM area.ve"), "ve") && check(db.exec("DELETE FROM area.dz"), "dz") &&
           check(db.exec("DELETE FROM area.ak"), "ak") &&
           check(db.exec("INSERT INTO area.ve (venr, kurzbez1, langbez, ort) VALUES "
                         "('1234', 'SG Nord', 'Schützengesellschaft Nord e.V.', 'Nordheim')"),
                 "ve") &&
           check(db.exec("INSERT INTO area.dz (dz, dzbez, dzeh) VALUES ('1.10', 'Luftgewehr', 'Ringe'), "
                         "('1.11', 'Luftgewehr Auflage', 'Ringe'), ('1.20', 'Luftpistole', 'Ringe'), "
                         "('2.10', 'KK-Gewehr 50 m', 'Ringe')"),
                 "dz") &&
           check(db.exec("INSERT INTO area.ak (ak, akbez, akgesch, akgrp, akbogen, akprim) VALUES "
                         "('10', 'Schülerklasse', 'M', '0', '0', '1000M'), "
                         "('20', 'Jugendklasse', 'M', '0', '0', '2000M'), "
                         "('30', 'Schützenklasse', 'M', '0', '0', '3000M'), "
                         "('31', 'Damenklasse', 'W', '0', '0', '3100W')"),
                 "ak");
}

// n members with one valid entry and one evaluation row each; the first `placed` evaluation rows
// hold places 1, 2, 3, 1, 2, 3, … (every three a group of one discipline and class).
inline bool fillCompetitionEntries(engine::Database& db, int n, int placed) {
    // The old rows go before the transaction below is opened, so that transaction covers the
    // inserts alone.
    for (const char* t : {"mitgl", "wkmeldg", "wkausw"})
        if (!check(db.exec(QStringLiteral("DELETE FROM area.%1").arg(QLatin1String(t))), "clear"))
            return false;
    // Picked by i % 8, with i appended: member 5 becomes O"Brien5 and member 6 becomes Fuchs,
    // Jr.6, so a writer of quoted, comma-separated text meets both characters in every eight
    // members.
    static const char* names[] = {"Müller", "Schäfer",  "Weiß",       "Groß",
                                  "Köhler", "O\"Brien", "Fuchs, Jr.", "Bär"};
    static const char* first[] = {"Jürgen", "Käthe", "Sören", "Anna", "Björn", "Renée", "Paul", "Uwe"};
    // These must be disciplines that fillCompetitionReference inserts, and the classes below must
    // be akprim values of its four classes, whose first two characters are the ak.
    static const char* dzs[] = {"1.10", "1.11", "1.20", "2.10"};
    static const char* aks[] = {"1000M", "2000M", "3000M", "3100W"};
    engine::Transaction tx(db);
    auto member =
        db.prepare("INSERT INTO area.mitgl (mkqnr, mnr, fname, vname, \"straße\", plz, ort, nation, "
                   "geschlecht, geboren) VALUES (?, ?, ?, ?, ?, ?, 'Großstadt', 'D', ?, ?)");
    auto ausw = db.prepare("INSERT INTO area.wkausw (auswid, mkqnr, venr, wkjahr, dz, ak, dzak_e, dzak_m, "
                           "man_nr, ergebnis_e, ergebnis_m, platz_e, platz_m) "
                           "VALUES (?, ?, '1234', '2024', ?, ?, ?, '', 0, ?, 0, ?, 0)");
    auto entries = engine::Cursor::openTable(db, engine::kAreaSchema, QStringLiteral("wkmeldg"));
    // Tested together before the loop dereferences them; this failure returns without a message.
    if (!member || !ausw || !entries)
        return false;
    for (int i = 0; i < n; ++i) {
        const QString nr = QStringLiteral("KQ%1").arg(i, 10, 10, QLatin1Char('0'));
        // Three members in a row share a discipline and a class. The discipline changes with each
        // group, the class after four groups: member 13 is in group 4, so he has 1.10 and 2000M.
        // The combinations start again after 16 groups, that is at member 48.
        const int group = i / 3;
        const QString dz = QString::fromLatin1(dzs[group % 4]);
        const QString akprim = QString::fromLatin1(aks[(group / 4) % 4]);
        const QString ak = akprim.left(2);
        const QString fname = QString::fromUtf8(names[i % 8]) + QString::number(i);
        const QString vname = QString::fromUtf8(first[(i / 8) % 8]);
        // Falls by 5 within a group, so the order of results agrees with places 1, 2, 3. Member 7
        // is the second of group 2: 300 - 5 - 2 = 293. The lowest possible value is 290 - 49 =
        // 241.
        const int result = 300 - i % 3 * 5 - group % 50;
        member->reset();
        // The last character of the class gives the gender, so each member fits his class. The
        // date parts stay in valid ranges (years 1940 to 1999, months 01 to 09, days 10 to 19):
        // member 12 gets 1952-04-12.
        if (!check(
                member->bindAll({nr, QString::number(i), fname, vname,
                                 QStringLiteral("Hauptstraße %1").arg(i % 200 + 1),
                                 QString::number(10000 + i % 89999), akprim.right(1),
                                 QStringLiteral("19%1-0%2-1%3").arg(40 + i % 60).arg(1 + i % 9).arg(i % 10)}),
                "bind") ||
            !check(member->run(), "member"))
            return false;
        // The entry goes through a cursor, the other two rows through prepared SQL, all in the
        // same transaction. One entry per member keeps number + discipline unique as the key.
        // Discipline 1.10 with class 10 is joined to 1.1010, while dzak_wa_e takes the full 1000M.
        if (!check((*entries)->appendRow({{"mldgid", nr + dz},
                                          {"mkqnr", nr},
                                          {"mldg_ve", QStringLiteral("1234")},
                                          {"mldg_wkj", QStringLiteral("2024")},
                                          {"fname", fname},
                                          {"vname", vname},
                                          {"mldg_valid", true},
                                          {"dz_mldg", dz},
                                          {"dzak_mldg", dz + ak},
                                          {"ak_mldg", ak},
                                          {"dzak_wa_e", akprim},
                                          {"st_venr", QStringLiteral("1234")},
                                          {"erge_mldg", result},
                                          {"ergs_mldg", result},
                                          {"wkstand", QStringLiteral("D")}}),
                   "entry"))
            return false;
        ausw->reset();
        // A result of 300 is handed over as 3004000 units. With `placed` at 4 the places run 1, 2,
        // 3, 1 and every later row gets 0.
        if (!check(ausw->bindAll({nr + dz + ak, nr, dz, ak, dz + ak,
                                  engine::Value(engine::Money::fromUnits(qint64(result) * 10000 + 4000)),
                                  engine::Value(i < placed ? i % 3 + 1 : 0)}),
                   "bind") ||
            !check(ausw->run(), "evaluation"))
            return false;
    }
    // With n at 0 the loop adds nothing and the three tables stay empty.
    return check(tx.commit(), "commit");
}

} // namespace bench
