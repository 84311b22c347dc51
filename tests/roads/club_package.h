// The association's data package of the road's second club, 4711 "SG Nordstern", in a competition
// year: the exchange tests' package with forty members, made the club's own. The area's club row
// and a row of the club directory are those of 4711, every member's class row is the class he has
// chosen to shoot in, and the men's and women's classes take every adult, so that the club's
// members can be entered for a competition as they are.
#pragma once

#include "exchange/package_builder.h"

namespace road {

inline xtest::TestPackage secondClubPackage(int wkjahr) {
    xtest::TestPackage package(QStringLiteral("4711"), wkjahr);
    package.addMembers(40);
    QStringList& club = package.lines(QStringLiteral("ve"));
    club[1].replace(QStringLiteral("9999;SV Test;Schützenverein Test;Schützenverein Test e.V.;"),
                    QStringLiteral("4711;SG;Nordstern;Schützengesellschaft Nordstern e.V.;"));
    package.lines(QStringLiteral("lvve"))
        << QStringLiteral("4711;SG;Nordstern;Schützengesellschaft Nordstern e.V.;;;;;;;Am Wall 3;D;10115;"
                          "Berlin;;;;;Berlin;5;2;");
    QStringList& classes = package.lines(QStringLiteral("ak"));
    for (qsizetype i = 1; i < classes.size(); ++i)
        classes[i].replace(QStringLiteral(";40;21;"), QStringLiteral(";99;21;"));
    QStringList& chosen = package.lines(QStringLiteral("mitglak"));
    for (QString& line : chosen)
        if (line.startsWith(QStringLiteral("KQ1")))
            line.replace(QStringLiteral(";T;F;01.01.2025;"), QStringLiteral(";T;T;01.01.2025;"));
    return package;
}

} // namespace road
