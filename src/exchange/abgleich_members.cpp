// The member steps of the synchronisation: association numbers for local members (step 22) and
// the comparison of every package member with the area's (step 23).
#include "exchange/abgleich_run.h"

#include <QStringList>

namespace exchange {

using engine::Row;
using engine::Status;
using engine::Value;

namespace {

bool isNull(const Value& v) {
    return v.isNull();
}

// Two values differ when neither is null and their texts are not equal (trailing blanks are not
// stored, so equal texts are equal values).
bool differs(const Value& a, const Value& b) {
    // A null on either side counts as no difference, so a gap in the package never overwrites the
    // area's value through this test, and a null in the area is not filled through it either. An
    // empty string is not null: '' against 'Dr.' does differ.
    return !isNull(a) && !isNull(b) && a.toText() != b.toText();
}

// The tables besides mitgl that carry the member number. Each has to follow when a member's number
// changes, or its rows would keep pointing to the old one.
const QStringList kSubTables{"mitgldz", "mitgleh", "mitglfkt", "mitglli", "mitgltel",
                             "mitglve", "mitglwk", "mitglbh",  "wbk"};

} // namespace

// Moves the rows of one sub-table from the old member number to the new one. The table and column
// names are put into the SQL text because SQLite cannot bind identifiers; the two numbers are
// bound. A table without rows for the old number simply stays as it is.
Status SetMKQNRinSubTable(SyncRun& run, const QString& table, const QString& oldNr, const QString& newNr) {
    const QString field =
        table == QStringLiteral("wbk") ? QStringLiteral("mkqnr_venr") : QStringLiteral("mkqnr");
    return run.exec(QStringLiteral("UPDATE area.\"%1\" SET %2 = ? WHERE %2 = ?").arg(table, field),
                    {Value(newNr), Value(oldNr)});
}

// Looks up each area member whose number does not begin with 'KQ' in the package by name, first
// name and birth date, and takes over the package's number only when the match is unambiguous.
// Each member gets one protocol line, whatever the outcome. This belongs before CheckMitglieder,
// which matches by number alone and would otherwise insert the same person a second time.
Status SetMKQNR(SyncRun& run) {
    run.showBar(true);
    const QString locals =
        QStringLiteral("SELECT mid, mkqnr, fname, vname, geboren FROM area.mitgl WHERE mkqnr IS "
                       "NOT NULL AND substr(mkqnr, 1, 2) <> 'KQ' ORDER BY rowid");
    if (Status s = run.walk(
            locals,
            [&](const Row& m) -> Status {
                const QString oldNr = m[1].toText();
                // Two hits are enough to tell a unique match from an ambiguous one, hence LIMIT 2.
                // A null name or birth date matches nothing, since = is never true for null. The +
                // before rowid keeps SQLite from choosing the rowid order over an index on the
                // searched columns.
                auto found = run.select(
                    QStringLiteral("SELECT mkqnr FROM temp.r_mitgl WHERE fname = ? AND vname = ? AND "
                                   "geboren = ? ORDER BY +rowid LIMIT 2"),
                    {m[2], m[3], m[4]});
                if (!found)
                    return found.error();
                QString text;
                // The protocol shows the old number unless the change below goes through.
                QString lineNr = oldNr;
                // No hit is not an error: the member stays unchanged and the walk goes on.
                if (found->empty()) {
                    text = QStringLiteral("Mitglied nicht in Abgleichdaten gefunden - Verbandsmeldung!");
                } else {
                    const Value newNr = found->front()[0];
                    // A number handed out earlier in this run is no longer free. If two local
                    // members share name and birth date and the package has one such row, the
                    // first by rowid gets the number and the second is reported as ambiguous.
                    bool unique = found->size() == 1 && !newNr.isNull() && !newNr.toText().isEmpty() &&
                                  !run.given.contains(newNr.toText());
                    // The area is asked only while the candidate still holds, so a null or empty
                    // number never gets this far.
                    if (unique) {
                        // A number that already belongs to a member of the area would join two members.
                        auto taken = run.select(
                            QStringLiteral("SELECT 1 FROM area.mitgl WHERE mkqnr = ? LIMIT 1"), {newNr});
                        if (!taken)
                            return taken.error();
                        unique = taken->empty();
                    }
                    if (!unique) {
                        text = QStringLiteral("Mitglied mehrdeutig in Abgleichdaten - bitte prüfen.");
                    } else {
                        const QString nr = newNr.toText();
                        // The numbered parameter ?1 can stand for both mkqnr and mnr, so both
                        // variants take the same two bound values.
                        const QString sql =
                            run.s.kqnr_to_minr == 1
                                ? QStringLiteral("UPDATE area.mitgl SET mkqnr = ?1, mnr = ?1 WHERE mid = ?2")
                                : QStringLiteral("UPDATE area.mitgl SET mkqnr = ?1 WHERE mid = ?2");
                        // The member row is addressed by mid, so only this one changes. The
                        // sub-tables know the member only by number, which is why oldNr was read
                        // before this update and is still needed after it.
                        if (Status s = run.exec(sql, {Value(nr), m[0]}); !s)
                            return s;
                        for (const QString& t : kSubTables)
                            if (Status s = SetMKQNRinSubTable(run, t, oldNr, nr); !s)
                                return s;
                        // Recorded only once the member row and all sub-tables have been updated.
                        run.given.insert(nr);
                        lineNr = nr;
                        text = QStringLiteral("ZORV-Mitgliedsnummer gesetzt.");
                    }
                }
                return run.protokoll(Value(lineNr), m[2], m[3], text);
            });
        !s)
        return s;
    run.showBar(false);
    run.range(1);
    return {};
}

// Works in two passes. The first matches each package row to an area member by number and either
// inserts a new member or reports the differences and writes the merged row back. The second only
// reports area members that the package lacks.
Status CheckMitglieder(SyncRun& run) {
    if (Status s = run.walk(
            QStringLiteral("SELECT mkqnr, fname, vname, titel, \"straße\", land, plz, ort, geboren, "
                           "geschlecht, gebort, nation, "
                           "eintrdsb, eintrzorv, aendat FROM temp.r_mitgl ORDER BY rowid"),
            [&](const Row& p) -> Status {
                // Both rows are read by position and their columns are ordered differently: the
                // name is p[1] but a[3], the birth date p[8] but a[9]. A change to either SELECT
                // means checking each index below.
                const Value& nr = p[0];
                if (nr.isNull())
                    return {}; // a package row without a member number names nobody
                // If several area members share the number, the one with the lowest mid is
                // compared and updated; the others are left alone.
                auto area = run.select(
                    QStringLiteral("SELECT mid, mnr, titel, fname, vname, \"straße\", land, plz, ort, "
                                   "geboren, geschlecht, gebort, nation, eintrdsb, eintrzorv, eintritt "
                                   "FROM area.mitgl WHERE mkqnr = ? ORDER BY +mid LIMIT 1"),
                    {nr});
                if (!area)
                    return area.error();
                auto line = [&](const std::optional<QString>& text) {
                    return run.protokoll(nr, p[1], p[2], text);
                };
                // A new member is complete after the insert, so the comparison is skipped. Should
                // the package hold the number twice, the second row finds the member just inserted
                // and is compared with it.
                if (area->empty()) {
                    if (Status s = line(QStringLiteral("Mitglied wird hinzugefügt.")); !s)
                        return s;
                    auto orEmpty = [](const Value& v) { return v.isNull() ? Value(QString()) : v; };
                    auto trimmedOrEmpty = [](const Value& v) {
                        return Value(v.isNull() ? QString() : v.toText().trimmed());
                    };
                    // Upper-casing makes 'm' and 'M' alike for the stored value and the form of
                    // address below. Only "M" gives Herr; a null sex is stored as null and gives
                    // Frau.
                    const QString sex = p[9].isNull() ? QString() : p[9].toText().toUpper();
                    // For a new member the package number fills both mnr (?1) and mkqnr, and
                    // eintrzorv (?12) also becomes eintritt, whatever the two settings say that
                    // govern this for existing members. Null entry dates are stored as empty text.
                    if (Status s = run.exec(
                            QStringLiteral(
                                "INSERT INTO area.mitgl (mnr, mkqnr, fname, vname, \"straße\", land, plz, "
                                "ort, "
                                "geboren, "
                                "nation, aendat, geschlecht, eintritt, eintrzorv, eintrdsb, titel, gebort, "
                                "markiert, "
                                "austritt, bankeinzug, kontonr, blz, beitragid, einzdat, einzdat1, einzdat2, "
                                "einzdat3, "
                                "einzdat4, einzdat5, bankinh, zahler, status, anrede) VALUES (?1, ?1, ?2, "
                                "?3, ?4, "
                                "?5, ?6, "
                                "?7, ?8, ?9, ?10, ?11, ?12, ?12, ?13, ?14, ?15, 0, '', 0, '', '', 0, '', '', "
                                "'', '', "
                                "'', "
                                "'', '', 0, 1, ?16)"),
                            {nr, p[1], p[2], p[4], p[5], p[6], p[7], p[8], p[11], p[14],
                             p[9].isNull() ? Value() : Value(sex), orEmpty(p[13]), orEmpty(p[12]),
                             trimmedOrEmpty(p[3]), trimmedOrEmpty(p[10]),
                             Value(sex == QStringLiteral("M") ? QStringLiteral("Herr")
                                                              : QStringLiteral("Frau"))});
                        !s)
                        return s;
                    return {};
                }
                const Row& a = area->front();
                // What the member row gets: mnr, titel, fname, vname, straße, land, plz, ort, geboren,
                // geschlecht, nation, eintrdsb, eintrzorv, eintritt.
                Row now{a[1], a[2], a[3],  a[4],  a[5],  a[6],  a[7],
                        a[8], a[9], a[10], a[12], a[13], a[14], a[15]};
                // The member's own number is compared and replaced only under this setting. A null
                // mnr stays null, because differs ignores it.
                if (run.s.kqnr_to_minr == 1 && differs(a[1], nr)) {
                    if (Status s = line(QStringLiteral("Mitgliedsnummer..........: ") + padded(a[1], 12) +
                                        u'/' + padded(nr, 12));
                        !s)
                        return s;
                    now[0] = nr;
                }
                // One comparison as three positions: in the area row, in the package row and in
                // `now`. The entry {3, 1, 45, 2} compares a[3] with p[1], prints both padded to 45
                // and stores the package's value in now[2].
                struct Text {
                    int area, pkg, width, now;
                    const char* label;
                    const char* tail;
                };
                const Text texts[] = {{2, 3, 30, 1, "Unterschiedliche Titel...: ", " meldepflichtig!"},
                                      {3, 1, 45, 2, "Schreibweise von Name...: ", ""},
                                      {4, 2, 30, 3, "Schreibweise von Vorname...: ", ""},
                                      {5, 4, 35, 4, "Unterschiedliche Straße...: ", ""}};
                for (const Text& t : texts)
                    if (differs(a[size_t(t.area)], p[size_t(t.pkg)])) {
                        if (Status s =
                                line(QString::fromUtf8(t.label) + padded(a[size_t(t.area)], t.width) + u'/' +
                                     padded(p[size_t(t.pkg)], t.width) + QString::fromUtf8(t.tail));
                            !s)
                            return s;
                        now[size_t(t.now)] = p[size_t(t.pkg)];
                    }
                // The place: country, postcode and town together.
                if (differs(a[6], p[5]) || differs(a[7], p[6]) || differs(a[8], p[7])) {
                    // With any of the six parts null no text is composed, but a protocol line is
                    // still written and the known parts are still taken over.
                    const bool unknown = a[6].isNull() || a[7].isNull() || a[8].isNull() || p[5].isNull() ||
                                         p[6].isNull() || p[7].isNull();
                    std::optional<QString> text;
                    if (!unknown)
                        text = QStringLiteral("Unterschiedlicher Ort...: ") + padded(a[6], 3) + u' ' +
                               padded(a[7], 5) + u' ' + padded(a[8], 30) + u'/' + padded(p[5], 3) + u' ' +
                               padded(p[6], 5) + u' ' + padded(p[7], 30);
                    if (Status s = line(text); !s)
                        return s;
                    // A null part of the package keeps the area's. If country and town differ and
                    // the package's postcode is null, now[5] and now[7] change while now[6] stays.
                    // Unlike the single fields, a null in the area can be filled here.
                    for (int i = 0; i < 3; ++i)
                        if (!p[size_t(5 + i)].isNull())
                            now[size_t(5 + i)] = p[size_t(5 + i)];
                }
                // The comparison uses the stored text of the dates; the German form serves the
                // protocol line only.
                if (differs(a[9], p[8])) {
                    if (Status s = line(QStringLiteral("Unterschiedliches Geburtsdatum...: ") +
                                        germanDate(a[9]) + u'/' + germanDate(p[8]));
                        !s)
                        return s;
                    now[8] = p[8];
                }
                // Case alone is no difference, so an area value 'm' against 'M' is neither
                // reported nor rewritten. A real difference stores the upper-case letter.
                if (!a[10].isNull() && !p[9].isNull() &&
                    a[10].toText().toUpper() != p[9].toText().toUpper()) {
                    if (Status s = line(QStringLiteral("Unterschiedliches Geschlecht...: ") +
                                        padded(a[10], 1) + u'/' + padded(p[9], 1));
                        !s)
                        return s;
                    now[9] = Value(p[9].toText().toUpper());
                }
                // The birthplace is reported but not taken over: `now` and the UPDATE leave it
                // out, so the same line appears again on the next run while the two differ.
                if (differs(a[11], p[10]))
                    if (Status s = line(QStringLiteral("Unterschiedlicher Geburtsort...: ") +
                                        padded(a[11], 45) + u'/' + padded(p[10], 45));
                        !s)
                        return s;
                if (differs(a[12], p[11])) {
                    if (Status s = line(QStringLiteral("Unterschiedliche Nation.....: ") + padded(a[12], 3) +
                                        u'/' + padded(p[11], 3));
                        !s)
                        return s;
                    now[10] = p[11];
                }
                // The association's entry dates are the association's; an empty one keeps the area's.
                if (!p[12].isNull())
                    now[11] = p[12];
                // Under this setting the club entry date follows the association's. Neither date
                // change gets a protocol line.
                if (!p[13].isNull()) {
                    now[12] = p[13];
                    if (run.s.kqdat_to_eintritt == 1)
                        now[13] = p[13];
                }
                // The mid goes last because it fills the final placeholder, the one in the WHERE
                // clause. The values before it have to stay in the order of the SET list.
                now.push_back(a[0]);
                // Runs for each matched member, even if nothing differed; unchanged fields are
                // written back with the values read above.
                if (Status s = run.exec(
                        QStringLiteral("UPDATE area.mitgl SET mnr = ?, titel = ?, fname = ?, vname = ?, "
                                       "\"straße\" = ?, land = ?, plz = ?, ort = ?, geboren = ?, "
                                       "geschlecht = ?, nation = ?, eintrdsb = ?, eintrzorv = ?, "
                                       "eintritt = ? WHERE mid = ?"),
                        now);
                    !s)
                    return s;
                return {};
            });
        !s)
        return s;
    // Second pass: the area's members the package does not hold, in the order of their numbers.
    auto missing = run.select(QStringLiteral("SELECT mkqnr, fname, vname FROM area.mitgl m WHERE NOT EXISTS "
                                             "(SELECT 1 FROM temp.r_mitgl p WHERE p.mkqnr = m.mkqnr) "
                                             "ORDER BY m.mkqnr, m.mid"));
    // Members without a number are among these rows too, since a null equals no package number;
    // SQLite sorts them first.
    if (!missing)
        return missing.error();
    auto total = run.select(QStringLiteral("SELECT count(*) FROM area.mitgl"));
    if (!total)
        return total.error();
    // The range is the count of all area members, not of the missing ones reported below.
    run.range(int(total->front()[0].toInt()));
    // The members are only reported; none is deleted or marked.
    for (const Row& m : *missing)
        if (Status s = run.protokoll(m[0], m[1], m[2],
                                     QStringLiteral("Mitglied nicht in ZORV-Datenbestand gefunden."));
            !s)
            return s;
    return {};
}

} // namespace exchange
