// The ODBC layer over the real driver manager: user data sources in a temporary configuration,
// and rows with umlauts read back through the SQLite ODBC driver from a small fixture database.
#include "platform/Odbc.h"

#include "common/QtPrinters.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>

using namespace platform;

namespace {

// The driver manager reads the location of its system files once per process, so one temporary
// configuration serves every test of the process; each test removes the data sources it adds.
class OdbcTest : public ::testing::Test {
protected:
    // The order matters here. The old environment is saved before anything is overwritten, and the
    // four variables are set before findDriver makes the first call into Odbc. A call placed
    // earlier could fix the driver manager on the machine's own configuration.
    static void SetUpTestSuite() {
        // An unset variable is kept as nullopt, because qgetenv alone gives an empty array both
        // for unset and for set but empty. TearDownTestSuite uses the difference to choose between
        // qputenv and qunsetenv.
        for (const char* name : kVariables)
            saved.emplace_back(name, qEnvironmentVariableIsSet(name)
                                         ? std::optional<QByteArray>(qgetenv(name))
                                         : std::nullopt);
        config = new QTemporaryDir;
        ASSERT_TRUE(config->isValid());
        // QFile does not create missing folders, so sys has to exist before odbcinst.ini is
        // written into it, and home before a .odbc.ini can appear there.
        QDir(config->path()).mkpath("sys");
        QDir(config->path()).mkpath("home");
        qputenv("ODBCSYSINI", QFile::encodeName(sysFolder()));
        // unixODBC takes this as a file name inside the ODBCSYSINI folder, so it carries no path
        // and must match the name of the file written below.
        qputenv("ODBCINSTINI", "odbcinst.ini");
        qputenv("ODBCINI", QFile::encodeName(userIni()));
        // userIni() lies in this folder, so a lookup of ~/.odbc.ini and one through ODBCINI end at
        // the same file.
        qputenv("HOME", QFile::encodeName(config->filePath("home")));

        // The SQLite driver: the empty temporary configuration knows no driver, so the lookup
        // answers the library's path; the suite registers it under a name of its own.
        const std::optional<QString> lib = Odbc::findDriver(QString(Odbc::kSqliteLibrary));
        ASSERT_TRUE(lib) << "SQLite ODBC driver (libsqliteodbc) not installed";
        ASSERT_TRUE(QDir::isAbsolutePath(*lib)) << lib->toStdString();
        driverPath = *lib;
        // The section name is what the tests pass as the driver and what installedDrivers() has to
        // list.
        writeFile(sysFolder() + "/odbcinst.ini",
                  "[Vareno SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" + driverPath.toUtf8() +
                      "\nSetup=" + driverPath.toUtf8() + "\n");
    }

    // The other tests of the process see the environment as it was.
    static void TearDownTestSuite() {
        for (const auto& [name, value] : saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
        // SetUpTestSuite appends to this static list, so it is emptied for a further run of the
        // suite in the same process, as with gtest_repeat.
        saved.clear();
        delete config;
        config = nullptr;
    }

    // Every test gets its own folder and database, so a table added by one test is not seen by the
    // next. A fatal failure in here, also one inside makeFixtureDatabase, makes googletest skip
    // the test body.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        makeFixtureDatabase();
    }

    static QString sysFolder() { return config->filePath("sys"); }
    static QString userIni() { return config->filePath("home/.odbc.ini"); }
    // The folder name holds a blank and an umlaut, so connections and data source entries made
    // with this path also exercise its encoding.
    QString databaseFile() const { return dir.filePath("Daten Mühlbach/data10.db"); }

    // ASSERT_TRUE needs a void function and returns from this helper only; the caller goes on
    // after a failure.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file reads as empty. The registration test relies on that when it looks for an
    // entry in a system-wide odbc.ini that may not exist.
    static QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Builds the database through the sqlite3 library and not through Odbc, so the data the tests
    // read back do not depend on the code under test.
    void makeFixtureDatabase() {
        QDir().mkpath(QFileInfo(databaseFile()).path());
        const QByteArray sql = readFile(VARENO_FIXTURES_DIR "/odbc/predecessor.sql");
        // sqlite3_exec accepts an empty script, so without this check a missing fixture would show
        // up only later, as missing tables.
        ASSERT_FALSE(sql.isEmpty());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(databaseFile()).constData(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
        // The text is copied before sqlite3_free releases it. The result code is checked last, so
        // the message is freed and the database closed on failure too.
        const QString message = error ? QString::fromUtf8(error) : QString();
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
    }

    // SetUpTestSuite saves just these names; a further variable set there must be added here or it
    // stays changed for the other tests of the process.
    static constexpr const char* kVariables[] = {"ODBCSYSINI", "ODBCINSTINI", "ODBCINI", "HOME"};
    static inline std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
    // Null outside the suite's run. sysFolder() and userIni() dereference it unchecked, so they
    // may be called only between creation and TearDownTestSuite.
    static inline QTemporaryDir* config = nullptr;
    static inline QString driverPath;
    QTemporaryDir dir;
};

// The steps build on one another: the data source is absent, registered, used for a connection,
// replaced, removed and finally refused.
TEST_F(OdbcTest, UserDataSourceIsRegisteredReadAndRemoved) {
    // Finding the name written by SetUpTestSuite proves that the driver manager reads the
    // temporary configuration; the rest makes no sense without it.
    ASSERT_TRUE(Odbc::installedDrivers().contains("Vareno SQLite3"));
    EXPECT_FALSE(Odbc::dataSourceExists("ZORV_Access"));

    const OdbcStatus registered =
        Odbc::registerUserDataSource("ZORV_Access", "Vareno SQLite3", databaseFile());
    ASSERT_TRUE(registered.ok()) << registered.error().message.toStdString() << "\n"
                                 << registered.error().diagnostics.toStdString();
    EXPECT_TRUE(Odbc::userDataSourceExists("ZORV_Access"));
    // The path is stored under two keywords, Database and DBQ, and both must hold the same native
    // spelling.
    EXPECT_EQ(Odbc::userDataSourceAttribute("ZORV_Access", "Database"),
              QDir::toNativeSeparators(databaseFile()));
    EXPECT_EQ(Odbc::userDataSourceAttribute("ZORV_Access", "DBQ"), QDir::toNativeSeparators(databaseFile()));
    // The entry went into the user's file only, not into the system-wide one.
    EXPECT_TRUE(readFile(userIni()).contains("[ZORV_Access]"));
    EXPECT_FALSE(readFile(sysFolder() + "/odbc.ini").contains("ZORV_Access"));

    auto connection = Odbc::connectDataSource("ZORV_Access");
    ASSERT_TRUE(connection.ok()) << connection.error().message.toStdString() << "\n"
                                 << connection.error().diagnostics.toStdString();
    const auto tables = connection->tables();
    ASSERT_TRUE(tables.ok());
    EXPECT_TRUE(tables->contains("tblVersion"));
    auto rows = connection->query("SELECT * FROM tblVersion");
    ASSERT_TRUE(rows.ok()) << rows.error().diagnostics.toStdString();
    EXPECT_EQ(rows->columnNames(), QStringList{"DtaVersion"});
    ASSERT_EQ(rows->rows.size(), 1u);
    EXPECT_EQ(rows->rows[0][0].toString(), QString("2.0 Übernahme Größe"));
    connection->close();

    // Registering again replaces the entry; removing twice is fine.
    ASSERT_TRUE(Odbc::registerUserDataSource("ZORV_Access", driverPath, databaseFile()).ok());
    // The second registration named the driver by its library path instead of its registered name,
    // so the attribute has to hold that path now.
    EXPECT_EQ(Odbc::userDataSourceAttribute("ZORV_Access", "Driver"), driverPath);
    const OdbcStatus removed = Odbc::removeUserDataSource("ZORV_Access");
    ASSERT_TRUE(removed.ok()) << removed.error().message.toStdString() << "\n"
                              << removed.error().diagnostics.toStdString() << "\n"
                              << readFile(userIni()).toStdString();
    EXPECT_FALSE(Odbc::dataSourceExists("ZORV_Access"));
    // Removal of an absent entry counts as success, so a caller need not ask first whether it
    // exists.
    EXPECT_TRUE(Odbc::removeUserDataSource("ZORV_Access").ok());
    const auto gone = Odbc::connectDataSource("ZORV_Access");
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().message, QString("Die ODBC-Datenquelle \"ZORV_Access\" ist nicht eingerichtet."));
}

// Connects by driver and file without a registered data source, then checks how column types and
// NULL arrive in the rows.
TEST_F(OdbcTest, FileConnectionReadsTypedRowsWithUmlauts) {
    auto connection = Odbc::connectFile(driverPath, databaseFile());
    ASSERT_TRUE(connection.ok()) << connection.error().diagnostics.toStdString();
    auto rows = connection->query(
        "SELECT VEVereinsNr, VEAbkName, VEStr, VESKREISKZ, VEGruendung, VEBeitrag FROM Vereinsdaten "
        "ORDER BY VEVereinsNr");
    ASSERT_TRUE(rows.ok()) << rows.error().diagnostics.toStdString();
    ASSERT_EQ(rows->rows.size(), 2u);
    const auto& first = rows->rows[0];
    EXPECT_EQ(first[0].toString(), QString("0815")); // leading zero kept: text, not a number
    EXPECT_EQ(first[1].toString(), QString("SV Mühlbach"));
    EXPECT_EQ(first[2].toString(), QString("Hauptstraße 5"));
    // The type is checked before the value, because toLongLong() would turn the text "12" into 12
    // as well.
    EXPECT_EQ(first[3].typeId(), QMetaType::LongLong);
    EXPECT_EQ(first[3].toLongLong(), 12);
    EXPECT_EQ(first[4].toDate(), QDate(1921, 5, 1));
    EXPECT_DOUBLE_EQ(first[5].toDouble(), 12.5);
    const auto& second = rows->rows[1];
    EXPECT_EQ(second[1].toString(), QString("BSC Öhringen"));
    // Columns 2 to 5 are VEStr, VESKREISKZ, VEGruendung and VEBeitrag. NULL arrives as an invalid
    // QVariant, which keeps it apart from an empty text or a zero.
    for (int i = 2; i < 6; ++i)
        EXPECT_FALSE(second[i].isValid()) << "column " << i << " should be NULL";
    // Column lookup ignores letter case and counts from zero: "vestr" finds VEStr, the third
    // column selected.
    EXPECT_EQ(rows->columnIndex("vestr"), 2);

    const auto bad = connection->query("SELECT * FROM Nirgendwo");
    ASSERT_FALSE(bad.ok());
    // The message opens with a fixed German text; the name of the unknown table has to appear in
    // the diagnostics.
    EXPECT_TRUE(bad.error().message.startsWith("Die ODBC-Abfrage ist fehlgeschlagen"));
    EXPECT_TRUE(bad.error().diagnostics.contains("Nirgendwo")) << bad.error().diagnostics.toStdString();
}

TEST_F(OdbcTest, UncheckedInputIsRefusedBeforeTheDriverSeesIt) {
    struct Case {
        const char* what;
        QString dsn;
        QString driver;
        QString file;
        QString message;
    };
    const QString file = databaseFile();
    // Each row spoils one argument, and the exact message shows which check refused it. The
    // relative path and the path with an added attribute name no existing file either, yet their
    // own messages are expected, so those checks come before the one for existence. A semicolon
    // separates attributes in an ODBC connection string.
    const Case cases[] = {
        {"name with a semicolon", "ZORV;X", "Vareno SQLite3", file,
         "Der Name der ODBC-Datenquelle \"ZORV;X\" enthält unzulässige Zeichen."},
        {"name too long", QString(33, 'A'), "Vareno SQLite3", file,
         QString("Der Name der ODBC-Datenquelle \"%1\" ist leer oder zu lang.").arg(QString(33, 'A'))},
        {"unknown driver", "ZORV_Access", "Kein Treiber", file,
         "Der ODBC-Treiber \"Kein Treiber\" ist nicht installiert."},
        {"relative file", "ZORV_Access", "Vareno SQLite3", "data10.db",
         "Die Datenbankdatei \"data10.db\" ist nicht mit vollem Pfad angegeben."},
        {"file smuggling an attribute", "ZORV_Access", "Vareno SQLite3", file + ";DRIVER=x",
         QString("Der Pfad der Datenbankdatei \"%1;DRIVER=x\" enthält unzulässige Zeichen.").arg(file)},
        {"missing file", "ZORV_Access", "Vareno SQLite3", dir.filePath("fehlt.mdb"),
         QString("Die Datenbankdatei \"%1\" wurde nicht gefunden.")
             .arg(QDir::toNativeSeparators(dir.filePath("fehlt.mdb")))},
    };
    for (const Case& c : cases) {
        const OdbcStatus st = Odbc::registerUserDataSource(c.dsn, c.driver, c.file);
        ASSERT_FALSE(st.ok()) << c.what;
        EXPECT_EQ(st.error().message, c.message) << c.what;
    }
    // Four of the refused calls used this valid name, and none may leave a partial entry behind.
    EXPECT_FALSE(Odbc::dataSourceExists("ZORV_Access"));
    // A closing brace ends a braced value in a connection string. Only the failure is checked
    // here, not its text.
    EXPECT_FALSE(Odbc::connectFile("Vareno SQLite3", file + "}").ok());
}

TEST_F(OdbcTest, TableNamesAreQuotedForTheDriverAndUnsafeOnesRefused) {
    auto connection = Odbc::connectFile(driverPath, databaseFile());
    ASSERT_TRUE(connection.ok()) << connection.error().diagnostics.toStdString();
    const auto quoted = connection->quoteIdentifier("tblVersion");
    ASSERT_TRUE(quoted.ok());
    EXPECT_EQ(*quoted, QString("\"tblVersion\""));
    EXPECT_TRUE(connection->query("SELECT * FROM " + *quoted).ok());
    // The empty name, the quote that would end the identifier early and the line break are
    // refused, not escaped.
    for (const char* name : {"", "tbl\"; DROP TABLE tblVersion; --", "tbl\nVersion"}) {
        const auto refused = connection->quoteIdentifier(QString::fromUtf8(name));
        ASSERT_FALSE(refused.ok()) << name;
        EXPECT_TRUE(refused.error().message.contains("unzulässig")) << name;
    }
}

} // namespace

// One prepared statement is executed four times across two transactions, so it has to stay usable
// after a commit.
TEST_F(OdbcTest, PreparedStatementsBindEveryKindAndTransactionsCommitOrRollBack) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(databaseFile()).constData(), &db), SQLITE_OK);
    // The primary key on t is what makes the repeated "zwei" fail further down.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE Ziel (t VARCHAR(20) PRIMARY KEY, i INTEGER, d DOUBLE, b BIT, "
                           "tag DATE, zeit TIMESTAMP, leer VARCHAR(5))",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto connection = Odbc::connectFileForWriting(driverPath, databaseFile());
    ASSERT_TRUE(connection.ok()) << connection.error().diagnostics.toStdString();
    auto insert = connection->prepare("INSERT INTO Ziel (t, i, d, b, tag, zeit, leer) VALUES (?, ?, ?, ?, ?, ?, ?)");
    ASSERT_TRUE(insert.ok()) << insert.error().diagnostics.toStdString();

    // Committed: every kind of value read back as bound; a value with a quote and a semicolon is data.
    ASSERT_TRUE(connection->begin().ok());
    EXPECT_TRUE(connection->inTransaction());
    // The values follow the order of the seven placeholders. The empty QVariant at the end is
    // bound as NULL and read back as an invalid value.
    ASSERT_TRUE(insert
                    ->execute({QString("Öl'; DROP TABLE Ziel;--"), qlonglong(42), 2.5, true, QDate(2024, 6, 14),
                               QDateTime(QDate(2024, 6, 14), QTime(13, 5, 7)), QVariant()})
                    .ok());
    ASSERT_TRUE(insert->execute({QString("zwei"), qlonglong(-1), 0.0, false, QDate(2000, 1, 1), QDateTime(), QVariant()})
                    .ok());
    ASSERT_TRUE(connection->commit().ok());
    EXPECT_FALSE(connection->inTransaction());

    // Rolled back: a failing row (a repeated key) and the row before it are both gone.
    ASSERT_TRUE(connection->begin().ok());
    ASSERT_TRUE(insert->execute({QString("drei"), qlonglong(3), 3.0, true, QVariant(), QVariant(), QVariant()}).ok());
    const OdbcStatus repeated =
        insert->execute({QString("zwei"), qlonglong(9), 9.0, true, QVariant(), QVariant(), QVariant()});
    // The failed row does not end the transaction: "drei" is still pending, and the rollback that
    // follows must find something to undo.
    EXPECT_FALSE(repeated.ok());
    EXPECT_TRUE(repeated.error().message.startsWith("Die ODBC-Anweisung ist fehlgeschlagen"));
    ASSERT_TRUE(connection->rollback().ok());
    EXPECT_FALSE(connection->rollback().ok()); // nothing left to roll back

    // Descending i puts 42 before -1. Had the rollback missed "drei" with its 3, there would be
    // three rows and "zwei" would not be at index 1.
    auto rows = connection->query("SELECT t, i, d, b, tag, zeit, leer FROM Ziel ORDER BY i DESC");
    ASSERT_TRUE(rows.ok()) << rows.error().diagnostics.toStdString();
    ASSERT_EQ(rows->rows.size(), 2u);
    const auto& first = rows->rows[0];
    EXPECT_EQ(first[0].toString(), QString("Öl'; DROP TABLE Ziel;--"));
    EXPECT_EQ(first[1].toLongLong(), 42);
    EXPECT_DOUBLE_EQ(first[2].toDouble(), 2.5);
    EXPECT_TRUE(first[3].toBool());
    EXPECT_EQ(first[4].toDate(), QDate(2024, 6, 14));
    EXPECT_EQ(first[5].toDateTime(), QDateTime(QDate(2024, 6, 14), QTime(13, 5, 7)));
    EXPECT_FALSE(first[6].isValid());
    EXPECT_EQ(rows->rows[1][0].toString(), QString("zwei"));
    EXPECT_FALSE(rows->rows[1][3].toBool());
}
