#include "engine/Database.h"

#include "engine/SqlFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

#include <algorithm>
#include <iterator>

namespace engine {

QString shadowTableName(const QString& table) {
    return table + QStringLiteral("__del");
}
QString tagIndexName(const QString& table, const QString& tag) {
    return table + QStringLiteral("__") + tag;
}
QString containerFileName(int bid) {
    return QStringLiteral("mv%1.dbc").arg(bid);
}

namespace {

// Accepts 1 to 64 ASCII letters, digits or underscores with no leading digit: newdb1 passes, 1db
// does not. A tab can therefore never occur in a name, which keeps the "schema\ttable" keys
// unambiguous.
bool validSchemaName(const QString& s) {
    if (s.isEmpty() || s.size() > 64)
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == u'_') || c.unicode() > 127)
            return false;
    return !s[0].isDigit();
}

EngineError notOpen() {
    return {ErrGeneric, QStringLiteral("Die Datenbank ist nicht geöffnet."), {}};
}
} // namespace

Database::Database() = default;

Database::~Database() {
    close();
}

// Ends with both files ready or with the connection closed. A connection that is already open is
// closed first.
Status Database::open(const QString& globalDbPath, const QString& sysDbPath) {
    close();
    const QByteArray path = QDir::toNativeSeparators(globalDbPath).toUtf8();
    // The program uses its connection from one thread only, so SQLite need not lock it on every
    // call (multi-thread mode).
    int rc = sqlite3_open_v2(path.constData(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The message is read from the handle, so this comes before the close. SQLite usually
        // hands out a handle even when opening fails, and it has to be closed as well.
        EngineError e = sqliteError(db_, rc, globalDbPath);
        e.detail = globalDbPath + QStringLiteral(" | ") + e.detail;
        sqlite3_close(db_);
        db_ = nullptr;
        return e;
    }
    sqlite3_extended_result_codes(db_, 1);
    // A double-quoted name that names no column is an error, never silently a text literal: every
    // identifier the program writes is quoted, so a misspelt one must not turn into a constant.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    // Reports inserted and updated rows to rowChanged(), so that reserveAutoInc() rereads only the
    // shadow rows touched since its last look. SQLite keeps the pointer to this object.
    sqlite3_update_hook(
        db_,
        [](void* self, int op, const char* schema, const char* table, sqlite3_int64 rowid) {
            Database::rowChanged(self, op, schema, table, rowid);
        },
        this);
    sqlite3_busy_handler(db_, &Database::busyHandler, this);
    mainPath_ = globalDbPath;
    Status s = registerFunctions();
    // Each step runs only if the one before succeeded, so s keeps the first error.
    if (s)
        s = exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    if (s)
        s = setPragmas(kMainSchema);
    if (s)
        s = ensureCatalogue(kMainSchema);
    if (s)
        s = attachFile(sysDbPath, kSysSchema);
    if (s)
        s = ensureCatalogue(kSysSchema);
    if (!s) {
        close();
        return s;
    }
    sysPath_ = sysDbPath;
    return {};
}

void Database::close() {
    if (!db_)
        return;
    // Statements still held by cursors keep the connection alive until they are finalized.
    structureChanged();
    // Reserved values last as long as the connection; after the next open, numbering goes on from
    // what the files hold.
    reserved_.clear();
    levels_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    mainPath_.clear();
    sysPath_.clear();
    areaPath_.clear();
}

Status Database::registerFunctions() {
    const int rc = registerGermanFunctions(db_);
    if (rc != SQLITE_OK)
        return sqliteError(db_, rc, QStringLiteral("register functions"));
    return {};
}

// Applies to one schema, so every attached file needs its own call. Setting the journal mode
// returns a row, hence queryValue().
Status Database::setPragmas(const QString& schema) {
    // journal_mode=DELETE keeps a transaction over several files atomic.
    auto r = queryValue(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(quoteIdent(schema)));
    if (!r)
        return r.error();
    // A page cache that holds a 100 000-member area (64 MB; memory is taken only as pages are read),
    // so that long write transactions do not spill into the file before they commit.
    return exec(QStringLiteral("PRAGMA %1.cache_size=-65536").arg(quoteIdent(schema)));
}

Status Database::attachFile(const QString& path, const QString& schema) {
    if (!db_)
        return notOpen();
    if (!validSchemaName(schema))
        return EngineError{ErrGeneric, QStringLiteral("Ungültiger Name %1.").arg(schema), {}};
    if (hasSchema(schema))
        return EngineError{ErrGeneric, QStringLiteral("Die Datenbank %1 ist bereits geöffnet.").arg(schema),
                           path};
    if (inTransaction())
        return EngineError{ErrGeneric,
                           QStringLiteral("Während einer Transaktion kann keine Datenbank geöffnet werden."),
                           path};
    // Layouts are cached by schema name and schema version. Another file attached under the same
    // name could have the same version and would then be given the old file's layout.
    structureChanged();
    // The path is bound as a value, so quotes in it need no escaping. ATTACH creates a missing
    // file, which createContainer() relies on.
    Status s = exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdent(schema)),
                    {Value(QDir::toNativeSeparators(path))});
    if (!s) {
        EngineError e = s.error();
        e.detail = path + QStringLiteral(" | ") + e.detail;
        return e;
    }
    // A file that is no database fails on its first read; do that read now.
    auto probe = queryValue(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(quoteIdent(schema)));
    if (probe)
        s = setPragmas(schema);
    // Detaching frees the name for another try. Its own result is dropped so that the caller sees
    // the first error.
    if (!probe || !s) {
        EngineError e = probe ? s.error() : probe.error();
        e.detail = path + QStringLiteral(" | ") + e.detail;
        (void)exec(QStringLiteral("DETACH DATABASE %1").arg(quoteIdent(schema)));
        return e;
    }
    return {};
}

// A name that is not attached counts as success, so calling this twice does no harm.
Status Database::detachFile(const QString& schema) {
    if (!db_)
        return notOpen();
    if (!hasSchema(schema))
        return {};
    if (inTransaction())
        return EngineError{
            ErrGeneric, QStringLiteral("Während einer Transaktion kann keine Datenbank geschlossen werden."),
            schema};
    // SQLite refuses to detach a file that a statement is still reading, so the cached statements
    // go first.
    structureChanged();
    // The tab ends the name: "area\t" matches the keys of area but not those of area2. The next
    // file under this name has counters of its own.
    const QString prefix = schema.toLower() + u'\t';
    for (auto it = reserved_.begin(); it != reserved_.end();) {
        if (it.key().startsWith(prefix))
            it = reserved_.erase(it);
        else
            ++it;
    }
    return exec(QStringLiteral("DETACH DATABASE %1").arg(quoteIdent(schema)));
}

bool Database::hasSchema(const QString& schema) const {
    if (!db_)
        return false;
    return sqlite3_db_filename(db_, schema.toUtf8().constData()) != nullptr;
}

QString Database::schemaPath(const QString& schema) const {
    if (!db_)
        return {};
    const char* f = sqlite3_db_filename(db_, schema.toUtf8().constData());
    return f ? QString::fromUtf8(f) : QString();
}

// Waits for another connection's lock in growing steps (as SQLite's own time-out does) until
// the connection's time-out has passed; the first call of a wait counts it and tells the observer.
int Database::busyHandler(void* self, int count) {
    auto* db = static_cast<Database*>(self);
    static constexpr int kDelaysMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    // SQLite passes the number of earlier calls for the same lock, so 0 marks a new wait.
    if (count == 0) {
        db->busyWaitedMs_ = 0;
        ++db->busyWaits_;
        if (db->busyObserver_)
            db->busyObserver_();
    }
    // Returning 0 makes the statement fail as busy, 1 makes SQLite try again. With a time-out of 0
    // this gives up on the first call.
    if (db->busyWaitedMs_ >= db->busyTimeoutMs_)
        return 0;
    const int delay = count < int(std::size(kDelaysMs)) ? kDelaysMs[count] : 100;
    // The last step is cut to what is left. With 5000 ms the twelve listed delays add up to 328,
    // 46 more of 100 reach 4928, and the final one is 72.
    const int step = std::min(delay, db->busyTimeoutMs_ - db->busyWaitedMs_);
    sqlite3_sleep(step);
    db->busyWaitedMs_ += step;
    return 1;
}

Status Database::attachArea(const QString& containerPath) {
    if (!db_)
        return notOpen();
    // Checked because ATTACH would create the file, and before the old area is detached, so that a
    // wrong path leaves that area open.
    if (!QFileInfo::exists(containerPath))
        return EngineError{
            ErrFileNotFound, QStringLiteral("Datei %1 existiert nicht.").arg(containerPath), {}};
    if (areaAttached())
        if (Status s = detachArea(); !s)
            return s;
    if (Status s = attachFile(containerPath, kAreaSchema); !s)
        return s;
    if (Status s = ensureCatalogue(kAreaSchema); !s) {
        (void)detachFile(kAreaSchema);
        return s;
    }
    areaPath_ = containerPath;
    return {};
}

Status Database::detachArea() {
    if (!areaAttached())
        return {};
    // When the detach is refused, areaPath_ stays set and areaAttached() still tells the truth.
    if (Status s = detachFile(kAreaSchema); !s)
        return s;
    areaPath_.clear();
    return {};
}

Status Database::createContainer(const QString& path, const std::function<Status(const QString&)>& build) {
    if (!db_)
        return notOpen();
    if (QFileInfo::exists(path))
        return EngineError{ErrFileExists, QStringLiteral("Die Datei %1 existiert bereits.").arg(path), {}};
    // The counter only goes up, so a name that could not be detached does not block the next call.
    const QString schema = QStringLiteral("newdb%1").arg(++tempCounter_);
    if (Status s = attachFile(path, schema); !s)
        return s;
    Status s = ensureCatalogue(schema);
    if (s && build)
        s = build(schema);
    // Runs after a failed build too, and the build's error wins over this one. A build must end
    // its own transactions, or the detach is refused.
    Status d = detachFile(schema);
    if (!s)
        return s;
    return d;
}

Status Database::exec(const QString& sql, const std::vector<Value>& params) const {
    if (!db_)
        return notOpen();
    // The qualifier is needed: inside the class, the plain name would find this member.
    return engine::exec(db_, sql, params);
}

Result<std::vector<Row>> Database::query(const QString& sql, const std::vector<Value>& params) const {
    if (!db_)
        return notOpen();
    return queryRows(db_, sql, params);
}

Result<Value> Database::queryValue(const QString& sql, const std::vector<Value>& params) const {
    if (!db_)
        return notOpen();
    return engine::queryValue(db_, sql, params);
}

bool Database::inTransaction() const {
    // Asks SQLite rather than levels_, so a read scope or a transaction begun by plain SQL counts
    // too.
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

} // namespace engine
