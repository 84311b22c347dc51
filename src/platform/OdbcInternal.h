// Helpers shared by the ODBC sources: the C headers, text conversion and diagnostics.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif
#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include "platform/Odbc.h"

#include <QByteArray>
#include <QString>

namespace platform {

// The handles of an open connection.
struct OdbcConnection::Handles {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    bool transaction = false;

    ~Handles() {
        if (connected && transaction)
            SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
        if (connected)
            SQLDisconnect(dbc);
        if (dbc != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

} // namespace platform

namespace platform::odbc_detail {

// Text from the driver: UTF-8 when the bytes are valid UTF-8, else Windows-1252 (older drivers
// hand out the file's code page).
QString decodeText(const QByteArray& bytes);
QString decodeText(const char* text);

// The diagnostic records of a handle: "SQLSTATE [native] message" per record, one per line.
QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);
// The error records of the installer functions (SQLConfigDataSource and the profile functions).
QString installerDiagnostics();

// True when the text holds a character that would end an attribute of a connection string or of
// a data source entry (";", "{", "}") or a control character.
bool unsafeAttributeValue(const QString& value);

// Sets the configuration mode for the lifetime of the object, then back to both (the default).
class ConfigModeScope {
public:
    explicit ConfigModeScope(UWORD mode) { SQLSetConfigMode(mode); }
    ~ConfigModeScope() { SQLSetConfigMode(ODBC_BOTH_DSN); }
    ConfigModeScope(const ConfigModeScope&) = delete;
    ConfigModeScope& operator=(const ConfigModeScope&) = delete;
};

} // namespace platform::odbc_detail
