// Shared pieces of the benchmarks that work on a whole area (with the timing pieces of
// bench_rounds.h): a member table filled with synthetic members (German names with umlauts), and the
// program's first area opened on a fresh working folder as the start opens it.
#pragma once

#include "app/app.h"
#include "app/constants.h"
#include "bench_rounds.h"
#include "datastore/gen_mv_dbc.h"
#include "engine/Database.h"
#include "engine/Transaction.h"
#include "platform/AppPaths.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"

#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <vector>

namespace bench {

// The raw baselines' read: steps a prepared, bound statement through its rows and reads every
// column of each as its bytes (a number is turned into its text, as a program showing it does).
// The number of rows, or -1 when the statement stopped on an error; the statement is left as its
// last step left it.
inline int stepAllColumns(sqlite3_stmt* st) {
    int rows = 0;
    int64_t sink = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sink += sqlite3_column_bytes(st, c);
    }
    return rc == SQLITE_DONE && sink >= 0 ? rows : -1;
}

// Opens a connection in `folder` and gives it an attached area container mv9999.dbc with every
// area table.
inline engine::Status createArea(engine::Database& db, const QString& folder) {
    if (engine::Status s = db.open(folder + "/tblglb.db", folder + "/tblsys.db"); !s)
        return s;
    const QString container = folder + "/mv9999.dbc";
    if (engine::Status s = db.createContainer(container,
                                              [&](const QString& schema) {
                                                  for (const auto& e : datastore::make_table_registry())
                                                      if (engine::Status made = e.make(db, schema); !made)
                                                          return made;
                                                  return engine::Status{};
                                              });
        !s)
        return s;
    return db.attachArea(container);
}

inline bool fill(app::App& app, int members) {
    engine::Database& db = app.db();
    engine::Transaction tx(db);
    auto insert =
        db.prepare(QStringLiteral("INSERT INTO area.mitgl (mkqnr, fname, vname, \"straße\", plz, ort, "
                                  "geboren, geschlecht, eintritt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Every member has a membership: the reorganisation removes association members without one.
    auto membership = db.prepare(
        QStringLiteral("INSERT INTO area.mitglve (mkqnr, venr, status, stve) VALUES (?, '1001', 'A', 1)"));
    if (!insert || !membership)
        return false;
    const char* names[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker"};
    for (int i = 1; i <= members; ++i) {
        insert->reset();
        const engine::Status s = insert->bindAll(
            {QStringLiteral("KQ%1").arg(i, 10, 10, QChar('0')),
             QString::fromUtf8(names[i % 8]) + QString::number(i), QStringLiteral("Vorname%1").arg(i % 997),
             QStringLiteral("Hauptstraße %1").arg(i % 200), QStringLiteral("%1").arg(10000 + i % 89999),
             QStringLiteral("Ort%1").arg(i % 500),
             QStringLiteral("19%1-0%2-1%3").arg(40 + i % 60).arg(1 + i % 9).arg(i % 10),
             QString(i % 2 ? "M" : "W"), QStringLiteral("2001-01-01")});
        if (!s || !insert->run())
            return false;
        membership->reset();
        if (!membership->bindAll({QStringLiteral("KQ%1").arg(i, 10, 10, QChar('0'))}) || !membership->run())
            return false;
    }
    return tx.commit().ok();
}

inline QString memberNumber(int i) {
    return QStringLiteral("KQ%1").arg(i, 10, 10, QLatin1Char('0'));
}

// Members from..to (mid = i) with a membership (home club), a competition row, two age classes, a
// contact, an office, an honour, a report and a note each.
inline bool fillWithSubRows(engine::Database& db, int from, int to) {
    engine::Transaction tx(db);
    const char* names[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker"};
    struct Ins {
        const char* sql;
        bool byNumber;
    };
    const Ins subs[] = {
        {"INSERT INTO area.mitglve (mkqnr, venr, status, stve) VALUES (?, '1001', 'A', 1)", true},
        {"INSERT INTO area.mitglwk (mkqnr, wkpass) VALUES (?, 1)", true},
        {"INSERT INTO area.mitglak (mkqnr, akprim) VALUES (?, '3000M')", true},
        {"INSERT INTO area.mitglak (mkqnr, akprim) VALUES (?, '4000M')", true},
        {"INSERT INTO area.mitgltel (mkqnr, tel_email) VALUES (?, '0800 1')", true},
        {"INSERT INTO area.mitglfkt (mkqnr, venr, fkt) VALUES (?, '1001', 1)", true},
        {"INSERT INTO area.mitgleh (mkqnr, eh) VALUES (?, 10)", true},
        {"INSERT INTO area.mldg (mid, status, grund_kz) VALUES (?, 1, 41)", false},
        {"INSERT INTO area.mitglll (mid, memo) VALUES (?, 'Eintritt')", false},
    };
    auto member =
        db.prepare(QStringLiteral("INSERT INTO area.mitgl (mid, mkqnr, fname, vname, geboren, "
                                  "\"straße\", plz, ort) VALUES (?, ?, ?, ?, '1970-01-01', ?, ?, ?)"));
    if (!member)
        return false;
    std::vector<engine::Statement> stmts;
    for (const Ins& i : subs) {
        auto st = db.prepare(QString::fromUtf8(i.sql));
        if (!st)
            return false;
        stmts.push_back(std::move(*st));
    }
    for (int i = from; i <= to; ++i) {
        member->reset();
        if (!member->bindAll({engine::Value(i), engine::Value(memberNumber(i)),
                              engine::Value(QString::fromUtf8(names[i % 8]) + QString::number(i)),
                              engine::Value(QStringLiteral("Vorname%1").arg(i % 997)),
                              engine::Value(QStringLiteral("Hauptstraße %1").arg(i % 200)),
                              engine::Value(QString::number(10000 + i % 89999)),
                              engine::Value(QStringLiteral("Ort%1").arg(i % 500))}) ||
            !member->run())
            return false;
        for (size_t k = 0; k < stmts.size(); ++k) {
            stmts[k].reset();
            if (!stmts[k].bindAll({subs[k].byNumber ? engine::Value(memberNumber(i)) : engine::Value(i)}) ||
                !stmts[k].run())
                return false;
        }
    }
    return tx.commit().ok();
}

// A fresh area in `folder` (createArea) with members 1..members and their sub-rows
// (fillWithSubRows), then `statements` run in their order.
inline bool createFilledArea(engine::Database& db, const QString& folder, int members,
                             std::initializer_list<const char*> statements) {
    if (!createArea(db, folder) || !fillWithSubRows(db, 1, members))
        return false;
    for (const char* statement : statements)
        if (!db.exec(QString::fromUtf8(statement)).ok())
            return false;
    return true;
}

// The program as a benchmark starts it: the area procedures registered, a fresh working folder,
// the application object with its first area open (and, with `members` > 0, filled by `fill`).
// ok() tells whether all of it worked; the failure is written to stderr.
class ProgramArea {
public:
    explicit ProgramArea(int members = 0) : paths_(platform::AppPaths::defaultProgramFolder(), home_.path()) {
        program::register_area_procedures();
        if (!platform::WorkingFolder::ensure(paths_).ok) {
            std::fprintf(stderr, "the working folder could not be made\n");
            return;
        }
        app_ = std::make_unique<app::App>(paths_);
        app::setOApp(app_.get());
        if (app_->openbereich() != app::DB_OK || (members > 0 && !fill(*app_, members))) {
            std::fprintf(stderr, "setting up the area failed\n");
            return;
        }
        ok_ = true;
    }
    ~ProgramArea() {
        if (app_)
            app::setOApp(nullptr);
    }
    ProgramArea(const ProgramArea&) = delete;
    ProgramArea& operator=(const ProgramArea&) = delete;

    bool ok() const { return ok_; }
    app::App& app() { return *app_; }
    const platform::AppPaths& paths() const { return paths_; }
    // A path in the working folder.
    QString file(const QString& name) const { return home_.filePath(name); }

private:
    QTemporaryDir home_;
    platform::AppPaths paths_;
    std::unique_ptr<app::App> app_;
    bool ok_ = false;
};

} // namespace bench
