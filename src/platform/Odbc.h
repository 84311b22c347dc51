// ODBC data sources and read-only queries over unixODBC (the ODBC driver manager on Windows).
//
// - Data sources are registered for the current user only, never system-wide. Registration goes
//   through the driver's own set-up routine (SQLConfigDataSource); drivers without one (the Unix
//   drivers of MDB Tools and SQLite) get their entry written into the user's data source file.
// - Connections are opened by data source name or by a connection string that this layer builds
//   itself from a checked driver and a checked database file; no account or password is stored or
//   sent. A value that could end its attribute or open another (";", "{", "}", control characters)
//   is refused, since the drivers split their attributes without honouring braces.
// - A query reads all its rows into an OdbcRows value (column layout plus rows of QVariant), which
//   the cursor engine can wrap as a read-only cursor.
// - Every failure answers a German message that carries the driver's diagnostic text.
//
// The location of the configuration files follows unixODBC's rules (ODBCSYSINI, ODBCINSTINI,
// ODBCINI, HOME); tests point these at a temporary folder.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// A failure of the ODBC layer: German text for the user; the driver's diagnostics (SQLSTATE,
// native error and message of each record) for logs and the error box's detail.
struct OdbcError {
    QString message;
    QString diagnostics;
};

// A value or an OdbcError.
template <class T> class [[nodiscard]] OdbcResult {
public:
    OdbcResult(T value) : value_(std::move(value)) {} // NOLINT: implicit on purpose
    OdbcResult(OdbcError e) : error_(std::move(e)) {} // NOLINT

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T& operator*() const& { return *value_; }
    T& operator*() & { return *value_; }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    const OdbcError& error() const { return *error_; }

private:
    std::optional<T> value_;
    std::optional<OdbcError> error_;
};

// Success or an OdbcError.
class [[nodiscard]] OdbcStatus {
public:
    OdbcStatus() = default;
    OdbcStatus(OdbcError e) : error_(std::move(e)) {} // NOLINT: implicit on purpose
    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const OdbcError& error() const { return *error_; }

private:
    std::optional<OdbcError> error_;
};

// One column of a result as the driver describes it.
struct OdbcColumn {
    QString name;
    int sqlType = 0;  // SQL_CHAR, SQL_INTEGER, … (sqlext.h)
    qint64 size = 0;  // column size (characters for text, precision for numbers)
    int decimals = 0; // decimal digits
    bool nullable = true;
};

// The rows of a query, read whole. Values: QString for text, qlonglong for integers, double for
// other numbers, bool for bit columns, QDate / QDateTime / QTime, QByteArray for binary data; a
// NULL is an invalid QVariant.
struct OdbcRows {
    std::vector<OdbcColumn> columns;
    std::vector<std::vector<QVariant>> rows;

    QStringList columnNames() const;
    // Index of a column by name, ignoring case; -1 when there is none.
    int columnIndex(const QString& name) const;
};

class OdbcConnection;

// A statement prepared once on a connection and run again with new values bound to its "?"
// markers. Values: QString (sent as UTF-8 text), integers, double, bool, QDate, QDateTime; an
// invalid QVariant is NULL. Move-only; it must not outlive its connection.
class OdbcStatement {
public:
    OdbcStatement();
    ~OdbcStatement();
    OdbcStatement(OdbcStatement&&) noexcept;
    OdbcStatement& operator=(OdbcStatement&&) noexcept;
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    // Binds one value per marker, in order, and runs the statement.
    OdbcStatus execute(const std::vector<QVariant>& values);

private:
    friend class OdbcConnection;
    struct Handle;
    std::unique_ptr<Handle> h_;
};

// An open connection. Move-only; the destructor disconnects (rolling back an open transaction).
class OdbcConnection {
public:
    OdbcConnection();
    ~OdbcConnection();
    OdbcConnection(OdbcConnection&&) noexcept;
    OdbcConnection& operator=(OdbcConnection&&) noexcept;
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    bool isOpen() const;
    void close();

    // Runs one statement and reads every row of its result. The SQL text comes from the program's
    // own definitions, never from input.
    OdbcResult<OdbcRows> query(const QString& sql) const;

    // Names of the tables of the data source (SQLTables, type TABLE), in the driver's order.
    OdbcResult<QStringList> tables() const;

    // A table or column name for a statement of this connection, in the driver's identifier quotes
    // (SQLGetInfo). Refused: an empty name, control characters, the quote character itself, and,
    // for a driver without quotes, anything but letters, digits and underscores.
    OdbcResult<QString> quoteIdentifier(const QString& name) const;

    // A statement with "?" markers for values; the SQL text comes from the program's own
    // definitions (names through quoteIdentifier), values are always bound.
    OdbcResult<OdbcStatement> prepare(const QString& sql) const;

    // A transaction: statements after begin() count only once commit() succeeds; rollback()
    // discards them. Either ends the transaction.
    OdbcStatus begin();
    OdbcStatus commit();
    OdbcStatus rollback();
    bool inTransaction() const;

private:
    friend class Odbc;
    struct Handles;
    std::unique_ptr<Handles> h_;
};

class Odbc {
public:
    // The driver the original registered its Access data sources with.
    static constexpr QLatin1String kAccessDriverName{"Microsoft Access Driver (*.mdb)"};
    // Library files of the drivers used here: MDB Tools for Access files, SQLite as stand-in.
    static constexpr QLatin1String kMdbToolsLibrary{"libmdbodbc.so"};
    static constexpr QLatin1String kSqliteLibrary{"libsqlite3odbc.so"};
    // Seconds a connection attempt may take.
    static constexpr int kConnectTimeoutSeconds = 15;

    // Names of the installed drivers (odbcinst.ini, or the registry on Windows).
    static QStringList installedDrivers();
    // The driver to use for a library: the name of an installed driver whose library file is
    // `library`; else the absolute path of that library in the usual driver folders (the driver
    // manager loads a driver by path as well); nullopt when neither exists.
    static std::optional<QString> findDriver(const QString& library);
    // The driver for the predecessor's Access files: an installed driver of that name (Windows),
    // else MDB Tools' driver; nullopt when none is installed.
    static std::optional<QString> accessDriver();

    // A data source name as ODBC allows it: 1 to 32 characters, none of []{}(),;?*=!@\ and no
    // control characters. Empty when valid, else the German reason.
    static QString checkDataSourceName(const QString& dsn);

    // Registers (or replaces) the user data source `dsn` for `databaseFile` with `driver` (a name
    // from installedDrivers() or an absolute path of a driver library). The file must exist.
    // Attributes written: the file as `DBQ` and `Database` (the names the Access drivers and the
    // Unix drivers read), plus `extraAttributes` (key, value) pairs with checked keys.
    static OdbcStatus
    registerUserDataSource(const QString& dsn, const QString& driver, const QString& databaseFile,
                           const std::vector<std::pair<QString, QString>>& extraAttributes = {});
    // Removes the user data source; removing one that is not there succeeds.
    static OdbcStatus removeUserDataSource(const QString& dsn);
    // Whether the user or the system configuration knows the data source.
    static bool dataSourceExists(const QString& dsn);
    static bool userDataSourceExists(const QString& dsn);
    // The value of an attribute of a user data source; empty when unset.
    static QString userDataSourceAttribute(const QString& dsn, const QString& key);

    // The connection string for a database file read by `driver`: "DRIVER={…};DBQ=…;Database=…;".
    // The file must be an absolute path of an existing file without ";", "{", "}".
    static OdbcResult<QString> fileConnectionString(const QString& driver, const QString& databaseFile);

    // Opens a connection to a registered data source, without prompting and without an account.
    static OdbcResult<OdbcConnection> connectDataSource(const QString& dsn);
    // Opens a connection to a database file through `driver` (see fileConnectionString).
    static OdbcResult<OdbcConnection> connectFile(const QString& driver, const QString& databaseFile);
    // The same for writing into the file (the other connections ask the driver for read-only use).
    static OdbcResult<OdbcConnection> connectFileForWriting(const QString& driver,
                                                            const QString& databaseFile);

private:
    static OdbcResult<OdbcConnection> connectString(const QString& connectionString, const QString& what,
                                                    bool writable = false);
};

} // namespace platform
