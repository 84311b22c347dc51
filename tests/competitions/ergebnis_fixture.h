// Fixture of the ranking and list tests: the open club area of tests/common with a few more
// disciplines (one a bow discipline), class rows that share a code, members enough for teams,
// and entries written as the entries form writes them (each with its evaluation row).
#pragma once

#include "common/AreaTest.h"

#include <QString>

namespace ctest {

// One entry with its evaluation row; a team member's evaluation row carries the team fields as
// the team save leaves them.
struct Start {
    QString mkqnr;
    QString dz;
    QString akprim; // the scoring class; its first two characters are the class code
    int result = 0;
    bool valid = true;
    int team = 0;       // team number, 0: no team
    QString wkbid = {}; // team id
    int teamResult = 0;
    QString teamClass = {}; // dzak_st_m
    bool teamReported = false;
};

class ErgebnisTest : public vtest::AreaTest {
protected:
    void SetUp() override;

    // A member with the association number KQ00000000<nn> (nn from 10 up).
    QString member(int nn, const QString& fname, const QString& vname);
    void add(const Start& s);
    // The places of the evaluation rows as "auswid|platz_e|platz_m", in id order.
    QStringList placeRows();
};

} // namespace ctest
