// Connections and read-only queries of the ODBC layer.
#include "platform/Odbc.h"
#include "platform/OdbcInternal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace platform {

using namespace odbc_detail;

namespace {

// A statement handle freed on every way out.
class StatementHandle {
public:
    explicit StatementHandle(SQLHDBC dbc) {
        // A failed allocation leaves the null handle, so the destructor frees nothing and callers
        // test get() against SQL_NULL_HSTMT before using it.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt_)))
            stmt_ = SQL_NULL_HSTMT;
    }
    ~StatementHandle() {
        if (stmt_ != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    }
    // Two copies would free the same handle twice, so copying is ruled out.
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    SQLHSTMT get() const { return stmt_; }

private:
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
};

// The diagnostic records belong to the statement handle, so they are read here while it still
// exists; the caller's StatementHandle frees it only after the return value is built.
OdbcError statementError(const QString& message, SQLHSTMT stmt) {
    return OdbcError{message, diagnostics(SQL_HANDLE_STMT, stmt)};
}

// Reads a character or binary column in pieces. nullopt: NULL. `failed` is set on an error.
std::optional<QByteArray> readLong(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, bool& failed) {
    QByteArray data;
    char buffer[4096];
    // For character data SQLGetData ends every piece with a zero byte, which takes one of the 4096
    // bytes; binary pieces have no terminator.
    const int terminator = cType == SQL_C_CHAR ? 1 : 0;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, column, cType, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc)) {
            failed = true;
            return std::nullopt;
        }
        // NULL answers nullopt without setting `failed`, whereas an empty value answers an empty
        // QByteArray, so the two stay distinct.
        if (indicator == SQL_NULL_DATA)
            return std::nullopt;
        const qsizetype room = qsizetype(sizeof buffer) - terminator;
        // The indicator gives the length still to come before this call, not the bytes delivered,
        // so a larger or unknown length means a full buffer. A text of 5000 characters reports
        // 5000 first and yields 4095, then reports 905 and yields 905.
        const qsizetype got = (indicator == SQL_NO_TOTAL || indicator > room) ? room : qsizetype(indicator);
        data.append(buffer, got);
        // Plain success marks the last piece. SQL_SUCCESS_WITH_INFO means the value was cut to the
        // buffer, and the next call continues where this one stopped.
        if (rc == SQL_SUCCESS)
            break;
    }
    return data;
}

template <class T>
bool readFixed(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, T& out, bool& isNull) {
    SQLLEN indicator = 0;
    // The driver writes straight into `out`, so T must be the C type that cType names. For a NULL
    // it reports the fact through the indicator, and the content of `out` must not be used.
    const SQLRETURN rc = SQLGetData(stmt, column, cType, &out, sizeof out, &indicator);
    if (!SQL_SUCCEEDED(rc))
        return false;
    isNull = indicator == SQL_NULL_DATA;
    return true;
}

// One value of the current row, converted by the column's SQL type. `failed` is set on an error.
QVariant readValue(SQLHSTMT stmt, SQLUSMALLINT column, const OdbcColumn& info, bool& failed) {
    bool isNull = false;
    // A break out of this switch means that readFixed failed; it leads to the shared error exit
    // below. The cases that use readLong return directly, since readLong sets `failed` itself.
    switch (info.sqlType) {
    case SQL_BIT: {
        unsigned char v = 0;
        if (!readFixed(stmt, column, SQL_C_BIT, v, isNull))
            break;
        return isNull ? QVariant() : QVariant(v != 0);
    }
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: {
        // Integer columns of every width are fetched as 64 bits, so one conversion by the driver
        // covers them and callers see a single type.
        SQLBIGINT v = 0;
        if (!readFixed(stmt, column, SQL_C_SBIGINT, v, isNull))
            break;
        return isNull ? QVariant() : QVariant(qlonglong(v));
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        double v = 0;
        if (!readFixed(stmt, column, SQL_C_DOUBLE, v, isNull))
            break;
        return isNull ? QVariant() : QVariant(v);
    }
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
        // As text, so that no driver-specific numeric structure is needed.
        const auto text = readLong(stmt, column, SQL_C_CHAR, failed);
        // An error and a NULL both answer an invalid QVariant here; the caller tells them apart by
        // `failed`.
        if (failed || !text)
            return {};
        const QString s = QString::fromLatin1(*text).trimmed();
        bool ok = false;
        // With no decimal digits "42" becomes the integer 42. A number too long for 64 bits fails
        // that conversion and falls through to double, as does "12.50" with two decimals, which
        // becomes 12.5. Text that is no number at all is kept as a string.
        if (info.decimals == 0) {
            const qlonglong v = s.toLongLong(&ok);
            if (ok)
                return v;
        }
        const double d = s.toDouble(&ok);
        return ok ? QVariant(d) : QVariant(s);
    }
    case SQL_TYPE_DATE:
    case SQL_DATE: {
        SQL_DATE_STRUCT v{};
        if (!readFixed(stmt, column, SQL_C_TYPE_DATE, v, isNull))
            break;
        return isNull ? QVariant() : QVariant(QDate(v.year, v.month, v.day));
    }
    case SQL_TYPE_TIME:
    case SQL_TIME: {
        SQL_TIME_STRUCT v{};
        if (!readFixed(stmt, column, SQL_C_TYPE_TIME, v, isNull))
            break;
        return isNull ? QVariant() : QVariant(QTime(v.hour, v.minute, v.second));
    }
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT v{};
        if (!readFixed(stmt, column, SQL_C_TYPE_TIMESTAMP, v, isNull))
            break;
        if (isNull)
            return {};
        return QDateTime(QDate(v.year, v.month, v.day), QTime(v.hour, v.minute, v.second));
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: {
        const auto bytes = readLong(stmt, column, SQL_C_BINARY, failed);
        return bytes ? QVariant(*bytes) : QVariant();
    }
    default: {
        // Character columns and types not listed above are requested as text; the driver does the
        // conversion and decodeText settles the encoding.
        const auto text = readLong(stmt, column, SQL_C_CHAR, failed);
        return text ? QVariant(decodeText(*text)) : QVariant();
    }
    }
    failed = true;
    return {};
}

} // namespace

OdbcConnection::OdbcConnection() = default;
// The special members are defined here because the header only declares Handles, and unique_ptr
// needs the complete type to destroy it.
OdbcConnection::~OdbcConnection() = default;
OdbcConnection::OdbcConnection(OdbcConnection&&) noexcept = default;
OdbcConnection& OdbcConnection::operator=(OdbcConnection&&) noexcept = default;

bool OdbcConnection::isOpen() const {
    // A default-constructed, moved-from or closed connection has no handles at all; one whose
    // connect attempt failed has handles but not the `connected` mark.
    return h_ && h_->connected;
}

void OdbcConnection::close() {
    // Drops the handles, after which isOpen() answers false; a second call finds nothing left to
    // drop.
    h_.reset();
}

OdbcResult<OdbcRows> OdbcConnection::query(const QString& sql) const {
    if (!isOpen())
        return OdbcError{QStringLiteral("Die ODBC-Verbindung ist nicht geöffnet."), {}};
    StatementHandle stmt(h_->dbc);
    // Without a statement there is no statement handle to ask, so the reason is read from the
    // connection handle.
    if (stmt.get() == SQL_NULL_HSTMT)
        return OdbcError{QStringLiteral("Die ODBC-Abfrage konnte nicht vorbereitet werden."),
                         diagnostics(SQL_HANDLE_DBC, h_->dbc)};
    // SQLExecDirect takes a non-const pointer, so the UTF-8 text needs a named, writable buffer
    // that lives through the call.
    QByteArray text = sql.toUtf8();
    const SQLRETURN rc = SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    // SQL_NO_DATA is no failure: ODBC 3 answers it for an UPDATE or DELETE that touched no row.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        return statementError(QStringLiteral("Die ODBC-Abfrage ist fehlgeschlagen:\n%1").arg(sql),
                              stmt.get());

    OdbcRows result;
    SQLSMALLINT columnCount = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt.get(), &columnCount)))
        return statementError(QStringLiteral("Die ODBC-Abfrage liefert keine Spalten:\n%1").arg(sql),
                              stmt.get());
    // ODBC counts columns from 1 and the vector from 0, hence the `i - 1` when the row loop looks
    // up a column.
    for (SQLUSMALLINT i = 1; i <= columnCount; ++i) {
        SQLCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, type = 0, decimals = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeCol(stmt.get(), i, name, sizeof name, &nameLength, &type, &size,
                                          &decimals, &nullable)))
            return statementError(
                QStringLiteral("Die Spalten der ODBC-Abfrage sind nicht lesbar:\n%1").arg(sql), stmt.get());
        // A driver that cannot tell leaves SQL_NULLABLE_UNKNOWN, which counts as nullable;
        // SQL_NO_NULLS alone clears the flag.
        result.columns.push_back(OdbcColumn{decodeText(reinterpret_cast<const char*>(name)), type,
                                            qint64(size), decimals, nullable != SQL_NO_NULLS});
    }
    // A statement without a result set has no cursor, and fetching from it would be an error, so
    // the empty result is returned first.
    if (columnCount == 0)
        return result;

    for (;;) {
        const SQLRETURN fetched = SQLFetch(stmt.get());
        if (fetched == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(fetched))
            return statementError(
                QStringLiteral("Die Zeilen der ODBC-Abfrage sind nicht lesbar:\n%1").arg(sql), stmt.get());
        std::vector<QVariant> row;
        row.reserve(result.columns.size());
        // Columns are read from left to right because many drivers allow SQLGetData only in
        // ascending column order.
        for (SQLUSMALLINT i = 1; i <= columnCount; ++i) {
            bool failed = false;
            row.push_back(readValue(stmt.get(), i, result.columns[i - 1], failed));
            // One unreadable column gives up the whole query; the rows collected so far are
            // dropped rather than returned as a partial result.
            if (failed)
                return statementError(QStringLiteral("Die Spalte \"%1\" der ODBC-Abfrage ist nicht lesbar.")
                                          .arg(result.columns[i - 1].name),
                                      stmt.get());
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

OdbcResult<QStringList> OdbcConnection::tables() const {
    if (!isOpen())
        return OdbcError{QStringLiteral("Die ODBC-Verbindung ist nicht geöffnet."), {}};
    StatementHandle stmt(h_->dbc);
    SQLCHAR type[] = "TABLE";
    if (stmt.get() == SQL_NULL_HSTMT ||
        !SQL_SUCCEEDED(SQLTables(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, type, SQL_NTS)))
        return statementError(QStringLiteral("Die Tabellen der ODBC-Datenquelle sind nicht lesbar."),
                              stmt.get());
    QStringList names;
    while (SQL_SUCCEEDED(SQLFetch(stmt.get()))) {
        bool failed = false;
        // Column 3 of the result set that SQLTables defines is the table name.
        const auto name = readLong(stmt.get(), 3, SQL_C_CHAR, failed);
        if (failed)
            return statementError(QStringLiteral("Die Tabellen der ODBC-Datenquelle sind nicht lesbar."),
                                  stmt.get());
        if (name)
            names << decodeText(*name);
    }
    return names;
}

OdbcResult<QString> OdbcConnection::quoteIdentifier(const QString& name) const {
    const OdbcError refused{
        QStringLiteral("Der Name \"%1\" ist als Tabellen- oder Spaltenname unzulässig.").arg(name), {}};
    if (!isOpen())
        return OdbcError{QStringLiteral("Die ODBC-Verbindung ist nicht geöffnet."), {}};
    if (name.isEmpty())
        return refused;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return refused;
    SQLCHAR quote[8] = {};
    SQLSMALLINT length = 0;
    QString q;
    // A driver without identifier quotes answers a single blank, which trimming turns into the
    // same empty `q` as a failed call.
    if (SQL_SUCCEEDED(SQLGetInfo(h_->dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length)))
        q = decodeText(reinterpret_cast<const char*>(quote)).trimmed();
    if (q.isEmpty()) {
        // Unquoted, the name goes into the SQL text bare, so it must not hold anything that splits
        // it: "Kunden_2" passes, "Kunden 2" is refused. With quotes the second one is accepted as
        // well.
        for (const QChar c : name)
            if (!c.isLetterOrNumber() && c != u'_')
                return refused;
        return name;
    }
    // A quote character inside the name would end the identifier early; such a name is refused,
    // not escaped.
    if (name.contains(q))
        return refused;
    return q + name + q;
}

OdbcResult<OdbcConnection> Odbc::connectDataSource(const QString& dsn) {
    // The name goes into "DSN=%1;" below, so it is checked first: a ";" in it would start another
    // attribute.
    if (QString why = checkDataSourceName(dsn); !why.isEmpty())
        return OdbcError{why, {}};
    if (!dataSourceExists(dsn))
        return OdbcError{QStringLiteral("Die ODBC-Datenquelle \"%1\" ist nicht eingerichtet.").arg(dsn), {}};
    return connectString(QStringLiteral("DSN=%1;").arg(dsn),
                         QStringLiteral("ODBC-Datenquelle \"%1\"").arg(dsn));
}

OdbcResult<OdbcConnection> Odbc::connectFile(const QString& driver, const QString& databaseFile) {
    auto connection = fileConnectionString(driver, databaseFile);
    if (!connection)
        return connection.error();
    return connectString(*connection, QStringLiteral("Datenbank \"%1\"").arg(databaseFile));
}

OdbcResult<OdbcConnection> Odbc::connectFileForWriting(const QString& driver, const QString& databaseFile) {
    auto connection = fileConnectionString(driver, databaseFile);
    if (!connection)
        return connection.error();
    // The last argument leaves out the read-only request that connectString makes by default.
    return connectString(*connection, QStringLiteral("Datenbank \"%1\"").arg(databaseFile), true);
}

OdbcResult<OdbcConnection> Odbc::connectString(const QString& connectionString, const QString& what,
                                               bool writable) {
    OdbcConnection connection;
    // The handles belong to `connection` from the start, so each early return below destroys them
    // along with it.
    connection.h_ = std::make_unique<OdbcConnection::Handles>();
    auto& h = *connection.h_;
    const QString failed = QStringLiteral("Die Verbindung zur %1 konnte nicht hergestellt werden.").arg(what);
    // With no environment handle there is nothing to read diagnostics from, hence the fixed text.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.env)))
        return OdbcError{failed, QStringLiteral("Der ODBC-Treiber-Manager ist nicht verfügbar.")};
    // The ODBC version must be declared before a connection handle is allocated; the driver
    // manager refuses the allocation otherwise.
    SQLSetEnvAttr(h.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, h.env, &h.dbc)))
        return OdbcError{failed, diagnostics(SQL_HANDLE_ENV, h.env)};
    // The login timeout takes effect only when set before connecting. The answer is not checked,
    // so a driver that does not know the attribute still gets its connection attempt.
    SQLSetConnectAttr(h.dbc, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(SQLLEN(kConnectTimeoutSeconds)), 0);
    // Connections that only read say so; drivers that know the mode may use it.
    if (!writable)
        SQLSetConnectAttr(h.dbc, SQL_ATTR_ACCESS_MODE,
                          reinterpret_cast<SQLPOINTER>(SQLLEN(SQL_MODE_READ_ONLY)), 0);

    QByteArray in = connectionString.toUtf8();
    SQLCHAR out[2048] = {};
    SQLSMALLINT outLength = 0;
    // SQL_DRIVER_NOPROMPT makes an incomplete connection string fail instead of opening a dialog.
    // `out` receives the completed string, which is not used further.
    const SQLRETURN rc = SQLDriverConnect(h.dbc, nullptr, reinterpret_cast<SQLCHAR*>(in.data()), SQL_NTS, out,
                                          sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc))
        return OdbcError{failed, diagnostics(SQL_HANDLE_DBC, h.dbc)};
    // Set last, since isOpen() and with it every query relies on this mark.
    h.connected = true;
    return connection;
}

} // namespace platform
