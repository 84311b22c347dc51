#include "engine/Backup.h"

#include "engine/Sql.h"
#include "engine/SqlFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace engine {

namespace {

constexpr int kBusyStepMs = 50;

QByteArray nativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toUtf8();
}

EngineError withFile(EngineError e, const QString& path) {
    e.detail = path + QStringLiteral(" | ") + e.detail;
    return e;
}

// A connection of its own on one file, closed when it goes.
class OwnConnection {
public:
    ~OwnConnection() {
        if (db_)
            sqlite3_close_v2(db_);
    }
    Status open(const QString& path, int flags, int busyWaitMs = kCopyBusyWaitMs) {
        const int rc = sqlite3_open_v2(nativePath(path).constData(), &db_, flags, nullptr);
        if (rc != SQLITE_OK)
            return withFile(sqliteError(db_, rc), path);
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, busyWaitMs);
        // The check compares index keys, so the program's collations must be known here too.
        if (const int f = registerGermanFunctions(db_); f != SQLITE_OK)
            return withFile(sqliteError(db_, f), path);
        return {};
    }
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

bool removeIfPresent(const QString& path) {
    return !QFileInfo::exists(path) || QFile::remove(path);
}

// Copies `schema` of `source` into `targetPath` through "<target>.part".
Status runBackup(sqlite3* source, const QString& schema, const QString& targetPath,
                 int busyWaitMs = kCopyBusyWaitMs) {
    const QString part = targetPath + QStringLiteral(".part");
    if (!removeIfPresent(part) || !removeIfPresent(part + QStringLiteral("-journal")))
        return EngineError{ErrWrite, QStringLiteral("Fehler beim Schreiben der Datei."), part};

    Status result;
    {
        OwnConnection target;
        result = target.open(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (result) {
            const QByteArray name = schema.toUtf8();
            sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", source, name.constData());
            if (!backup) {
                result = withFile(sqliteError(target.get(), sqlite3_errcode(target.get())), schema);
            } else {
                int rc = SQLITE_OK;
                int waited = 0;
                for (;;) {
                    rc = sqlite3_backup_step(backup, -1);
                    if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < busyWaitMs) {
                        sqlite3_sleep(kBusyStepMs);
                        waited += kBusyStepMs;
                        continue;
                    }
                    if (rc == SQLITE_OK)
                        continue;
                    break;
                }
                const int finish = sqlite3_backup_finish(backup);
                if (rc != SQLITE_DONE)
                    result = withFile(sqliteError(nullptr, rc), targetPath);
                else if (finish != SQLITE_OK)
                    result = withFile(sqliteError(target.get(), finish), targetPath);
            }
        }
    }
    if (!result) {
        QFile::remove(part);
        return result;
    }
    if (!removeIfPresent(targetPath) || !QFile::rename(part, targetPath)) {
        QFile::remove(part);
        return EngineError{ErrWrite, QStringLiteral("Fehler beim Schreiben der Datei."), targetPath};
    }
    return {};
}

} // namespace

Status backupSchema(const Database& db, const QString& schema, const QString& targetPath) {
    if (!db.isOpen())
        return EngineError{ErrGeneric, QStringLiteral("Die Datenbank ist nicht geöffnet."), targetPath};
    if (!db.hasSchema(schema))
        return EngineError{ErrNotFound, QStringLiteral("Die Datenbank %1 ist nicht geöffnet.").arg(schema),
                           targetPath};
    // Pages written by the connection's own open transaction would be copied half-done.
    if (db.inTransaction())
        return EngineError{ErrFileInUse,
                           QStringLiteral("Während einer Transaktion kann keine Sicherung erstellt werden."),
                           targetPath};
    return runBackup(db.handle(), schema, targetPath);
}

Status copyDatabaseFile(const QString& sourcePath, const QString& targetPath, int busyWaitMs) {
    if (!QFileInfo(sourcePath).isFile())
        return EngineError{ErrFileNotFound, QStringLiteral("Die Datei kann nicht geöffnet werden."),
                           sourcePath};
    OwnConnection source;
    if (Status s = source.open(sourcePath, SQLITE_OPEN_READONLY, busyWaitMs); !s)
        return s;
    return runBackup(source.get(), QStringLiteral("main"), targetPath, busyWaitMs);
}

Status verifyDatabaseFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        return EngineError{ErrFileNotFound, QStringLiteral("Die Datei kann nicht geöffnet werden."), path};
    OwnConnection conn;
    if (Status s = conn.open(path, SQLITE_OPEN_READONLY); !s)
        return s;
    auto stmt = Statement::prepare(conn.get(), QStringLiteral("PRAGMA quick_check"));
    if (!stmt)
        return withFile(stmt.error(), path);
    auto row = stmt->step();
    if (!row)
        return withFile(row.error(), path);
    const QString first = row.value() ? stmt->columnText(0) : QString();
    if (first != QStringLiteral("ok"))
        return EngineError{ErrNotATable, QStringLiteral("Die Datei ist keine Datenbank oder beschädigt."),
                           path + QStringLiteral(" | ") + first};
    return {};
}

} // namespace engine
