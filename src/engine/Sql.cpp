/*
 * Turns SQL text into prepared SQLite statements, feeds them values and converts SQLite failures
 * into EngineError with a German message. A Statement owns its sqlite3_stmt but only borrows the
 * connection; it goes through prepare, bind, step and column reads, and must be reset before it is
 * bound again. Text parameters are bound by pointer into buffers the Statement holds, so those
 * buffers have to outlive the binding. The free functions at the end wrap that sequence for
 * one-off calls and hand the first error back to the caller.
 */
#include "engine/Sql.h"

#include <sqlite3.h>

namespace engine {

QString quoteIdent(const QString& name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString qualified(const QString& schema, const QString& name) {
    return quoteIdent(schema) + u'.' + quoteIdent(name);
}

namespace {

// "UNIQUE constraint failed: index 'mitgl__mid'" or "...: mitgl.mid, mitgl.x" → "mid"
QString failedName(const QString& msg) {
    const qsizetype colon = msg.indexOf(u':');
    QString what = colon < 0 ? QString() : msg.mid(colon + 1).trimmed();
    if (what.startsWith(QStringLiteral("index "))) {
        what = what.mid(6);
        what.remove(u'\'');
        const qsizetype sep = what.indexOf(QStringLiteral("__"));
        return sep < 0 ? what : what.mid(sep + 2);
    }
    what = what.section(u',', 0, 0).trimmed();
    return what.section(u'.', -1);
}

} // namespace

// Call this straight after the failure: code and message are read from the connection, where a
// later call can replace them. Without a connection, rc alone supplies both.
EngineError sqliteError(sqlite3* db, int rc, const QString& sql) {
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const QString detail = sql.isEmpty() ? msg : msg + QStringLiteral(" | ") + sql;
    // Only the extended code tells a UNIQUE violation from a NOT NULL one; the primary code is
    // SQLITE_CONSTRAINT for both.
    switch (ext) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return {
            ErrUniqueViolated,
            QStringLiteral("Die Eindeutigkeit des Index \"%1\" ist verletzt.").arg(failedName(msg).toUpper()),
            detail};
    case SQLITE_CONSTRAINT_NOTNULL:
        return {ErrNullNotAllowed,
                QStringLiteral("Feld %1 akzeptiert keine NULL-Werte.").arg(failedName(msg).toUpper()),
                detail};
    default:
        break;
    }
    // The low byte is the primary code, so extended variants share a case: SQLITE_BUSY_SNAPSHOT is
    // 517, and 517 & 0xFF is 5, SQLITE_BUSY.
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {ErrFileInUse, QStringLiteral("Die Datei wird von einem anderen Benutzer verwendet."), detail};
    case SQLITE_CANTOPEN:
        return {ErrFileNotFound, QStringLiteral("Die Datei kann nicht geöffnet werden."), detail};
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return {ErrNotATable, QStringLiteral("Die Datei ist keine Datenbank oder beschädigt."), detail};
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY:
        return {ErrWrite, QStringLiteral("Fehler beim Schreiben der Datei."), detail};
    default:
        return {ErrGeneric, QStringLiteral("Datenbankfehler: %1").arg(msg), detail};
    }
}

// The body runs before the members are destroyed, so texts_ still exists while SQLite lets go of
// the statement bound to it.
Statement::~Statement() {
    if (stmt_)
        sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& o) noexcept
    : db_(o.db_), stmt_(o.stmt_), sql_(std::move(o.sql_)), texts_(std::move(o.texts_)) {
    // Clearing the source keeps its destructor from finalizing the same handle twice. Moving
    // texts_ hands over its storage, so pointers already bound stay valid.
    o.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& o) noexcept {
    if (this != &o) {
        // The old statement is finalized before texts_ is replaced, because its bindings may point
        // into those buffers.
        if (stmt_)
            sqlite3_finalize(stmt_);
        db_ = o.db_;
        stmt_ = o.stmt_;
        sql_ = std::move(o.sql_);
        texts_ = std::move(o.texts_);
        o.stmt_ = nullptr;
    }
    return *this;
}

Result<Statement> Statement::prepare(sqlite3* db, const QString& sql) {
    if (!db)
        return EngineError{ErrGeneric, QStringLiteral("Die Datenbank ist nicht geöffnet."), sql};
    Statement s;
    s.db_ = db;
    s.sql_ = sql;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &s.stmt_, nullptr);
    if (rc != SQLITE_OK)
        return sqliteError(db, rc, sql);
    // SQLite reports success with a null handle when the text holds only blanks or comments.
    if (!s.stmt_)
        return EngineError{ErrGeneric, QStringLiteral("Leere Anweisung."), sql};
    // One buffer per parameter index; resizing this vector later could move buffers whose
    // addresses are bound.
    s.texts_.resize(size_t(sqlite3_bind_parameter_count(s.stmt_)));
    return s;
}

Status Statement::bind(int idx, const Value& v) {
    int rc = SQLITE_OK;
    constexpr size_t kKeptBytes = 16384; // longer texts are copied by SQLite and not kept
    // The parameter lets go of its bytes before they are written anew; a statement that refuses
    // bindings (not reset) keeps them as they are.
    using K = Value::Kind;
    const bool text =
        v.kind() == K::Text || v.kind() == K::Memo || v.kind() == K::Date || v.kind() == K::DateTime;
    // The order matters: binding NULL first detaches the old bytes, and only then may storageText
    // overwrite the buffer. If the NULL binding fails, rc skips both branches and is reported
    // below. If storageText returns false, rc is still SQLITE_OK and bindValue takes over.
    if (text && idx >= 1 && size_t(idx) <= texts_.size() &&
        (rc = sqlite3_bind_null(stmt_, idx)) == SQLITE_OK && storageText(v, texts_[size_t(idx) - 1])) {
        std::vector<char>& t = texts_[size_t(idx) - 1];
        // A text of 20000 bytes is copied by SQLite and its buffer released, while one of 16384
        // bytes stays in place. Swapping with an empty vector gives the memory back, which clear()
        // would not guarantee.
        if (t.size() > kKeptBytes) {
            rc = sqlite3_bind_text(stmt_, idx, t.data(), int(t.size()), SQLITE_TRANSIENT);
            std::vector<char>().swap(t);
        } else {
            // data() of an empty vector may be null, and SQLite binds a null pointer as NULL; the
            // literal "" keeps an empty text distinct from NULL.
            rc = sqlite3_bind_text(stmt_, idx, t.empty() ? "" : t.data(), int(t.size()), SQLITE_STATIC);
        }
    } else if (rc == SQLITE_OK) {
        rc = bindValue(stmt_, idx, v);
    }
    if (rc != SQLITE_OK)
        return sqliteError(db_, rc, sql_);
    return {};
}

// The colon is optional: "mid" and ":mid" find the same parameter. A name used several times in
// the SQL has one index, so a single call covers all its uses.
Status Statement::bind(const QString& name, const Value& v) {
    const QByteArray n = (name.startsWith(u':') ? name : u':' + name).toUtf8();
    const int idx = sqlite3_bind_parameter_index(stmt_, n.constData());
    if (idx == 0)
        return EngineError{ErrGeneric, QStringLiteral("Unbekannter Parameter %1.").arg(name), sql_};
    return bind(idx, v);
}

// Stops at the first failure, leaving the earlier values bound. Parameters beyond the list keep
// what they had, NULL on a fresh statement.
Status Statement::bindAll(const std::vector<Value>& values) {
    for (size_t i = 0; i < values.size(); ++i)
        if (Status s = bind(int(i) + 1, values[i]); !s)
            return s;
    return {};
}

Result<bool> Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error is built before the reset so that it describes the failed step. After the reset
    // the statement can be bound and run again.
    EngineError e = sqliteError(db_, rc, sql_);
    sqlite3_reset(stmt_);
    return e;
}

// Rows are stepped over and dropped. The closing reset is needed because SQLite refuses new
// bindings on a statement that has been stepped and not reset; the present bindings survive it.
Status Statement::run() {
    for (;;) {
        auto r = step();
        if (!r)
            return r.error();
        if (!r.value())
            break;
    }
    sqlite3_reset(stmt_);
    return {};
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    // Unbound parameters count as NULL afterwards, so a value left out of the next run cannot
    // carry over from this one.
    sqlite3_clear_bindings(stmt_);
}

void Statement::rewind() {
    sqlite3_reset(stmt_);
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}
QString Statement::columnName(int col) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, col));
}
Value Statement::column(int col) const {
    return readColumn(stmt_, col);
}
Value Statement::column(int col, const FieldDef& f) const {
    return readField(f, stmt_, col);
}
int64_t Statement::columnInt(int col) const {
    return sqlite3_column_int64(stmt_, col);
}
// The text is fetched before its length, since fetching may convert the value and the byte count
// must be that of the UTF-8 form. A NULL column gives a null QString.
QString Statement::columnText(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt_, col));
}
// Ask this before columnInt or columnText: once a read has converted the value, SQLite no longer
// defines the reported type.
bool Statement::columnIsNull(int col) const {
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

Status exec(sqlite3* db, const QString& sql, const std::vector<Value>& params) {
    if (params.empty()) {
        // May hold several statements (DDL scripts built from TableDefs).
        char* err = nullptr;
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
        // The message is freed unread because sqliteError takes the same text from the connection.
        if (err)
            sqlite3_free(err);
        if (rc != SQLITE_OK)
            return sqliteError(db, rc, sql);
        return {};
    }
    auto st = Statement::prepare(db, sql);
    if (!st)
        return st.error();
    if (Status s = st->bindAll(params); !s)
        return s;
    return st->run();
}

// A failure while stepping discards the rows gathered so far, so the caller gets either the full
// set or an error.
Result<std::vector<Row>> queryRows(sqlite3* db, const QString& sql, const std::vector<Value>& params) {
    auto st = Statement::prepare(db, sql);
    if (!st)
        return st.error();
    if (Status s = st->bindAll(params); !s)
        return s.error();
    std::vector<Row> rows;
    const int n = st->columnCount();
    for (;;) {
        auto r = st->step();
        if (!r)
            return r.error();
        if (!r.value())
            break;
        Row row;
        row.reserve(size_t(n));
        for (int c = 0; c < n; ++c)
            row.push_back(st->column(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

Result<Value> queryValue(sqlite3* db, const QString& sql, const std::vector<Value>& params) {
    auto st = Statement::prepare(db, sql);
    if (!st)
        return st.error();
    if (Status s = st->bindAll(params); !s)
        return s.error();
    // Steps once only; later rows are never computed, and finalizing st on return ends the query.
    auto r = st->step();
    if (!r)
        return r.error();
    if (!r.value() || st->columnCount() == 0)
        return Value();
    return st->column(0);
}

} // namespace engine
