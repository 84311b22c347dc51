// Prepared statements with bound values and transactions on an ODBC connection.
#include "platform/Odbc.h"
#include "platform/OdbcInternal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <variant>

namespace platform {

using namespace odbc_detail;

// Owns the statement handle and frees it on destruction. It keeps the SQL text as well, because
// execute() quotes it in its error messages long after prepare() has returned.
struct OdbcStatement::Handle {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    QString sql;
    ~Handle() {
        if (stmt != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
};

// These are defaulted here, below Handle, because destroying h_ needs the complete type. A move
// passes h_ on, and execute() answers an empty h_ with an error.
OdbcStatement::OdbcStatement() = default;
OdbcStatement::~OdbcStatement() = default;
OdbcStatement::OdbcStatement(OdbcStatement&&) noexcept = default;
OdbcStatement& OdbcStatement::operator=(OdbcStatement&&) noexcept = default;

namespace {

// One bound value with the buffer the driver reads when the statement runs.
struct Bound {
    // The driver is given the address of the alternative in use, so data must not be reassigned
    // between binding and SQLExecute.
    std::variant<std::monostate, QByteArray, SQLBIGINT, double, unsigned char, SQL_DATE_STRUCT,
                 SQL_TIMESTAMP_STRUCT>
        data;
    SQLLEN indicator = 0;
};

OdbcError notOpen() {
    return OdbcError{QStringLiteral("Die ODBC-Verbindung ist nicht geöffnet."), {}};
}

} // namespace

// Binds values[0] to the first parameter marker, values[1] to the second and so on, then runs the
// statement once. A value that fails to bind ends the call before anything is executed. The
// prepared statement stays usable for a further call with other values.
OdbcStatus OdbcStatement::execute(const std::vector<QVariant>& values) {
    if (!h_ || h_->stmt == SQL_NULL_HSTMT)
        return OdbcError{QStringLiteral("Die ODBC-Anweisung ist nicht vorbereitet."), {}};
    SQLHSTMT stmt = h_->stmt;
    // Bindings outlive a call, but the buffers they point to were locals of that call. Dropping
    // them first keeps the driver from reading freed memory, also when fewer values come this
    // time.
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    // Sized once and never grown: the driver holds pointers into these elements until SQLExecute,
    // and a reallocation would leave them dangling.
    std::vector<Bound> bound(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        Bound& b = bound[i];
        SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR;
        SQLULEN size = 1;
        SQLSMALLINT digits = 0;
        SQLPOINTER buffer = nullptr;
        SQLLEN length = 0;
        if (!v.isValid() || v.isNull()) {
            b.data = QByteArray();
            // The indicator alone marks the value as NULL. The type stays at the VARCHAR default,
            // since an empty variant says nothing about the column.
            b.indicator = SQL_NULL_DATA;
            buffer = std::get<QByteArray>(b.data).data();
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                b.data = static_cast<unsigned char>(v.toBool() ? 1 : 0);
                cType = SQL_C_BIT;
                sqlType = SQL_BIT;
                buffer = &std::get<unsigned char>(b.data);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                b.data = SQLBIGINT(v.toLongLong());
                cType = SQL_C_SBIGINT;
                // The buffer is a 64-bit integer while the parameter is declared as INTEGER with
                // ten digits, so the driver does the conversion.
                sqlType = SQL_INTEGER;
                size = 10;
                buffer = &std::get<SQLBIGINT>(b.data);
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                b.data = v.toDouble();
                cType = SQL_C_DOUBLE;
                sqlType = SQL_DOUBLE;
                size = 15;
                buffer = &std::get<double>(b.data);
                break;
            case QMetaType::QDate: {
                const QDate d = v.toDate();
                b.data =
                    SQL_DATE_STRUCT{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
                cType = SQL_C_TYPE_DATE;
                sqlType = SQL_TYPE_DATE;
                // Ten characters, the length of a date written as yyyy-mm-dd.
                size = 10;
                buffer = &std::get<SQL_DATE_STRUCT>(b.data);
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime t = v.toDateTime();
                // The fraction is set to 0, so milliseconds are dropped: 12:30:15.750 is sent as
                // 12:30:15. Date and time are taken as the QDateTime shows them, without
                // conversion to another time zone.
                b.data = SQL_TIMESTAMP_STRUCT{SQLSMALLINT(t.date().year()),
                                              SQLUSMALLINT(t.date().month()),
                                              SQLUSMALLINT(t.date().day()),
                                              SQLUSMALLINT(t.time().hour()),
                                              SQLUSMALLINT(t.time().minute()),
                                              SQLUSMALLINT(t.time().second()),
                                              0};
                cType = SQL_C_TYPE_TIMESTAMP;
                sqlType = SQL_TYPE_TIMESTAMP;
                // Nineteen characters, the length of yyyy-mm-dd hh:mm:ss without a fraction.
                size = 19;
                buffer = &std::get<SQL_TIMESTAMP_STRUCT>(b.data);
                break;
            }
            default: {
                // Other types go as their string form in UTF-8, and the lengths below count bytes,
                // not characters: "Käse" has 4 characters but is bound with 5.
                b.data = v.toString().toUtf8();
                QByteArray& text = std::get<QByteArray>(b.data);
                b.indicator = SQLLEN(text.size());
                length = SQLLEN(text.size());
                // An empty text still declares a column size of 1, while the indicator stays 0, so
                // it arrives as an empty string and not as NULL.
                size = SQLULEN(text.size() > 0 ? text.size() : 1);
                buffer = text.data();
                break;
            }
            }
        }
        // Parameter numbers start at 1, hence i + 1. The call stores the addresses of buffer and
        // indicator; the values themselves are read by SQLExecute.
        const SQLRETURN rc = SQLBindParameter(stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType,
                                              size, digits, buffer, length, &b.indicator);
        if (!SQL_SUCCEEDED(rc))
            return OdbcError{QStringLiteral("Der Wert %1 der ODBC-Anweisung ist nicht zu binden:\n%2")
                                 .arg(i + 1)
                                 .arg(h_->sql),
                             diagnostics(SQL_HANDLE_STMT, stmt)};
    }
    const SQLRETURN rc = SQLExecute(stmt);
    // SQL_NO_DATA is what an UPDATE or DELETE that matches no row may return. SQL_SUCCEEDED does
    // not cover it, so it is let through here as a success.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        // The diagnostics are collected before SQLFreeStmt, because the next call on the handle
        // replaces them.
        OdbcError e{QStringLiteral("Die ODBC-Anweisung ist fehlgeschlagen:\n%1").arg(h_->sql),
                    diagnostics(SQL_HANDLE_STMT, stmt)};
        SQLFreeStmt(stmt, SQL_CLOSE);
        return e;
    }
    // Closes a cursor the statement may have opened and discards its rows; with a cursor still
    // open the next SQLExecute would fail. The statement stays prepared.
    SQLFreeStmt(stmt, SQL_CLOSE);
    return {};
}

OdbcResult<OdbcStatement> OdbcConnection::prepare(const QString& sql) const {
    if (!isOpen())
        return notOpen();
    OdbcStatement statement;
    statement.h_ = std::make_unique<OdbcStatement::Handle>();
    statement.h_->sql = sql;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, h_->dbc, &statement.h_->stmt))) {
        // Leaves nothing for the destructor to free. The diagnostics come from the connection, as
        // there is no statement handle to ask.
        statement.h_->stmt = SQL_NULL_HSTMT;
        return OdbcError{QStringLiteral("Die ODBC-Anweisung konnte nicht vorbereitet werden."),
                         diagnostics(SQL_HANDLE_DBC, h_->dbc)};
    }
    // SQLPrepare takes a non-const pointer, so it gets a local copy. SQL_NTS relies on the zero
    // byte QByteArray keeps behind its data. If preparing fails, the local statement frees its
    // handle on return, after the diagnostics have been read.
    QByteArray text = sql.toUtf8();
    if (!SQL_SUCCEEDED(SQLPrepare(statement.h_->stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS)))
        return OdbcError{QStringLiteral("Die ODBC-Anweisung konnte nicht vorbereitet werden:\n%1").arg(sql),
                         diagnostics(SQL_HANDLE_STMT, statement.h_->stmt)};
    return statement;
}

// ODBC has no call to begin a transaction: with autocommit off, the next statement starts one.
// Transactions do not nest, so a second begin() is refused until commit() or rollback() has run.
OdbcStatus OdbcConnection::begin() {
    if (!isOpen())
        return notOpen();
    if (h_->transaction)
        return OdbcError{QStringLiteral("Auf der ODBC-Verbindung läuft schon eine Transaktion."), {}};
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(h_->dbc, SQL_ATTR_AUTOCOMMIT,
                                         reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_OFF)), 0)))
        return OdbcError{QStringLiteral("Der ODBC-Treiber kennt keine Transaktionen."),
                         diagnostics(SQL_HANDLE_DBC, h_->dbc)};
    // Set after the driver has accepted the mode. From here on, destroying the connection's
    // handles rolls back what was not committed.
    h_->transaction = true;
    return {};
}

namespace {

// Shared end of commit() and rollback(); the handle type is deduced, so the nested struct need not
// be named here. On success and on failure alike the transaction flag is cleared and autocommit is
// requested again, so begin() can be called afterwards.
template <class Handles> OdbcStatus endTransaction(Handles& h, SQLSMALLINT how) {
    if (!h.transaction)
        return OdbcError{QStringLiteral("Auf der ODBC-Verbindung läuft keine Transaktion."), {}};
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, h.dbc, how);
    if (!SQL_SUCCEEDED(rc)) {
        // Built first, since the calls below would replace the diagnostics of the failed one.
        OdbcError e{how == SQL_COMMIT
                        ? QStringLiteral("Die ODBC-Transaktion konnte nicht abgeschlossen werden.")
                        : QStringLiteral("Die ODBC-Transaktion konnte nicht zurückgesetzt werden."),
                    diagnostics(SQL_HANDLE_DBC, h.dbc)};
        // A failed commit is rolled back, so nothing of it stays half-written.
        if (how == SQL_COMMIT)
            SQLEndTran(SQL_HANDLE_DBC, h.dbc, SQL_ROLLBACK);
        h.transaction = false;
        // Turning autocommit on commits whatever is still open, so after a failed commit the
        // rollback has to come before this.
        SQLSetConnectAttr(h.dbc, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)), 0);
        return e;
    }
    h.transaction = false;
    // Without this, later statements outside a transaction would wait for a commit that nobody
    // issues.
    SQLSetConnectAttr(h.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)),
                      0);
    return {};
}

} // namespace

OdbcStatus OdbcConnection::commit() {
    if (!isOpen())
        return notOpen();
    return endTransaction(*h_, SQL_COMMIT);
}

OdbcStatus OdbcConnection::rollback() {
    if (!isOpen())
        return notOpen();
    return endTransaction(*h_, SQL_ROLLBACK);
}

bool OdbcConnection::inTransaction() const {
    // The order matters: h_ is not read when the connection is closed.
    return isOpen() && h_->transaction;
}

} // namespace platform
