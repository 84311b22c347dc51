// A second program for the tests: holds presence, leases and SQLite locks on an area as another
// workstation would, driven line by line on standard input. Each command answers one line on
// standard output: "ok", "busy <text>|<owner>" or "error <text>".
//
//   area <presence file>                 the area's presence file (leases of "area.*" lock there)
//   installation <presence file>         the installation's presence file (every other lease)
//   enter | exclusive | endexclusive | leave [installation]
//                                        the presence in the area (or the installation)
//   lease <resource> shared|exclusive <owner> [<refusal text>]
//   release <resource>
//   db <database file>                   a plain SQLite connection (no busy time-out), with the
//                                        program's collations
//   sql <statement>                      run on that connection
//   members <home> <bid> <count> <prefix> [nosync]
//                                        saves <count> members into the area, one transaction
//                                        each, as the member editor does; answers
//                                        "ok <saved> <failed> <saves that waited> <ms>". With nosync the area
//                                        file is not synced to disk at each commit (the locks
//                                        are the same; a test need not wait for the disk)
//   quit
#include "app/presence.h"
#include "engine/DataSession.h"
#include "engine/Database.h"
#include "engine/SqlFunctions.h"
#include "engine/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

namespace {

QString result(platform::LockResult r, const QString& busyText = {}) {
    switch (r) {
    case platform::LockResult::Locked:
        return QStringLiteral("ok");
    case platform::LockResult::Busy:
        return QStringLiteral("busy ") + busyText;
    case platform::LockResult::Failed:
        break;
    }
    return QStringLiteral("error lock");
}

// One member and its membership per transaction; a save that fails is reported and undone, so
// only what was reported saved is stored.
QString saveMembers(const QString& home, int bid, int count, const QString& prefix, bool nosync) {
    engine::Database db;
    const QDir dir(home);
    if (engine::Status s = db.open(dir.filePath("tblglb/tblglb.db"), dir.filePath("tblsys/tblsys.db")); !s)
        return QStringLiteral("error ") + s.error().message;
    const QString container = dir.filePath(QStringLiteral("Daten%1/mv%1.dbc").arg(bid));
    if (engine::Status s = db.attachArea(container); !s)
        return QStringLiteral("error ") + s.error().message;
    if (nosync)
        for (const char* schema : {"main", "sys", "area"})
            (void)db.exec(QStringLiteral("PRAGMA %1.synchronous = OFF").arg(QLatin1String(schema)));
    platform::Presence presence;
    if (!presence.open(app::presenceFileOf(container)) || presence.enter() != platform::LockResult::Locked)
        return QStringLiteral("error presence");
    engine::DataSession session(db);
    auto mitgl = session.openTable(engine::kAreaSchema, "mitgl", {}, engine::Buffering::Table);
    auto mitglve = session.openTable(engine::kAreaSchema, "mitglve", {}, engine::Buffering::Table);
    if (!mitgl || !mitglve)
        return QStringLiteral("error open");
    int saved = 0, failed = 0, waited = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        const QString number = QStringLiteral("%1%2").arg(prefix).arg(i, 6, 10, QLatin1Char('0'));
        const int64_t waitsBefore = db.busyWaits();
        engine::Status s = (*mitgl)->appendRow({{"mkqnr", engine::Value(number)},
                                                {"fname", engine::Value(QStringLiteral("Name ") + number)},
                                                {"vname", engine::Value(QStringLiteral("Vorname"))}});
        if (s)
            s = (*mitglve)->appendRow({{"mkqnr", engine::Value(number)}, {"venr", engine::Value("9999")}});
        if (s) {
            engine::Transaction tx(db);
            s = tx.begun();
            if (s)
                s = (*mitgl)->commit();
            if (s)
                s = (*mitglve)->commit();
            if (s)
                s = tx.commit();
        }
        if (db.busyWaits() > waitsBefore)
            ++waited;
        if (s) {
            ++saved;
        } else {
            ++failed;
            (*mitgl)->revert();
            (*mitglve)->revert();
        }
    }
    return QStringLiteral("ok %1 %2 %3 %4").arg(saved).arg(failed).arg(waited).arg(timer.elapsed());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    platform::Presence area;
    platform::Presence installation;
    app::PresenceLocks locks(area, installation);
    engine::LeaseRegistry& registry = engine::LeaseRegistry::instance();
    registry.setProgramLocks(&locks);
    std::map<QString, engine::Lease> leases;
    auto presenceNamed = [&](const QString& which) -> platform::Presence& {
        return which == QLatin1String("installation") ? installation : area;
    };
    sqlite3* db = nullptr;

    std::string line;
    while (std::getline(std::cin, line)) {
        const QString text = QString::fromStdString(line).trimmed();
        const QString cmd = text.section(u' ', 0, 0);
        const QString rest = text.section(u' ', 1);
        QString answer = QStringLiteral("ok");
        if (cmd == QLatin1String("area") || cmd == QLatin1String("installation")) {
            platform::Presence& p = cmd == QLatin1String("area") ? area : installation;
            if (!p.open(rest))
                answer = QStringLiteral("error ") + p.errorString();
        } else if (cmd == QLatin1String("enter")) {
            answer = result(presenceNamed(rest).enter());
        } else if (cmd == QLatin1String("exclusive")) {
            answer = result(presenceNamed(rest).takeExclusive());
        } else if (cmd == QLatin1String("endexclusive")) {
            presenceNamed(rest).endExclusive();
        } else if (cmd == QLatin1String("leave")) {
            presenceNamed(rest).leave();
        } else if (cmd == QLatin1String("lease")) {
            const QString resource = rest.section(u' ', 0, 0);
            const auto mode = rest.section(u' ', 1, 1) == QLatin1String("exclusive")
                                  ? engine::LeaseMode::Exclusive
                                  : engine::LeaseMode::Shared;
            auto lease = registry.acquire(resource, mode, rest.section(u' ', 2, 2), rest.section(u' ', 3));
            if (lease)
                leases[resource] = std::move(*lease);
            else
                answer = QStringLiteral("busy %1|%2").arg(lease.error().message, lease.error().detail);
        } else if (cmd == QLatin1String("release")) {
            leases.erase(rest);
        } else if (cmd == QLatin1String("db")) {
            if (sqlite3_open_v2(rest.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                answer = QStringLiteral("error ") + QString::fromUtf8(sqlite3_errmsg(db));
            else
                engine::registerGermanFunctions(db); // the indexes use the program's collation
        } else if (cmd == QLatin1String("sql")) {
            char* err = nullptr;
            if (!db || sqlite3_exec(db, rest.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
                answer = QStringLiteral("error ") + (err ? QString::fromUtf8(err) : QStringLiteral("no db"));
                sqlite3_free(err);
            }
        } else if (cmd == QLatin1String("members")) {
            const QStringList a = rest.split(u' ');
            answer = a.size() >= 4 ? saveMembers(a[0], a[1].toInt(), a[2].toInt(), a[3],
                                                 a.value(4) == QLatin1String("nosync"))
                                   : QStringLiteral("error arguments");
        } else if (cmd == QLatin1String("quit")) {
            std::cout << "ok" << std::endl;
            break;
        } else {
            answer = QStringLiteral("error unknown command");
        }
        std::cout << answer.toStdString() << std::endl;
    }
    leases.clear();
    registry.setProgramLocks(nullptr);
    if (db)
        sqlite3_close(db);
    return 0;
}
