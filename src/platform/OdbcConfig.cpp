// Drivers and user data sources: the configuration side of the ODBC layer.
#include "platform/Odbc.h"
#include "platform/OdbcInternal.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace platform {

using namespace odbc_detail;

namespace odbc_detail {

// Tries strict UTF-8 first and rereads all bytes as Windows-1252 when any sequence is invalid. The
// bytes C3 BC give "ü" as UTF-8; a lone FC is invalid there and gives "ü" through 1252. Stateless
// makes a sequence cut off at the end count as an error instead of being held back for a next
// call.
QString decodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // The conversion runs when its result is assigned to `text`, so the error state can be asked
    // only afterwards.
    if (!utf8.hasError())
        return text;
    return codepage::fromWindows1252(bytes);
}

QString decodeText(const char* text) {
    // Reads up to the first zero byte, so the text must be terminated; the driver buffers passed
    // here start out zeroed.
    return decodeText(QByteArray(text));
}

QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    QStringList lines;
    // Diagnostic records are numbered from 1. The loop ends at the first number without a record,
    // and at 16 at the latest, so a driver that keeps answering cannot hold it up.
    for (SQLSMALLINT record = 1; record <= 16; ++record) {
        SQLCHAR state[8] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc =
            SQLGetDiagRec(handleType, handle, record, state, &native, message, sizeof message, &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        // One line per record, for instance "08001 [0] message" for SQLSTATE 08001 with native
        // error 0. Without any record the joined result is an empty string.
        lines << QStringLiteral("%1 [%2] %3")
                     .arg(decodeText(reinterpret_cast<const char*>(state)))
                     .arg(native)
                     .arg(decodeText(reinterpret_cast<const char*>(message)).trimmed());
    }
    return lines.join('\n');
}

QString installerDiagnostics() {
    QStringList lines;
    // The installer functions keep their own error list of up to eight records, apart from the
    // records of the ODBC handles. The next installer call replaces it, so callers must read it
    // directly after the failure.
    for (WORD record = 1; record <= 8; ++record) {
        DWORD code = 0;
        char message[SQL_MAX_MESSAGE_LENGTH] = {};
        WORD length = 0;
        const RETCODE rc = SQLInstallerError(record, &code, message, sizeof message, &length);
        if (rc == SQL_NO_DATA || !SQL_SUCCEEDED(rc))
            break;
        lines << QStringLiteral("[%1] %2").arg(code).arg(decodeText(message).trimmed());
    }
    return lines.join('\n');
}

// Applied to drivers, file paths and extra attribute values before they enter a connection string
// or an attribute list. The control characters include the zero byte, which would end an entry in
// attributeList().
bool unsafeAttributeValue(const QString& value) {
    for (const QChar c : value)
        if (c == ';' || c == '{' || c == '}' || c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace odbc_detail

namespace {

// The name of the profile file of data sources and of drivers, as the installer functions take them.
const char* const kOdbcIni = "ODBC.INI";
const char* const kOdbcInstIni = "ODBCINST.INI";

// Attribute names this layer writes: letters, digits and underscores.
bool validKey(const QString& key) {
    if (key.isEmpty() || key.size() > 64)
        return false;
    // isLetterOrNumber() also accepts letters such as "ä", so the limit of 127 is what keeps keys
    // to ASCII. "=" and blanks fail the first test.
    for (const QChar c : key)
        if (!(c.isLetterOrNumber() || c == '_') || c.unicode() > 127)
            return false;
    return true;
}

// Folders where driver libraries are installed on the systems we build for.
QStringList driverFolders() {
    // The order matters: findDriver() takes the first folder that holds the library, so the
    // dedicated driver folders come before the general ones.
    return {QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc"),
            QStringLiteral("/usr/lib/aarch64-linux-gnu/odbc"),
            QStringLiteral("/usr/lib/i386-linux-gnu/odbc"),
            QStringLiteral("/usr/lib64/odbc"),
            QStringLiteral("/usr/lib/odbc"),
            QStringLiteral("/usr/local/lib/odbc"),
            QStringLiteral("/usr/lib/x86_64-linux-gnu"),
            QStringLiteral("/usr/lib64"),
            QStringLiteral("/usr/lib"),
            QStringLiteral("/usr/local/lib")};
}

QString profileString(const QString& section, const QString& key, const char* file) {
    char buffer[4096] = {};
    const QByteArray s = section.toUtf8();
    const QByteArray k = key.toUtf8();
    // The default is empty, so a missing section, a missing key and an empty value all answer an
    // empty string.
    const int n = SQLGetPrivateProfileString(s.constData(), k.constData(), "", buffer, sizeof buffer, file);
    if (n <= 0)
        return {};
    // The reported length is capped at 4095, because for a longer value it may exceed what was
    // actually copied into the buffer.
    return decodeText(QByteArray(buffer, qMin<int>(n, sizeof buffer - 1)));
}

// The section names of the data source files of the current configuration mode. Read without a
// key, which the driver manager answers from the file itself rather than from its value cache.
QStringList dataSourceSections() {
    // The result depends on the configuration mode, so callers set a ConfigModeScope first. Two
    // bytes of the buffer are held back from the call and stay zero, which keeps the list
    // terminated even when it fills the rest.
    QByteArray buffer(64 * 1024, '\0');
    const int n =
        SQLGetPrivateProfileString(nullptr, nullptr, "", buffer.data(), buffer.size() - 2, kOdbcIni);
    QStringList names;
    if (n <= 0)
        return names;
    const char* p = buffer.constData();
    const char* end = p + qMin<qsizetype>(n + 1, buffer.size());
    // An empty name marks the end of the list. For "A\0Bc\0\0" the pointer moves on by 2, then by
    // 3, and stops at the last zero byte; `end` bounds the walk as well.
    while (p < end && *p) {
        const QByteArray one(p);
        names << decodeText(one);
        p += one.size() + 1;
    }
    return names;
}

// A driver as the configuration or the driver manager knows it: an installed name, or the
// absolute path of an existing library.
QString checkDriver(const QString& driver) {
    // Answers an empty string for a usable driver, else the reason in German, as the other check
    // functions do.
    if (driver.isEmpty())
        return QStringLiteral("Es ist kein ODBC-Treiber angegeben.");
    if (unsafeAttributeValue(driver))
        return QStringLiteral("Der ODBC-Treiber \"%1\" enthält unzulässige Zeichen.").arg(driver);
    // A path is judged by the file alone and needs no entry among the installed drivers. This is
    // the form findDriver() answers when it finds only the library.
    if (QDir::isAbsolutePath(driver)) {
        if (!QFileInfo(driver).isFile())
            return QStringLiteral("Der ODBC-Treiber \"%1\" wurde nicht gefunden.").arg(driver);
        return {};
    }
    // Driver names compare without regard to case, so the configured spelling need not be matched
    // exactly.
    if (!Odbc::installedDrivers().contains(driver, Qt::CaseInsensitive))
        return QStringLiteral("Der ODBC-Treiber \"%1\" ist nicht installiert.").arg(driver);
    return {};
}

// The database file of a data source or connection string: absolute, existing, no characters
// that would break the attribute list. Empty when fine, else the German reason.
QString checkDatabaseFile(const QString& file) {
    if (file.isEmpty())
        return QStringLiteral("Es ist keine Datenbankdatei angegeben.");
    // A relative path would depend on the working directory of whichever program opens the data
    // source later.
    if (!QDir::isAbsolutePath(file))
        return QStringLiteral("Die Datenbankdatei \"%1\" ist nicht mit vollem Pfad angegeben.").arg(file);
    if (unsafeAttributeValue(file))
        return QStringLiteral("Der Pfad der Datenbankdatei \"%1\" enthält unzulässige Zeichen.").arg(file);
    if (!QFileInfo(file).isFile())
        return QStringLiteral("Die Datenbankdatei \"%1\" wurde nicht gefunden.")
            .arg(QDir::toNativeSeparators(file));
    return {};
}

// "KEY=value\0KEY=value\0\0" as SQLConfigDataSource takes its attributes.
QByteArray attributeList(const std::vector<std::pair<QString, QString>>& attributes) {
    // The entries are told apart only by zero bytes, and the extra one at the end closes the list:
    // DSN "Lager" alone gives "DSN=Lager\0\0". Names and values must not contain a zero byte,
    // which the callers' checks ensure.
    QByteArray list;
    for (const auto& [key, value] : attributes) {
        list += (key + '=' + value).toUtf8();
        list += '\0';
    }
    list += '\0';
    return list;
}

#ifndef _WIN32
// Writes the entry of a user data source directly into the user's data source file. Used for
// drivers that bring no set-up routine (the Unix drivers).
OdbcStatus writeUserEntry(const QString& dsn, const QString& driver,
                          const std::vector<std::pair<QString, QString>>& attributes) {
    // Directs the installer calls of this function to the user's data source file instead of the
    // system-wide one.
    ConfigModeScope mode(ODBC_USER_DSN);
    const QByteArray name = dsn.toUtf8();
    // Creates the section with its driver entry; the loop below then adds the attributes to that
    // section.
    if (!SQLWriteDSNToIni(name.constData(), driver.toUtf8().constData()))
        return OdbcError{
            QStringLiteral("Die ODBC-Datenquelle \"%1\" konnte nicht eingerichtet werden.").arg(dsn),
            installerDiagnostics()};
    for (const auto& [key, value] : attributes) {
        // The data source name is the section name itself and is not repeated as an attribute. It
        // is in the list because SQLConfigDataSource needs it there.
        if (key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0)
            continue;
        if (!SQLWritePrivateProfileString(name.constData(), key.toUtf8().constData(),
                                          value.toUtf8().constData(), kOdbcIni)) {
            // Read before the removal below, since that is an installer call too and would replace
            // the error records.
            const QString diag = installerDiagnostics();
            SQLRemoveDSNFromIni(name.constData()); // no half-written entry stays behind
            return OdbcError{
                QStringLiteral("Die ODBC-Datenquelle \"%1\" konnte nicht eingerichtet werden.").arg(dsn),
                diag};
        }
    }
    return {};
}
#endif

} // namespace

QStringList OdbcRows::columnNames() const {
    QStringList names;
    for (const auto& c : columns)
        names << c.name;
    return names;
}

int OdbcRows::columnIndex(const QString& name) const {
    // With duplicate column names the first one wins; later ones can be reached by index only.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

QStringList Odbc::installedDrivers() {
    // The list is "name\0name\0\0".
    QByteArray buffer(64 * 1024, '\0');
    WORD used = 0;
    // A failed call answers an empty list, so checkDriver() then treats every driver name as not
    // installed.
    if (!SQLGetInstalledDrivers(buffer.data(), static_cast<WORD>(buffer.size() - 2), &used))
        return {};
    QStringList names;
    const char* p = buffer.constData();
    const char* end = p + buffer.size();
    // Steps from name to name as dataSourceSections() does, ending at the empty name that closes
    // the list.
    while (p < end && *p) {
        const QByteArray one(p);
        names << decodeText(one);
        p += one.size() + 1;
    }
    return names;
}

std::optional<QString> Odbc::findDriver(const QString& library) {
    // Only the file name of the configured library is compared, so an entry with
    // "/usr/lib/odbc/libmdbodbc.so" matches "libmdbodbc.so" wherever the library lies. An
    // installed name is preferred to a path.
    for (const QString& name : installedDrivers()) {
        const QString lib = profileString(name, QStringLiteral("Driver"), kOdbcInstIni);
        if (!lib.isEmpty() && QFileInfo(lib).fileName() == library)
            return name;
    }
    for (const QString& folder : driverFolders()) {
        const QFileInfo info(QDir(folder).filePath(library));
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return std::nullopt;
}

std::optional<QString> Odbc::accessDriver() {
    // Answers the constant's spelling even when the configuration spells the name differently;
    // checkDriver() ignores case and accepts it.
    if (installedDrivers().contains(kAccessDriverName, Qt::CaseInsensitive))
        return QString(kAccessDriverName);
    return findDriver(kMdbToolsLibrary);
}

QString Odbc::checkDataSourceName(const QString& dsn) {
    static const QString forbidden = QStringLiteral("[]{}(),;?*=!@\\");
    // SQL_MAX_DSN_LENGTH is 32: a name of 32 characters passes, one of 33 is refused.
    if (dsn.isEmpty() || dsn.size() > SQL_MAX_DSN_LENGTH)
        return QStringLiteral("Der Name der ODBC-Datenquelle \"%1\" ist leer oder zu lang.").arg(dsn);
    for (const QChar c : dsn)
        if (forbidden.contains(c) || c.category() == QChar::Other_Control)
            return QStringLiteral("Der Name der ODBC-Datenquelle \"%1\" enthält unzulässige Zeichen.")
                .arg(dsn);
    return {};
}

OdbcStatus Odbc::registerUserDataSource(const QString& dsn, const QString& driver,
                                        const QString& databaseFile,
                                        const std::vector<std::pair<QString, QString>>& extraAttributes) {
    // All checks, including those of the extra attributes, run before the first installer call, so
    // a refused registration leaves the configuration unchanged.
    if (QString why = checkDataSourceName(dsn); !why.isEmpty())
        return OdbcError{why, {}};
    if (QString why = checkDriver(driver); !why.isEmpty())
        return OdbcError{why, {}};
    if (QString why = checkDatabaseFile(databaseFile); !why.isEmpty())
        return OdbcError{why, {}};

    const QString file = QDir::toNativeSeparators(QFileInfo(databaseFile).absoluteFilePath());
    std::vector<std::pair<QString, QString>> attributes = {
        {QStringLiteral("DSN"), dsn}, {QStringLiteral("DBQ"), file}, {QStringLiteral("Database"), file}};
    for (const auto& [key, value] : extraAttributes) {
        if (!validKey(key) || unsafeAttributeValue(value))
            return OdbcError{
                QStringLiteral("Die Angabe \"%1\" der ODBC-Datenquelle \"%2\" ist unzulässig.").arg(key, dsn),
                {}};
        attributes.emplace_back(key, value);
    }

    // The driver's own set-up routine first (ODBC_ADD_DSN is the user data source; system-wide
    // data sources would need ODBC_ADD_SYS_DSN, which this layer never asks for).
    QString setupDiagnostics;
    // SQLConfigDataSource looks up the set-up routine by the name of an installed driver. A driver
    // given by its library path has no such name and goes straight to the steps after this block.
    if (!QDir::isAbsolutePath(driver)) {
        // The list is kept in a variable because the call receives a bare pointer into it, zero
        // bytes included.
        const QByteArray list = attributeList(attributes);
        if (SQLConfigDataSource(nullptr, ODBC_ADD_DSN, driver.toUtf8().constData(), list.constData()))
            return {};
        // Kept for the error answered on Windows. Elsewhere a failure here is expected, and
        // writeUserEntry() reports diagnostics of its own.
        setupDiagnostics = installerDiagnostics();
    }
#ifdef _WIN32
    return OdbcError{QStringLiteral("Die ODBC-Datenquelle \"%1\" konnte nicht eingerichtet werden.").arg(dsn),
                     setupDiagnostics};
#else
    // The Unix drivers bring no set-up routine: the entry is written as the routine would.
    return writeUserEntry(dsn, driver, attributes);
#endif
}

OdbcStatus Odbc::removeUserDataSource(const QString& dsn) {
    if (QString why = checkDataSourceName(dsn); !why.isEmpty())
        return OdbcError{why, {}};
    if (!userDataSourceExists(dsn))
        return {};
    // The stored driver decides the way of removal: a name allows its set-up routine to be asked
    // first, a path or a missing entry leads directly to removing the section.
    const QString driver = userDataSourceAttribute(dsn, QStringLiteral("Driver"));
    if (!driver.isEmpty() && !QDir::isAbsolutePath(driver)) {
        const QByteArray list = attributeList({{QStringLiteral("DSN"), dsn}});
        SQLConfigDataSource(nullptr, ODBC_REMOVE_DSN, driver.toUtf8().constData(), list.constData());
        // The return value of the routine is not used; rereading the section list decides whether
        // the entry is gone. If it is still there, the section is removed directly.
        if (!userDataSourceExists(dsn))
            return {};
    }
    {
        // Writing the section without a key removes it (and refreshes the driver manager's cache).
        ConfigModeScope mode(ODBC_USER_DSN);
        SQLWritePrivateProfileString(dsn.toUtf8().constData(), nullptr, nullptr, kOdbcIni);
    }
    // The final answer again rests on the section list, not on the return value of the write.
    if (userDataSourceExists(dsn))
        return OdbcError{QStringLiteral("Die ODBC-Datenquelle \"%1\" konnte nicht entfernt werden.").arg(dsn),
                         installerDiagnostics()};
    return {};
}

bool Odbc::dataSourceExists(const QString& dsn) {
    // The user's entries are looked up first; the system-wide ones are consulted only when the
    // name is not among them.
    if (userDataSourceExists(dsn))
        return true;
    ConfigModeScope mode(ODBC_SYSTEM_DSN);
    return dataSourceSections().contains(dsn, Qt::CaseInsensitive);
}

bool Odbc::userDataSourceExists(const QString& dsn) {
    ConfigModeScope mode(ODBC_USER_DSN);
    return dataSourceSections().contains(dsn, Qt::CaseInsensitive);
}

QString Odbc::userDataSourceAttribute(const QString& dsn, const QString& key) {
    // An invalid name or key answers the same empty string as an unset attribute, so the caller
    // cannot tell them apart.
    if (!checkDataSourceName(dsn).isEmpty() || !validKey(key))
        return {};
    ConfigModeScope mode(ODBC_USER_DSN);
    return profileString(dsn, key, kOdbcIni);
}

OdbcResult<QString> Odbc::fileConnectionString(const QString& driver, const QString& databaseFile) {
    // Both checks refuse braces and semicolons, which lets the values be put into the string below
    // without escaping.
    if (QString why = checkDriver(driver); !why.isEmpty())
        return OdbcError{why, {}};
    if (QString why = checkDatabaseFile(databaseFile); !why.isEmpty())
        return OdbcError{why, {}};
    const QString file = QDir::toNativeSeparators(QFileInfo(databaseFile).absoluteFilePath());
    // Both values are passed in one arg() call, so a "%1" or "%2" inside a file name is not taken
    // for a placeholder. The driver "MDBTools" and the file "/d/a.mdb" give
    // "DRIVER={MDBTools};DBQ=/d/a.mdb;Database=/d/a.mdb;".
    return QStringLiteral("DRIVER={%1};DBQ=%2;Database=%2;").arg(driver, file);
}

} // namespace platform
