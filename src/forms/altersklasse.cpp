/*
 * Finds the class that fits a member's birth year and sex, and turns it into the rows the member
 * should have in `mitglak`. Class lookups go through match, which loads the list on first use;
 * zeilen derives the wanted rows, and the two add_altersklassen forms compare or append them. The
 * form without a cursor selects the member's rows itself and, when some exist, hands over to the
 * form with one. Errors do not interrupt the caller: the first one stays in status_, so status()
 * has to be asked after a run.
 */
#include "forms/altersklasse.h"

#include "app/app.h"
#include "engine/Filter.h"
#include "engine/Sql.h"
#include "forms/clock.h"

#include <algorithm>

namespace forms {

using engine::Cursor;
using engine::Value;

namespace {

// Pads or cuts to exactly `width` characters, so that codes compare at equal length: with 5, "12"
// gets three blanks and "1234567" becomes "12345".
QString padded(const QString& s, int width) {
    return s.leftJustified(width, u' ', true);
}

int defaultYear() {
    if (app::hasOApp() && app::oApp().nwkjahr > 0)
        return app::oApp().nwkjahr;
    return todayQDate().year();
}

} // namespace

Altersklasse::Altersklasse(engine::Database& db, const QString& schema) : db_(db), schema_(schema) {}

Altersklasse::~Altersklasse() = default;

void Altersklasse::note(const engine::Status& s) {
    if (!s && status_)
        status_ = s;
}

void Altersklasse::load() {
    if (loaded_)
        return;
    // Set before the query, so a failed read is not tried again: the list stays empty, match finds
    // nothing, and the error stays in status_.
    loaded_ = true;
    auto rows =
        db_.query(QStringLiteral("SELECT ak, akprim, akgesch, akgrp, akbogen, akug, akog, akent, ake, "
                                 "ake1, ake2 FROM %1.ak")
                      .arg(engine::quoteIdent(schema_)));
    if (!rows) {
        note(rows.status());
        return;
    }
    for (const engine::Row& r : *rows) {
        Klasse k;
        k.ak = r[0].toText();
        k.akprim = padded(r[1].toText(), 5);
        k.akgesch = r[2].toText().trimmed().toUpper();
        k.akgrp = r[3].toText().trimmed();
        k.akbogen = r[4].toText().trimmed();
        k.akug = int(r[5].toInt());
        k.akog = int(r[6].toInt());
        k.akent = r[7].toBool();
        for (int i = 8; i <= 10; ++i) {
            const QString e = r[i].toText().trimmed();
            // Compared as text, not as a number: blank and "0" drop out, "12" stays.
            if (!e.isEmpty() && e > QStringLiteral("0"))
                k.ersatz << e;
        }
        klassen_.push_back(std::move(k));
    }
}

// The result points into klassen_, which is not changed after load, so it stays valid as long as
// the calculator lives.
const Altersklasse::Klasse* Altersklasse::match(const engine::Date& geboren, const QString& geschlecht,
                                                std::optional<int> wkjahr, bool bogen) {
    const QString sex = geschlecht.trimmed().toUpper();
    if (!geboren.hasValue() || sex.isEmpty())
        return nullptr;
    load();
    // Only the years count, not the birthday: born in December 1990, the age for 2025 is 35 all
    // year.
    const int age = wkjahr.value_or(defaultYear()) - geboren.qdate().year();
    const QString kind = bogen ? QStringLiteral("1") : QStringLiteral("0");
    const Klasse* best = nullptr;
    // The sex decides before the code: for "M", a class of "M" with code "20" beats a class of "B"
    // with code "10", as 0 comes before 1.
    auto rank = [&](const Klasse& k) { return std::pair(k.akgesch == sex ? 0 : 1, k.akprim); };
    for (const Klasse& k : klassen_) {
        if (k.akgrp != u'0' || k.akbogen != kind || (k.akgesch != sex && k.akgesch != u'B'))
            continue;
        if (age < k.akug || age > k.akog)
            continue;
        if (!best || rank(k) < rank(*best))
            best = &k;
    }
    return best;
}

QString Altersklasse::altersklasse(const engine::Date& geboren, const QString& geschlecht,
                                   std::optional<int> wkjahr) {
    const Klasse* k = match(geboren, geschlecht, wkjahr, false);
    return k ? k->ak : QString();
}

QString Altersklasse::bogenklasse(const engine::Date& geboren, const QString& geschlecht,
                                  std::optional<int> wkjahr) {
    const Klasse* k = match(geboren, geschlecht, wkjahr, true);
    return k ? k->ak : QString();
}

int Altersklasse::getalter_akt(const engine::Date& geboren) {
    if (!geboren.hasValue())
        return 0;
    const QDate born = geboren.qdate();
    const QDate now = todayQDate();
    // Born 15 August 1990 and asked on 14 August 2025: 35 by the years, less one because (8, 14)
    // is before (8, 15), gives 34.
    int years = now.year() - born.year();
    // The year is complete on the birthday; one born on 29 February completes it on 1 March.
    if (std::pair(now.month(), now.day()) < std::pair(born.month(), born.day()))
        --years;
    return std::max(years, 0);
}

// The main row comes first; a substitute takes its own two characters and the last three of the
// main code: main "10345" and substitute "7" give "7 345".
std::vector<Altersklasse::Zeile> Altersklasse::zeilen(const Klasse& main) {
    std::vector<Zeile> out{{main.akprim, true}};
    if (main.akent)
        for (const QString& e : main.ersatz)
            out.push_back({padded(e, 2) + main.akprim.right(3), false});
    return out;
}

void Altersklasse::append(Cursor& mitglak, const QString& key, const std::vector<Zeile>& rows) {
    for (const Zeile& z : rows)
        note(mitglak.appendRow({{QStringLiteral("mkqnr"), Value(key)},
                                {QStringLiteral("akprim"), Value(z.akprim)},
                                {QStringLiteral("hauptak"), Value(z.main)},
                                {QStringLiteral("wahlak"), Value(z.main)}}));
}

bool Altersklasse::add_altersklassen(Cursor& mitglak, const QString& mkqnr, const QString& geschlecht,
                                     const engine::Date& geboren, std::optional<int> wkjahr) {
    const Klasse* main = match(geboren, geschlecht, wkjahr, false);
    if (!main)
        return false;
    const QString key = mkqnr.trimmed();
    // Holds what is still missing: each right row found strikes out one entry, so a second copy of
    // the same row finds none and is deleted.
    std::vector<Zeile> wanted = zeilen(*main);

    // The member's rows as the cursor shows them: those that are right stay, the others go. Each
    // row is judged where it stands, in one pass: a row-buffered cursor writes the row it leaves,
    // and a pending appended row then takes its stored number, so a number noted before the move
    // would not find the row again.
    if (engine::Status s = mitglak.goTop(); !s) {
        note(s);
        // True says that a class was found, not that the rows were written; failures show only in
        // status().
        return true;
    }
    while (!mitglak.eof()) {
        const QString akprim = padded(mitglak.value(QStringLiteral("akprim")).toText(), 5);
        if (mitglak.value(QStringLiteral("mkqnr")).toText().trimmed() == key && !akprim.startsWith(u'9')) {
            const bool haupt = mitglak.value(QStringLiteral("hauptak")).toBool();
            const bool wahl = mitglak.value(QStringLiteral("wahlak")).toBool();
            // Both flags must agree with the wanted row; a row whose flags differ from each other
            // matches nothing, so it is deleted and its class appended afresh if wanted.
            auto w = std::find_if(wanted.begin(), wanted.end(), [&](const Zeile& z) {
                return z.akprim == akprim && z.main == haupt && z.main == wahl;
            });
            if (w != wanted.end())
                wanted.erase(w);
            else
                note(mitglak.deleteRow());
        }
        if (engine::Status s = mitglak.skip(1); !s) {
            note(s);
            return true;
        }
    }
    // Appended after the pass, so the loop does not walk over its own new rows.
    append(mitglak, key, wanted);
    return true;
}

bool Altersklasse::add_altersklassen(const QString& mkqnr, const QString& geschlecht,
                                     const engine::Date& geboren, std::optional<int> wkjahr) {
    const Klasse* main = match(geboren, geschlecht, wkjahr, false);
    if (!main)
        return false;
    const QString key = mkqnr.trimmed();
    // The cursor and the count statement are opened at first need and kept for later members; they
    // are stored only when both opened, so a set rows_ means that probe_ is set too.
    if (!rows_) {
        auto c = Cursor::openTable(db_, schema_, QStringLiteral("mitglak"), QStringLiteral("_ak_mitglak"));
        auto probe = db_.prepare(QStringLiteral("SELECT count(*) FROM %1.mitglak WHERE mkqnr = ?")
                                     .arg(engine::quoteIdent(schema_)));
        if (!c || !probe) {
            note(c ? probe.status() : c.status());
            return false;
        }
        rows_ = std::move(c.value());
        probe_ = std::make_unique<engine::Statement>(std::move(probe.value()));
    }
    // A member without rows gets them at once; otherwise only the member's rows are read (through
    // the table's index) and read afresh, as others may have written the table since.
    probe_->reset();
    engine::Status s = probe_->bind(1, Value(key));
    auto found = s ? probe_->step() : engine::Result<bool>(s);
    if (!found) {
        note(found.status());
        return false;
    }
    const bool any = *found && probe_->columnInt(0) > 0;
    probe_->reset();
    if (!any) {
        append(*rows_, key, zeilen(*main));
        return true;
    }
    s = rows_->setFilter(engine::Filter::equals(QStringLiteral("mkqnr"), Value(key)));
    if (s)
        s = rows_->refresh();
    if (!s) {
        note(s);
        return false;
    }
    return add_altersklassen(*rows_, mkqnr, geschlecht, geboren, wkjahr);
}

} // namespace forms
