#include "engine/Backup.h"

#include "engine/Sql.h"
#include "engine/SqlFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <algorithm>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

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

// Copies `schema` of `source` page by page through SQLite's online backup into `part`.
Status onlineBackup(sqlite3* source, const QString& schema, const QString& part, int busyWaitMs) {
    OwnConnection target;
    Status result = target.open(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!result)
        return result;
    const QByteArray name = schema.toUtf8();
    sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", source, name.constData());
    if (!backup)
        return withFile(sqliteError(target.get(), sqlite3_errcode(target.get())), schema);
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
        return withFile(sqliteError(nullptr, rc), part);
    if (finish != SQLITE_OK)
        return withFile(sqliteError(target.get(), finish), part);
    return {};
}

// Writes what the system buffers hold of `file` to the disk.
bool syncToDisk(QFile& file) {
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// SQLite locks a byte range at 1 GiB; a file reaching it is copied through the online backup,
// which leaves that page out.
constexpr sqlite3_int64 kLockBytesOffset = 0x40000000;
constexpr int kCopyChunk = 1 << 20;

enum class Copied { Done, NotPossible };

// Copies the file of `holder`'s main database byte for byte into `part` while a read transaction
// of `holder` keeps every writer from committing, so the file holds one committed state
// throughout. The bytes are read through SQLite's own handle of the file: a second handle that is
// closed would drop the locks this process holds on the file. NotPossible when the file is kept
// in write-ahead mode (its newest pages may be in the log) or is too large for this way.
Result<Copied> copyUnderReadLock(sqlite3* holder, const QString& part) {
    auto fail = [&](int rc) { return withFile(sqliteError(holder, rc), part); };
    char* message = nullptr;
    if (const int rc = sqlite3_exec(holder, "BEGIN", nullptr, nullptr, &message); rc != SQLITE_OK) {
        sqlite3_free(message);
        return fail(rc);
    }
    auto end = [&] { sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr); };
    // The first read takes the shared lock (waiting for a writer that commits); the lock stays
    // until the transaction ends. The journal mode says
    // whether the file alone holds the database.
    bool wal = false;
    {
        auto read = Statement::prepare(holder, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        auto row = read ? read->step() : Result<bool>(read.error());
        auto mode = row ? Statement::prepare(holder, QStringLiteral("PRAGMA journal_mode"))
                        : Result<Statement>(row.error());
        auto modeRow = mode ? mode->step() : Result<bool>(mode.error());
        if (!modeRow) {
            end();
            return withFile(modeRow.error(), part);
        }
        wal = modeRow.value() && mode->columnText(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    }
    if (wal) {
        end();
        return Copied::NotPossible;
    }
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(holder, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK || size >= kLockBytesOffset) {
        end();
        return Copied::NotPossible;
    }
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        end();
        return EngineError{ErrWrite, QStringLiteral("Fehler beim Schreiben der Datei."), part};
    }
    QByteArray chunk(kCopyChunk, Qt::Uninitialized);
    for (sqlite3_int64 at = 0; at < size;) {
        const int n = int(std::min<sqlite3_int64>(kCopyChunk, size - at));
        if (const int rc = file->pMethods->xRead(file, chunk.data(), n, at); rc != SQLITE_OK) {
            end();
            return fail(rc);
        }
        if (out.write(chunk.constData(), n) != n) {
            end();
            return EngineError{ErrWrite, QStringLiteral("Fehler beim Schreiben der Datei."), part};
        }
        at += n;
    }
    const bool synced = syncToDisk(out);
    out.close();
    end();
    if (!synced)
        return EngineError{ErrWrite, QStringLiteral("Fehler beim Schreiben der Datei."), part};
    return Copied::Done;
}

// Copies the database of `source` (its schema `schema`, kept in the file `sourcePath`) into
// `targetPath` through "<target>.part". With `reader`, a connection of this copy alone whose main
// database is that file, the file is copied as it stands while the reader's lock holds it still;
// else (or when that is not possible) through the online backup.
Status runBackup(sqlite3* source, const QString& schema, const QString& targetPath, sqlite3* reader,
                 int busyWaitMs = kCopyBusyWaitMs) {
    const QString part = targetPath + QStringLiteral(".part");
    if (!removeIfPresent(part) || !removeIfPresent(part + QStringLiteral("-journal")))
        return EngineError{ErrWrite, QStringLiteral("Fehler beim Schreiben der Datei."), part};

    Status result;
    bool copied = false;
    if (reader) {
        // A file another program holds is reported as in use. Any other refusal of the copy's own
        // read-only connection (a journal a crashed writer left, which it may not roll back) leaves
        // the copy to the online backup over `source`.
        auto raw = copyUnderReadLock(reader, part);
        if (!raw && raw.status().number() == ErrFileInUse)
            result = raw.status();
        else
            copied = raw && raw.value() == Copied::Done;
    }
    if (result && !copied) {
        removeIfPresent(part);
        result = onlineBackup(source, schema, part, busyWaitMs);
    }
    if (!result) {
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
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
    // The file is copied over a connection of its own, whose lock holds it still meanwhile.
    const QString file = db.schemaPath(schema);
    OwnConnection reader;
    const bool ownReader =
        !file.isEmpty() && QFileInfo(file).isFile() && reader.open(file, SQLITE_OPEN_READONLY).ok();
    return runBackup(db.handle(), schema, targetPath, ownReader ? reader.get() : nullptr);
}

Status copyDatabaseFile(const QString& sourcePath, const QString& targetPath, int busyWaitMs) {
    if (!QFileInfo(sourcePath).isFile())
        return EngineError{ErrFileNotFound, QStringLiteral("Die Datei kann nicht geöffnet werden."),
                           sourcePath};
    OwnConnection source;
    if (Status s = source.open(sourcePath, SQLITE_OPEN_READONLY, busyWaitMs); !s)
        return s;
    return runBackup(source.get(), QStringLiteral("main"), targetPath, source.get(), busyWaitMs);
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
