/*
 * Carries an area into a new competition year: it renews the class rows in `mitglak`, resets
 * fields in `mitglwk`, writes protocol lines and sets the area's year. wkj_close_run() hands the
 * work to one Lauf object. Its run() collects the old class codes and empties the protocol, then
 * body() does the rest in one transaction, loading the class and competition maps before member()
 * uses them for each current member. The old codes must be read first, because body() begins by
 * deleting the rows they come from.
 */
#include "competitions/wkj_lauf.h"

#include "engine/Database.h"
#include "engine/Sql.h"
#include "engine/Transaction.h"
#include "forms/altersklasse.h"
#include "forms/clock.h"
#include "forms/tbl_prot.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace competitions {

using engine::Status;
using engine::Value;

namespace {

// The main class of a class code: the first `ak` row in `akprim` order of the main group whose
// `akprim` begins with the code, with the decision classes it allows.
struct Hauptklasse {
    QString akprim;
    QStringList entscheid; // akprim of each decision row
};

struct Wettkampfdaten {
    // Names the one row that updateWk_ changes; a second row of the same member stays untouched.
    int64_t rowid = 0;
    bool klassenent = false;
    bool wkAktiv = false;
};

QString area(const QString& table) {
    return engine::qualified(engine::kAreaSchema, table);
}

// Every row of the table is deleted; the rows stay among the deleted rows until the next pack.
Status deleteAll(engine::Database& db, const QString& table) {
    auto def = db.tableDef(engine::kAreaSchema, table);
    if (!def)
        return def.status();
    // Naming the columns keeps the copy right even if the two tables hold them in a different
    // order. The copy must come before the DELETE, which would leave nothing to copy.
    QStringList cols;
    for (const auto& f : def->fields)
        cols << engine::quoteIdent(f.name);
    const QString columns = cols.join(QStringLiteral(", "));
    if (Status s = db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                               .arg(area(engine::shadowTableName(table)), columns, area(table)));
        !s)
        return s;
    return db.exec(QStringLiteral("DELETE FROM %1").arg(area(table)));
}

class Lauf {
public:
    Lauf(engine::Database& db, forms::Altersklasse& rechner, const WkjLauf& lauf, const WkjFortschritt& f)
        : db_(db), rechner_(rechner), lauf_(lauf), fortschritt_(f) {}

    Status run() {
        if (Status s = forms::ensure_tbl_prot(db_); !s)
            return s;
        if (Status s = readOldClasses(); !s)
            return s;
        // Cleared before the transaction begins, so a later rollback does not bring the old
        // protocol back.
        if (Status s = forms::clear_tbl_prot(db_); !s)
            return s;
        engine::Transaction tx(db_);
        if (!tx.begun())
            return tx.begun();
        if (Status s = body(); !s)
            return s; // the transaction rolls back on leaving
        return tx.commit();
    }

private:
    // curOldMitglAK: the class codes of every member's main-class rows before anything changes.
    Status readOldClasses() {
        auto rows = db_.query(QStringLiteral("SELECT mkqnr, substr(akprim, 1, 2) FROM %1 WHERE hauptak = 1")
                                  .arg(area(QStringLiteral("mitglak"))));
        if (!rows)
            return rows.status();
        for (const engine::Row& r : *rows)
            oldAk_[r[0].toText()].insert(r[1].toText());
        return {};
    }

    Status readClasses() {
        auto rows = db_.query(QStringLiteral("SELECT akprim, akgrp, akent, ake, ake1, ake2 FROM %1 "
                                             "ORDER BY akprim")
                                  .arg(area(QStringLiteral("ak"))));
        if (!rows)
            return rows.status();
        for (const engine::Row& r : *rows) {
            const QString akprim = r[0].toText();
            if (r[1].toText() != QStringLiteral("0") || akprim.size() < 2)
                continue;
            const QString code = akprim.left(2);
            if (klassen_.contains(code))
                continue;
            Hauptklasse k{akprim, {}};
            if (r[2].toBool())
                for (int i = 3; i <= 5; ++i) {
                    const QString e = r[size_t(i)].toText();
                    // Compared as text, which passes over an empty field and "0". Decision class
                    // "12" under the main class "10100" gives the key "12100".
                    if (e > QStringLiteral("0"))
                        k.entscheid << e + akprim.right(3);
                }
            klassen_.insert(code, k);
        }
        return {};
    }

    Status readCompetitionData() {
        auto rows =
            db_.query(QStringLiteral("SELECT rowid, mkqnr, klassenent, wk_aktiv FROM %1 ORDER BY rowid")
                          .arg(area(QStringLiteral("mitglwk"))));
        if (!rows)
            return rows.status();
        for (const engine::Row& r : *rows) {
            const QString key = r[1].toText();
            if (!wk_.contains(key))
                wk_.insert(key, {r[0].toInt(), r[2].toBool(), r[3].toBool()});
        }
        return {};
    }

    Status prepare() {
        auto insertAk = db_.cached(QStringLiteral("INSERT INTO %1 (mkqnr, akprim, hauptak, wahlak, dateintr, "
                                                  "datwahl, hinweis) VALUES (?, ?, ?, ?, ?, '', ?)")
                                       .arg(area(QStringLiteral("mitglak"))));
        if (!insertAk)
            return insertAk.status();
        insertAk_ = *insertAk;
        const WkjOptionen& o = lauf_.optionen;
        QStringList set{QStringLiteral("wk_start = 0"), QStringLiteral("wk_start_j = ''"),
                        QStringLiteral("akwahl_j = 0"), QStringLiteral("passstatus = 'A'")};
        if (!o.klassenentBehalten)
            set << QStringLiteral("klassenent = 0");
        // The option to keep outranks the one to delete: with both `ligaLoeschen` and
        // `ligaBehalten` set, `wk_liga` keeps its value. The four fields at the start of the list
        // are reset in every case.
        if (o.ligaLoeschen && !o.ligaBehalten)
            set << QStringLiteral("wk_liga = 0");
        if (o.startberLoeschen && !o.startberBehalten)
            set << QStringLiteral("startber = 0");
        auto update = db_.cached(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                     .arg(area(QStringLiteral("mitglwk")), set.join(QStringLiteral(", "))));
        if (!update)
            return update.status();
        updateWk_ = *update;
        return {};
    }

    // One flag fills both `hauptak` and `wahlak`: the main class starts as the chosen one, a
    // decision class as neither.
    Status addRow(const Value& mkqnr, const QString& akprim, bool main) {
        const Value flag(main);
        if (Status s =
                insertAk_->bindAll({mkqnr, Value(akprim), flag, flag, Value(heute_), Value(kWkjHinweis)});
            !s)
            return s;
        return insertAk_->run();
    }

    Status protokoll(const Value& mkqnr, const Value& fname, const Value& vname, const QString& text) {
        return forms::WriteProtokoll(db_, mkqnr, fname, vname, text, lauf_.altesJahr);
    }

    // Adds the new class rows, then resets the competition row, then writes the protocol. A member
    // without a `mitglwk` row gets the classes but no reset and no lines; one whose `wk_aktiv` is
    // off gets no lines.
    Status member(const engine::Row& m) {
        const Value& mkqnr = m[0];
        const QString key = mkqnr.toText();
        const QString code = rechner_.altersklasse(m[3].toDate(), m[4].toText(), lauf_.neuesJahr);
        // Without a computed code, or with one that has no main class in `ak`, no row is added,
        // but the remaining steps still run.
        if (const auto k = klassen_.constFind(code.left(2)); !code.isEmpty() && k != klassen_.constEnd()) {
            if (Status s = addRow(mkqnr, k->akprim, true); !s)
                return s;
            for (const QString& e : k->entscheid)
                if (Status s = addRow(mkqnr, e, false); !s)
                    return s;
        }
        // A member without an old main class counts as changed. Old "10" and new "12" is a change;
        // old "10" and "91" together is not, because a code from "90" up suppresses the line.
        bool changed = true;
        if (const auto old = oldAk_.constFind(key); old != oldAk_.constEnd())
            for (const QString& ak : *old)
                if (ak == code || ak >= QStringLiteral("90"))
                    changed = false;

        const auto wk = wk_.constFind(key);
        if (wk == wk_.constEnd())
            return {};
        if (Status s = updateWk_->bindAll({Value(wk->rowid)}); !s)
            return s;
        if (Status s = updateWk_->run(); !s)
            return s;
        if (!wk->wkAktiv)
            return {};
        const WkjOptionen& o = lauf_.optionen;
        // `klassenent` comes from the map filled before the update, as the column itself may be 0
        // by now. The order of the entries is the order of the protocol lines.
        const std::pair<bool, const QString*> lines[] = {{changed, &kWkjAkGeaendert},
                                                         {wk->klassenent, &kWkjKlassenentscheid},
                                                         {o.ligaLoeschen, &kWkjLiga},
                                                         {o.startberLoeschen, &kWkjStartber}};
        for (const auto& [write, text] : lines)
            if (write)
                if (Status s = protokoll(mkqnr, m[1], m[2], *text); !s)
                    return s;
        return {};
    }

    Status body() {
        // The rows of the classes for members with a disability stay; every other row is made anew.
        if (Status s = db_.exec(QStringLiteral("DELETE FROM %1 WHERE substr(akprim, 1, 1) <> '9'")
                                    .arg(area(QStringLiteral("mitglak"))));
            !s)
            return s;
        if (Status s = db_.pack(engine::kAreaSchema, QStringLiteral("mitglak")); !s)
            return s;
        if (Status s = readClasses(); !s)
            return s;
        if (Status s = readCompetitionData(); !s)
            return s;
        if (Status s = prepare(); !s)
            return s;
        // Members with a leaving date are left out, so their deleted class rows are not made anew
        // and their `mitglwk` row keeps its values.
        auto members = db_.query(QStringLiteral("SELECT mkqnr, fname, vname, geboren, geschlecht FROM %1 "
                                                "WHERE austritt IS NULL OR austritt = '' ORDER BY rowid")
                                     .arg(area(QStringLiteral("mitgl"))));
        if (!members)
            return members.status();
        // Counts those who have left too, so `visited` can start above 0: with 250 members and 30
        // gone it starts at 30 and reports at 100, 200 and 250.
        auto total =
            db_.queryValue(QStringLiteral("SELECT count(*) FROM %1").arg(area(QStringLiteral("mitgl"))));
        if (!total)
            return total.status();
        if (fortschritt_.gesamt)
            fortschritt_.gesamt(int(total->toInt()));
        // Members who have left are visited as well (they count), but keep only their "9" rows.
        int visited = int(total->toInt() - int64_t(members->size()));
        for (const engine::Row& m : *members) {
            if (Status s = member(m); !s)
                return s;
            if (fortschritt_.bearbeitet && (++visited % 100 == 0 || visited == int(total->toInt())))
                fortschritt_.bearbeitet(visited);
        }
        // Covers an area without current members, where the loop reports nothing; otherwise the
        // final number arrives twice.
        if (fortschritt_.bearbeitet)
            fortschritt_.bearbeitet(int(total->toInt()));
        if (Status s = db_.exec(QStringLiteral("UPDATE %1 SET o_wkjahr = ? WHERE o_bid = ?")
                                    .arg(engine::qualified(engine::kMainSchema, QStringLiteral("user"))),
                                {Value(lauf_.neuesJahr), Value(lauf_.bereich)});
            !s)
            return s;
        // Here the option to delete decides by itself; the option to keep affects just the flag in
        // `mitglwk`.
        if (lauf_.optionen.ligaLoeschen)
            if (Status s = deleteAll(db_, QStringLiteral("mitglli")); !s)
                return s;
        // `mitgldz` holds the start permissions which m_move_to_meldungen() looks up, so a
        // take-over afterwards finds none until new ones are recorded.
        if (lauf_.optionen.startberLoeschen)
            if (Status s = deleteAll(db_, QStringLiteral("mitgldz")); !s)
                return s;
        return {};
    }

    engine::Database& db_;
    forms::Altersklasse& rechner_;
    const WkjLauf& lauf_;
    const WkjFortschritt& fortschritt_;
    // Taken once, so the new rows of a run carry the same date even across midnight.
    const engine::Date heute_ = forms::today();
    // Keyed by the member number as stored, without trimming, so its spelling has to agree between
    // `mitglak` and `mitgl`.
    QHash<QString, QSet<QString>> oldAk_;
    QHash<QString, Hauptklasse> klassen_;
    QHash<QString, Wettkampfdaten> wk_;
    // Null until prepare() has run; addRow() and member() use the two pointers without a test.
    engine::Statement* insertAk_ = nullptr;
    engine::Statement* updateWk_ = nullptr;
};

} // namespace

Status wkj_close_run(engine::Database& db, forms::Altersklasse& rechner, const WkjLauf& lauf,
                     const WkjFortschritt& fortschritt) {
    return Lauf(db, rechner, lauf, fortschritt).run();
}

} // namespace competitions
