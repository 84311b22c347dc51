// The member statistics: the member query into `curStat` (one row per counted membership in
// scope) and its grouping by age levels, age-class main groups, age classes or the total into the
// rows of `curAusgabe`. A member without a birth date (NULL) has no age: it counts by sex, class
// and in the total, but in no age level or main group and in no average. An empty birth date is
// the year 0, so its age is the current year, which no age group takes.
#pragma once

#include "engine/DataSession.h"

#include <QString>
#include <vector>

namespace lists {

// The choices of the statistics form.
struct StatScope {
    QString bereichkz;      // "LV", "KR", anything else: a club area
    QString kreis;          // value of the circle list ("99": all)
    QString verein;         // value of the club list ("9999" or empty: all)
    bool austritte = false; // memberships left in the current year count too
};

// One output row; `groupfield` is the kind (1 age levels … 4 total).
struct StatRow {
    QString bez;
    int mann = 0, frau = 0, gesamt = 0, mittel = 0, ug = 0, og = 0;
    int groupfield = 0;
};

struct StatResult {
    std::vector<StatRow> rows;
    int mann = 0, frau = 0, gesamt = 0;
    int mittel = 0; // average age over all rows of curStat that have one
};

// The kind's name ("Altersstufen", …) for the caption; empty for an unknown kind.
QString statKindName(int kind);

// The member query of `scope`: one row per counted membership with the columns of curStat.
engine::Query statMemberQuery(const StatScope& scope, int year);

// Runs the member query of `scope` into the cursor `curStat` of the session; ages count from
// `year` (the current year).
engine::Status m_erstellesql(engine::DataSession& session, const StatScope& scope, int year);

// Groups the rows of `curStat` for `kind` (1 … 4).
engine::Result<StatResult> m_berechnestatistik(engine::DataSession& session, int kind);

// The average of `count` ages summing to `sum`, rounded half away from zero; 0 when empty.
int roundedMean(qint64 sum, qint64 count);

} // namespace lists
