// The age-class calculator: a member's age, age class and bow class from the table of age classes
// `ak`, and the member's age-class rows in `mitglak`. No user interface: the member editor, the
// change of competition year, the competition entries and the legacy import share it.
//
// Rules: the age of a competition year is that year minus the birth year (the year defaults to
// the area's competition year `nwkjahr`); a class fits when it is a standard class (`akgrp` "0"),
// of the wanted kind (`akbogen` "0", "1" for the bow class), for the member's sex or both
// (`akgesch`; the member's own sex is preferred) and the age lies within `akug` and `akog`; among
// those the lowest `akprim` wins. The table is read once, when the calculator first needs it.
#pragma once

#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/Date.h"
#include "engine/Sql.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace forms {

class Altersklasse {
public:
    explicit Altersklasse(engine::Database& db, const QString& schema = engine::kAreaSchema);
    ~Altersklasse();
    Altersklasse(const Altersklasse&) = delete;
    Altersklasse& operator=(const Altersklasse&) = delete;

    // The class code (`ak`) for the birth date and sex ("M"/"W") in the competition year; empty
    // when no class fits or a birth date or sex is missing.
    QString altersklasse(const engine::Date& geboren, const QString& geschlecht,
                         std::optional<int> wkjahr = {});
    // The bow class code; empty as above.
    QString bogenklasse(const engine::Date& geboren, const QString& geschlecht,
                        std::optional<int> wkjahr = {});
    // Completed years of life today (0 without a birth date).
    static int getalter_akt(const engine::Date& geboren);

    // Brings the member's age-class rows up to date in `mitglak`, a cursor that shows the member's
    // rows (other members' rows it shows are left alone): the rows whose class does not begin
    // with "9" become the main class (`hauptak` and `wahlak` true) plus one row per substitute
    // class above "0" of a class that allows a class decision (both flags false). Rows that are
    // right already stay as they are, so a second call changes nothing. The cursor's buffering
    // decides when the rows are written. False, and nothing changed, without a birth date, a sex
    // or a fitting class.
    bool add_altersklassen(engine::Cursor& mitglak, const QString& mkqnr, const QString& geschlecht,
                           const engine::Date& geboren, std::optional<int> wkjahr = {});
    // The same on the area's table, written through (inside the caller's transaction or batch).
    bool add_altersklassen(const QString& mkqnr, const QString& geschlecht, const engine::Date& geboren,
                           std::optional<int> wkjahr = {});

    // The first error met reading `ak` or writing rows (success when none).
    engine::Status status() const { return status_; }

    struct Klasse {
        QString ak;
        QString akprim; // five characters
        QString akgesch;
        QString akgrp;
        QString akbogen;
        int akug = 0;
        int akog = 0;
        bool akent = false;
        QStringList ersatz; // ake, ake1, ake2 above "0"
    };

private:
    struct Zeile { // a row the member should have
        QString akprim;
        bool main;
    };
    static std::vector<Zeile> zeilen(const Klasse& main);
    void append(engine::Cursor& mitglak, const QString& key, const std::vector<Zeile>& rows);
    const Klasse* match(const engine::Date& geboren, const QString& geschlecht, std::optional<int> wkjahr,
                        bool bogen);
    void load();
    void note(const engine::Status& s);

    engine::Database& db_;
    QString schema_;
    bool loaded_ = false;
    std::vector<Klasse> klassen_;
    std::unique_ptr<engine::Cursor> rows_;     // the area's mitglak, for the write-through form
    std::unique_ptr<engine::Statement> probe_; // does a member have rows there
    engine::Status status_;
};

} // namespace forms
