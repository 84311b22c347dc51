// A temporary ODBC configuration for the tests of a process (the driver manager reads the location
// of its files once), the SQLite ODBC driver found by its library, and fixture databases built
// from the SQL files in fixtures/odbc.
#pragma once

#include "platform/Odbc.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vtest {

class OdbcConfig {
public:
    // Points ODBCSYSINI, ODBCINSTINI, ODBCINI and HOME at a temporary folder; the previous
    // values return with restore().
    void install() {
        for (const char* name : {"ODBCSYSINI", "ODBCINSTINI", "ODBCINI", "HOME"})
            saved_.emplace_back(name, qEnvironmentVariableIsSet(name)
                                          ? std::optional<QByteArray>(qgetenv(name))
                                          : std::nullopt);
        dir_ = std::make_unique<QTemporaryDir>();
        QDir(dir_->path()).mkpath("sys");
        QDir(dir_->path()).mkpath("home");
        qputenv("ODBCSYSINI", QFile::encodeName(dir_->filePath("sys")));
        qputenv("ODBCINSTINI", "odbcinst.ini");
        qputenv("ODBCINI", QFile::encodeName(dir_->filePath("home/.odbc.ini")));
        qputenv("HOME", QFile::encodeName(dir_->filePath("home")));
        sqliteDriver_ =
            platform::Odbc::findDriver(QString(platform::Odbc::kSqliteLibrary)).value_or(QString());
    }
    void restore() {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
        saved_.clear();
        dir_.reset();
    }
    // The SQLite ODBC driver as a library path; empty when it is not installed.
    const QString& sqliteDriver() const { return sqliteDriver_; }

    // Creates the SQLite file `path` from fixtures/odbc/<sqlFile>. Empty when fine, else the error.
    static QString makeDatabase(const QString& path, const QString& sqlFile) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(QStringLiteral(VARENO_FIXTURES_DIR "/odbc/") + sqlFile);
        if (!f.open(QIODevice::ReadOnly))
            return "fixture missing: " + sqlFile;
        const QByteArray sql = f.readAll();
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
            sqlite3_close(db);
            return "cannot create " + path;
        }
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
        const QString message = error ? QString::fromUtf8(error) : QString();
        sqlite3_free(error);
        sqlite3_close(db);
        return rc == SQLITE_OK ? QString() : message;
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString sqliteDriver_;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

} // namespace vtest
