// Database: transaction levels and the cursors that follow them, the reserved auto-increment
// values that outlive a rollback, and the connection's caches of statements and table layouts.
#include "engine/Cursor.h"
#include "engine/Database.h"

#include <algorithm>
#include <sqlite3.h>

namespace engine {

namespace {
QString defKey(const QString& schema, const QString& table) {
    return schema.toLower() + u'\t' + table.toLower();
}
QString savepointName(size_t depth) {
    return QStringLiteral("vareno_level%1").arg(depth);
}
} // namespace

Result<Statement*> Database::cached(const QString& sql) const {
    auto it = statements_.find(sql);
    if (it != statements_.end()) {
        it.value()->reset();
        return it.value().get();
    }
    auto st = prepare(sql);
    if (!st)
        return st.error();
    auto p = std::make_shared<Statement>(std::move(st.value()));
    statements_.insert(sql, p);
    return p.get();
}

void Database::structureChanged() const {
    statements_.clear();
    defs_.clear();
    autoInc_.clear();
}

Result<int64_t> Database::schemaVersion(const QString& schema) const {
    auto st = cached(QStringLiteral("PRAGMA %1.schema_version").arg(quoteIdent(schema)));
    if (!st)
        return st.error();
    auto r = (*st)->step();
    if (!r)
        return r.error();
    const int64_t v = *r ? (*st)->columnInt(0) : -1;
    (*st)->reset();
    return v;
}

Result<TableDef> Database::tableDef(const QString& schema, const QString& table) const {
    // The catalogue is read once per layout; any change of the file's structure (by this or
    // another connection) changes its schema version and so reads it again.
    auto version = schemaVersion(schema);
    if (!version)
        return version.error();
    const QString key = defKey(schema, table);
    if (auto it = defs_.constFind(key); it != defs_.constEnd() && it->schemaVersion == *version)
        return it->def;
    auto def = readTableDef(schema, table);
    if (!def)
        return def;
    defs_.insert(key, {*version, def.value()});
    return def;
}

// ---- levels ----------------------------------------------------------------------------------

int64_t Database::writeTransaction() const {
    return !levels_.empty() && levels_.front().outermost && inTransaction() ? levels_.front().id : 0;
}

int64_t Database::totalChanges() const {
    return db_ ? int64_t(sqlite3_total_changes64(db_)) : 0;
}

int64_t Database::fileDataVersion(const QString& schema) const {
    unsigned int version = 0;
    if (!db_ || sqlite3_file_control(db_, schema.toUtf8().constData(), SQLITE_FCNTL_DATA_VERSION, &version) !=
                    SQLITE_OK)
        return -1;
    return int64_t(version);
}

bool Database::beginReadScope() {
    if (!db_ || readScope_ || !levels_.empty() || inTransaction())
        return false;
    auto st = cached(QStringLiteral("BEGIN"));
    readScope_ = st && (*st)->run();
    return readScope_;
}

void Database::endReadScope() {
    if (!readScope_)
        return;
    readScope_ = false;
    if (!inTransaction())
        return;
    // Nothing was written inside: a failed COMMIT only leaves the read lock to give back.
    auto st = cached(QStringLiteral("COMMIT"));
    if (!st || !(*st)->run())
        (void)exec(QStringLiteral("ROLLBACK"));
}

Result<int64_t> Database::beginLevel() {
    if (!db_)
        return EngineError{ErrGeneric, QStringLiteral("Die Datenbank ist nicht geöffnet."), {}};
    endReadScope();
    // A transaction opened by plain SQL (a brief lock check) counts as a level of its own kind:
    // what is opened inside it is a savepoint.
    const bool outermost = levels_.empty() && !inTransaction();
    Status s;
    if (outermost) {
        auto st = cached(QStringLiteral("BEGIN IMMEDIATE"));
        s = st ? (*st)->run() : Status(st.error());
        // The outermost level is also a savepoint, so that its rollback can keep reserved values.
        if (s) {
            auto sp = cached(QStringLiteral("SAVEPOINT ") + savepointName(0));
            s = sp ? (*sp)->run() : Status(sp.error());
            if (!s)
                (void)exec(QStringLiteral("ROLLBACK"));
        }
    } else {
        auto st = cached(QStringLiteral("SAVEPOINT ") + savepointName(levels_.size()));
        s = st ? (*st)->run() : Status(st.error());
    }
    if (!s)
        return s.error();
    levels_.push_back({++nextLevel_, outermost, false});
    return levels_.back().id;
}

Status Database::commitLevel(int64_t level) {
    if (levels_.empty() || levels_.back().id != level)
        return EngineError{ErrGeneric, QStringLiteral("Die Transaktion ist nicht die innerste."), {}};
    const size_t depth = levels_.size() - 1;
    auto st = cached(levels_.back().outermost ? QStringLiteral("COMMIT")
                                              : QStringLiteral("RELEASE ") + savepointName(depth));
    Status s = st ? (*st)->run() : Status(st.error());
    if (!s)
        return s;
    const Level ended = levels_.back();
    levels_.pop_back();
    if (!levels_.empty())
        levels_.back().reserved = levels_.back().reserved || ended.reserved;
    levelEnded(level, currentLevel(), true);
    return {};
}

Status Database::rollbackLevel(int64_t level) {
    auto it = std::find_if(levels_.begin(), levels_.end(), [level](const Level& l) { return l.id == level; });
    if (it == levels_.end())
        return {};
    // Levels inside it that are still open end with it.
    while (levels_.back().id != level)
        if (Status s = rollbackLevel(levels_.back().id); !s)
            return s;
    const size_t depth = levels_.size() - 1;
    const Level ended = levels_.back();
    ++rollbacks_;
    Status s;
    if (!inTransaction()) {
        // The store ended the transaction itself (after an I/O error, say): nothing to undo.
    } else if (ended.outermost && !ended.reserved) {
        auto st = cached(QStringLiteral("ROLLBACK"));
        s = st ? (*st)->run() : Status(st.error());
    } else {
        const QString name = savepointName(depth);
        s = exec(QStringLiteral("ROLLBACK TO ") + name);
        if (s && ended.reserved)
            s = restoreReservations();
        if (s)
            s = exec(ended.outermost ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + name);
        if (!s && ended.outermost)
            (void)exec(QStringLiteral("ROLLBACK"));
    }
    levels_.pop_back();
    if (!levels_.empty())
        levels_.back().reserved = levels_.back().reserved || ended.reserved;
    // A layout read inside the level may be gone with it.
    defs_.clear();
    levelEnded(level, currentLevel(), false);
    return s;
}

void Database::levelEnded(int64_t level, int64_t parent, bool committed) {
    // A cursor may close another one while it hands its changes back: walk a copy.
    const std::vector<Cursor*> cursors = cursors_;
    for (Cursor* c : cursors)
        if (std::find(cursors_.begin(), cursors_.end(), c) != cursors_.end())
            c->levelEnded(level, parent, committed);
}

void Database::registerCursor(Cursor* c) {
    if (std::find(cursors_.begin(), cursors_.end(), c) == cursors_.end())
        cursors_.push_back(c);
}

void Database::unregisterCursor(Cursor* c) {
    std::erase(cursors_, c);
}

bool Database::tableCursorOpen(const QString& schema) const {
    for (const Cursor* c : cursors_)
        if (c->isOpen() && c->sourceKind() == SourceKind::Table &&
            c->schema().compare(schema, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---- reserved auto-increment values ----------------------------------------------------------

// A reservation goes above the counter, above every value this run reserved (a rollback may
// have taken the counter back), above every value in the table (an UPDATE of the number leaves
// the counter behind) and above every value in the shadow table, whose rows keep their numbers
// until the pack. The shadow table has no index on the number, so its largest value is read in
// full once and then kept: the connection's rows changed in it since are read by their row ids,
// and a write of another connection to the file reads it in full again.
Result<int64_t> Database::reserveAutoInc(const QString& schema, const QString& table) {
    const QString key = defKey(schema, table);
    auto it = autoInc_.find(key);
    if (it == autoInc_.end()) {
        auto def = tableDef(schema, table);
        if (!def)
            return def.error();
        const QString field = quoteIdent(def->autoIncField());
        if (def->autoIncField().isEmpty())
            return EngineError{
                ErrGeneric, QStringLiteral("Ungültige Definition: Tabelle %1 ohne Autowert").arg(table), {}};
        const QString seq = qualified(schema, QStringLiteral("sqlite_sequence"));
        const QString shadow = qualified(schema, shadowTableName(def->name));
        // The counter is raised, then read: a RETURNING clause would gather its one row in a
        // temporary table on every reservation.
        auto next = prepare(QStringLiteral("UPDATE %1 SET seq = max(seq, ?, ?, (SELECT coalesce(max(%2), 0)"
                                           " FROM %3)) + 1 WHERE name = ?")
                                .arg(seq, field, qualified(schema, def->name)));
        auto read = prepare(QStringLiteral("SELECT seq FROM %1 WHERE name = ?").arg(seq));
        auto shadowMax = prepare(
            QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2 WHERE rowid >= ?").arg(field, shadow));
        auto create = prepare(QStringLiteral("INSERT INTO %1(name, seq) SELECT ?, 0 WHERE NOT EXISTS"
                                             " (SELECT 1 FROM %1 WHERE name = ?)")
                                  .arg(seq));
        auto version = prepare(QStringLiteral("PRAGMA %1.data_version").arg(quoteIdent(schema)));
        if (!next || !read || !shadowMax || !create || !version)
            return !next        ? next.error()
                   : !read      ? read.error()
                   : !shadowMax ? shadowMax.error()
                   : !create    ? create.error()
                                : version.error();
        AutoInc a;
        a.next = std::make_shared<Statement>(std::move(next.value()));
        a.read = std::make_shared<Statement>(std::move(read.value()));
        a.shadowMax = std::make_shared<Statement>(std::move(shadowMax.value()));
        a.create = std::make_shared<Statement>(std::move(create.value()));
        a.version = std::make_shared<Statement>(std::move(version.value()));
        a.name = Value(def->name);
        a.key = defKey(schema, def->name);
        a.schema = schema.toUtf8();
        a.shadow = shadowTableName(def->name).toUtf8();
        it = autoInc_.insert(key, std::move(a));
    }
    AutoInc& a = it.value();
    // Another connection's writes show in the file's data version; inside a transaction of this
    // connection no other can write, so it is read once per transaction.
    const bool sameTx = inTransaction() && !levels_.empty() && a.versionTx == levels_.front().id;
    if (!sameTx) {
        a.version->rewind();
        auto r = a.version->step();
        if (!r)
            return r.error();
        const int64_t v = *r ? a.version->columnInt(0) : -1;
        a.version->rewind();
        if (v != a.dataVersion)
            a.touchedFrom = AutoInc::kAll;
        a.dataVersion = v;
        a.versionTx = levels_.empty() ? 0 : levels_.front().id;
    }
    if (a.touchedFrom != AutoInc::kNone) {
        a.shadowMax->rewind();
        (void)a.shadowMax->bind(1, Value(a.touchedFrom));
        auto r = a.shadowMax->step();
        if (!r)
            return r.error();
        a.shadowFloor = std::max(a.shadowFloor, a.shadowMax->columnInt(0));
        a.shadowMax->rewind();
        a.touchedFrom = AutoInc::kNone;
    }
    auto raise = [&]() -> Result<int64_t> {
        for (int attempt = 0; attempt < 2; ++attempt) {
            Statement& st = *a.next;
            st.rewind();
            (void)st.bind(1, Value(reserved_.value(a.key, 0)));
            (void)st.bind(2, Value(a.shadowFloor));
            (void)st.bind(3, a.name);
            if (Status s = st.run(); !s)
                return s.error();
            if (sqlite3_changes(handle()) != 0) {
                Statement& rd = *a.read;
                rd.rewind();
                (void)rd.bind(1, a.name);
                auto r = rd.step();
                if (!r)
                    return r.error();
                if (!*r)
                    break;
                const int64_t v = rd.columnInt(0);
                rd.rewind();
                reserved_.insert(a.key, v);
                for (Level& l : levels_)
                    l.reserved = true;
                return v;
            }
            // The table has no counter row yet.
            a.create->rewind();
            (void)a.create->bind(1, a.name);
            (void)a.create->bind(2, a.name);
            if (Status s = a.create->run(); !s)
                return s.error();
        }
        return EngineError{
            ErrGeneric, QStringLiteral("Der Autowert von %1 kann nicht vergeben werden.").arg(table), {}};
    };
    if (!sqlite3_get_autocommit(handle()))
        return raise();
    // Outside a transaction the raise and its read back are one unit: another program raising the
    // counter in between would otherwise give both programs its number.
    if (Status s = exec(QStringLiteral("SAVEPOINT vareno_autoinc")); !s)
        return s.error();
    Result<int64_t> v = raise();
    if (v) {
        if (Status s = exec(QStringLiteral("RELEASE vareno_autoinc")); !s) {
            (void)exec(QStringLiteral("ROLLBACK"));
            return s.error();
        }
        return v;
    }
    (void)exec(QStringLiteral("ROLLBACK TO vareno_autoinc"));
    (void)exec(QStringLiteral("RELEASE vareno_autoinc"));
    return v;
}

void Database::rowChanged(void* self, int op, const char* schema, const char* table, int64_t rowid) {
    if (op == SQLITE_DELETE)
        return; // fewer rows in the shadow table never raise its largest number
    auto* db = static_cast<Database*>(self);
    for (AutoInc& a : db->autoInc_)
        if (rowid < a.touchedFrom && sqlite3_stricmp(table, a.shadow.constData()) == 0 &&
            sqlite3_stricmp(schema, a.schema.constData()) == 0)
            a.touchedFrom = rowid;
}

Status Database::restoreReservations() {
    for (auto it = reserved_.constBegin(); it != reserved_.constEnd(); ++it) {
        const QString schema = it.key().section(u'\t', 0, 0);
        const QString table = it.key().section(u'\t', 1);
        if (!hasSchema(schema))
            continue;
        const QString seq = qualified(schema, QStringLiteral("sqlite_sequence"));
        const Value name(table);
        if (Status s = exec(QStringLiteral("INSERT INTO %1(name, seq) SELECT ?, 0 WHERE NOT EXISTS"
                                           " (SELECT 1 FROM %1 WHERE name = ?)")
                                .arg(seq),
                            {name, name});
            !s)
            return s;
        if (Status s = exec(QStringLiteral("UPDATE %1 SET seq = max(seq, ?) WHERE name = ?").arg(seq),
                            {Value(it.value()), name});
            !s)
            return s;
    }
    return {};
}

} // namespace engine
