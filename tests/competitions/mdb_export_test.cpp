// The entries export into the competition database, run by name as the program wires it, over a
// stand-in of the empty template (fixtures/odbc/mdat.sql, a SQLite file served by the SQLite ODBC
// driver): the column mapping, a fresh work copy every time, a failing row rolled back, the
// overwrite question, a target that cannot be written, a missing or empty template, and the
// outcome without a driver that writes Access files.
#include "app/procedures.h"
#include "competitions/mdb_export.h"
#include "competitions/odbc_area_fixture.h"
#include "datastore/remote_views.h"
#include "platform/Odbc.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>

namespace ctest {
namespace {

using engine::Value;

const QString kHinweis = QStringLiteral("Hinweis");
// The texts name the stage at which a run ended. Only this one goes with a result of true; the
// other three go with false: no connection for a missing or empty template, no transfer when
// writing the rows fails, no copy when the finished file does not get to the target.
const QString kDone = QStringLiteral("Meldedaten an MDB übergeben.");
const QString kNoConnection =
    QStringLiteral("Verbindung zur MDB konnte nicht aufgebaut werden.\nExport wurde abgebrochen.");
const QString kNoTransfer =
    QStringLiteral("Meldungen konnten nicht an MDB übergeben werden.\nExport wurde abgebrochen.");
const QString kNoCopy = QStringLiteral("Fehler beim kopieren der MDB.\nExport wurde abgebrochen.");

// Every row of a SQLite file's table, columns joined by "|" (NULL as "NULL").
QStringList fileRows(const QString& file, const QString& sql) {
    QStringList out;
    sqlite3* db = nullptr;
    // Opening read-only without the create flag makes a missing file an error. With plain
    // sqlite3_open it would come into being as an empty database, and the failure would only show
    // later as a missing table.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, so it is closed here too;
        // closing a null handle does nothing.
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << file.toStdString();
        return out;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        // The message belongs to the connection and has to be read before the close. ADD_FAILURE
        // with a return stands in for ASSERT, which cannot be used in a function that returns a
        // value.
        ADD_FAILURE() << sqlite3_errmsg(db);
        sqlite3_close(db);
        return out;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList cells;
        // The type is asked before the text because reading the text may convert the value.
        // Writing NULL as a word keeps it apart from an empty text, which leaves nothing between
        // two bars.
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            cells << (sqlite3_column_type(stmt, i) == SQLITE_NULL
                          ? QStringLiteral("NULL")
                          : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))));
        out << cells.join(u'|');
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// Runs statements directly on a file, past the ODBC driver. It returns void so that ASSERT can be
// used; a caller that must stop on failure has to check for it.
void fileSql(const QString& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The error text is copied before it is freed, and the file is closed before the result is
    // asserted, because a failing ASSERT leaves the function at once.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Each test starts with a newly built template in the resource folder and three entries in
// area.wkmeldg. The tests then change the template, the entries or the target and look at what
// run() leaves in the work copy and the target.
class MdbExport : public OdbcAreaTest {
protected:
    void SetUp() override {
        OdbcAreaTest::SetUp();
        // A fatal failure in the base SetUp, such as a missing SQLite driver, only leaves that
        // function. Without this check the lines below would go on with a half-prepared area.
        if (HasFatalFailure())
            return;
        templ = QDir(app().paths().res()).filePath(QStringLiteral("MDAT.ORG"));
        ASSERT_EQ(vtest::OdbcConfig::makeDatabase(templ, QStringLiteral("mdat.sql")), QString());
        // The export picks this path itself; run() hands over only the target and the driver. The
        // folder TMP lies beside the area's own database file.
        work = QFileInfo(app().aktdb).absolutePath() + QStringLiteral("/TMP/MDAT.MDB");
        target = homeFile(QStringLiteral("Export/MDAT1234.000"));
        // Two valid entries, one of a team that may be passed on, and one that is not valid.
        entry(QStringLiteral("E1"), vtest::kAnna, QStringLiteral("Adler"), true, true);
        entry(QStringLiteral("E2"), vtest::kBernd, QStringLiteral("Berg"), true, false);
        // The team flag is set here, so only the missing validity can keep E3 out of the export.
        entry(QStringLiteral("E3"), vtest::kCarl, QStringLiteral("Conrad"), false, true);
    }

    // The team flag fills both man_chk and man_mldg. Team number 7 and team result 1120 are stored
    // for every entry, also for those without the flag, so the export has to suppress them itself.
    void entry(const QString& id, const QString& mkqnr, const QString& fname, bool valid, bool team) {
        sql("INSERT INTO area.wkmeldg (mldgid, mkqnr, mldg_ve, mldg_ab_ve, mldg_wkj, mldg_wkt, mldg_dat, "
            "ebene, "
            "fname, vname, abmldg, mldg_valid, mldg_chk1, mldg_chk2, mldg_chk3, mldg_chk4, mldg_chk5, "
            "mldg_chk6, "
            "man_chk, dz_mldg, dzak_mldg, ak_mldg, man_mldg, st_venr, man_nr, erge_mldg, ergm_mldg, "
            "mehrfach, "
            "belegung, durchl) VALUES (?, ?, '0100', '1234', '2024', '2024-05-01', '2024-05-02', 2, ?, "
            "'Vorname', "
            "0, ?, 0, 0, 0, 0, 0, 0, ?, '1.10', '1.1030', '30', ?, '1234', 7, 380, 1120, 0, 0, 0)",
            {Value(id), Value(mkqnr), Value(fname), Value(valid), Value(team), Value(team)});
    }

    // The export by name, as "Ausführen" of its kind runs it; the outcome's message expected.
    QVariant run(const QString& outcome, const QString& to, const QString& driver) {
        // The outcome is always an information box, for failures too. Questions and error messages
        // that come before it are registered by the test before it calls run().
        dialogs.expectMessage(outcome, kHinweis).withIcon(ui::Icon::Information);
        // A call that yields nothing becomes an invalid QVariant, which stays distinct from a
        // returned false.
        return app::Procedures::call(QStringLiteral("mdb_export"), {to, driver}).value_or(QVariant());
    }
    QVariant run(const QString& outcome) { return run(outcome, target, odbc.sqliteDriver()); }

    // The column order here has to match kExported. Sorting by mdmldg makes the comparison
    // independent of the order in which the rows were written.
    QStringList mdax(const QString& file) {
        return fileRows(
            file, QStringLiteral("SELECT mdmldg, mdlizenz, mdliznmr, mdmigl, mdminame, mdmivorn, mdmdatum, "
                                 "mdmvalid, mdebene, mddz, mddkl, mdwahle, mdwahlm, mdverein, mdverid, "
                                 "mdvess, mdvesm, mdvfss, mdvgs, mdwktag, mdgrund, mdchk1 FROM MDAX "
                                 "ORDER BY mdmldg"));
    }

    QString templ, work, target;
};

// E1 and E2 differ where the team flag matters: mdmvalid is 1 or 0, mdverid 7 or 0, mdvesm 1120 or
// 0, although both entries are valid. The stored '1.10' and '1.1030' arrive as the numbers 1.1 and
// 1.103, and mdmdatum is neither of the dates that entry() stores.
const QStringList kExported{
    "E1||0100|KQ0000000001|Adler|Vorname|2024-06-14|1|2|1.1|1.103|||1234|7|380|1120|0.0|380.0|"
    "NULL|NULL|0",
    "E2||0100|KQ0000000002|Berg|Vorname|2024-06-14|0|2|1.1|1.103|||1234|0|380|0|0.0|380.0|"
    "NULL|NULL|0"};

// The three runs build on each other: the first creates the target, the second replaces it, the
// third must leave the second's result alone.
TEST_F(MdbExport, TheValidEntriesReachTheTargetThroughAFreshWorkCopy) {
    EXPECT_EQ(run(kDone), QVariant(true));
    EXPECT_EQ(mdax(target), kExported);
    EXPECT_EQ(mdax(work), kExported);
    auto c = datastore::stored_connection(db(), engine::kAreaSchema, competitions::kMdatConnection);
    ASSERT_TRUE(c.ok());
    const QString data = QDir::toNativeSeparators(QFileInfo(app().aktdb).absolutePath() + u'/');
    // The stored connection points to the work copy, not to the target, and names the Access data
    // source although this run used the SQLite driver. The folder in %2 already ends with a
    // separator, so "%2TMP" gives the TMP folder.
    EXPECT_EQ(c->connectString,
              QStringLiteral("DSN=Microsoft Access-Datenbank;DBQ=%1;DefaultDir=%2TMP;FIL=MS Access;"
                             "MaxBufferSize=2048;PageTimeout=5;UID=admin;")
                  .arg(QDir::toNativeSeparators(work), data));
    auto mdaxView = datastore::stored_remote_view(db(), engine::kAreaSchema, QStringLiteral("r_exp_mdax"));
    ASSERT_TRUE(mdaxView.ok());
    EXPECT_EQ(mdaxView->remoteTable, QStringLiteral("MDAX"));
    EXPECT_EQ(mdaxView->keyField, QStringLiteral("mdmldg"));
    EXPECT_EQ(mdaxView->fields.size(), 44u);
    auto version = datastore::stored_remote_view(db(), engine::kAreaSchema, QStringLiteral("r_exp_version"));
    ASSERT_TRUE(version.ok());
    EXPECT_EQ(version->fields.size(), 8u);

    // The next export starts from the template again: only its own rows, the old target replaced
    // after the question.
    sql("UPDATE area.wkmeldg SET mldg_valid = 0 WHERE mldgid = 'E1'");
    dialogs
        .expectMessage(
            QStringLiteral("Die Datei \n%1\nist bereits vorhanden.\n\nSoll die Datei überschrieben werden?")
                .arg(QDir::toNativeSeparators(target)),
            QStringLiteral("Export Wettkampfteilnehmer"), ui::Answer::Ok)
        .withButtons(ui::Buttons::OkCancel)
        .withIcon(ui::Icon::Question);
    EXPECT_EQ(run(kDone), QVariant(true));
    EXPECT_EQ(mdax(target), QStringList{kExported[1]});

    // Declined: the target stays as it was.
    sql("UPDATE area.wkmeldg SET mldg_valid = 1");
    dialogs.expectMessage(
        QStringLiteral("Die Datei \n%1\nist bereits vorhanden.\n\nSoll die Datei überschrieben werden?")
            .arg(QDir::toNativeSeparators(target)),
        QStringLiteral("Export Wettkampfteilnehmer"), ui::Answer::Cancel);
    // Declining ends with the same message and result as a copy that failed. All three entries are
    // valid by now, so an overwritten target would show three rows instead of one.
    EXPECT_EQ(run(kNoCopy), QVariant(false));
    EXPECT_EQ(mdax(target), QStringList{kExported[1]});
}

TEST_F(MdbExport, AFailingRowRollsTheTransferBackAndLeavesTheTargetWhole) {
    ASSERT_EQ(run(kDone), QVariant(true));
    const QFileInfo before(target);
    // The template refuses the second entry's row.
    fileSql(templ, "CREATE TRIGGER refuse BEFORE INSERT ON MDAX WHEN NEW.mdmldg = 'E2' BEGIN "
                   "SELECT RAISE(ABORT, 'abgelehnt'); END");
    // The trigger travels with the template into the work copy and fires there. Its text must
    // reach the user in an error box before the outcome.
    dialogs.expectMessage(QString(), QStringLiteral("Fehler")).textContaining(QStringLiteral("abgelehnt"));
    EXPECT_EQ(run(kNoTransfer), QVariant(false));
    // E1 alone would be accepted, so the empty table shows that no part of the transfer is kept.
    // No overwrite question is expected either, as the run ends before the copy to the target.
    EXPECT_TRUE(mdax(work).isEmpty());
    EXPECT_EQ(mdax(target), kExported);
    EXPECT_EQ(QFileInfo(target).lastModified(), before.lastModified());
}

TEST_F(MdbExport, MissingTemplateOrUnwritableTargetEndTheExport) {
    const QString messageA =
        QStringLiteral(
            "Die vom System benötigte Datei\n%1\nkonnte nicht gefunden werden.\n\nBitte wenden Sie sich "
            "an den Systemverantwortlichen.")
            .arg(QDir::toNativeSeparators(templ));
    const QString caption = QStringLiteral("Meldungen zum Wettkampf zusammenstellen");
    QFile::remove(templ);
    dialogs.expectMessage(messageA, caption);
    EXPECT_EQ(run(kNoConnection), QVariant(false));
    // Opening for writing creates a file of zero bytes. It exists, yet has to bring the same
    // message as a missing template.
    QFile empty(templ);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    dialogs.expectMessage(messageA, caption);
    EXPECT_EQ(run(kNoConnection), QVariant(false));
    EXPECT_FALSE(QFileInfo::exists(target));
    // The proper template is put back so that the next case can fail at the target alone.
    ASSERT_TRUE(QFile::remove(templ));
    ASSERT_EQ(vtest::OdbcConfig::makeDatabase(templ, QStringLiteral("mdat.sql")), QString());

    // The target's folder is a regular file.
    const QString blocked = homeFile(QStringLiteral("Blockiert"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // No folder can exist below a regular file. The rows are already in the work copy by then,
    // hence the copy message and not the transfer message.
    EXPECT_EQ(run(kNoCopy, blocked + QStringLiteral("/MDAT1234.000"), odbc.sqliteDriver()), QVariant(false));
}

TEST_F(MdbExport, WithoutADriverThatWritesAccessFilesTheTransferFails) {
    // The installed Access driver here reads Access files only (or none is installed).
    dialogs.expectMessage(QString(), QStringLiteral("Fehler")).textContaining(QStringLiteral("Fehler Nr.: "));
    // The other runs name the SQLite driver; this one leaves the choice to the export. Only the
    // fixed start of the error text is checked above, since number and wording depend on the
    // installed driver.
    EXPECT_EQ(run(kNoTransfer, target, QString()), QVariant(false));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(MdbExport, TheSaveDialogProposesTheClubsFile) {
    const QString folder = homeFile(QStringLiteral("Export"));
    dialogs.expectSaveFile(QStringLiteral("Speichern unter"), folder + QStringLiteral("/MDAT1234.000"))
        .textContaining(QStringLiteral("MDAT1234.000"));
    // The club number goes into the file name, so 1234 gives MDAT1234.000, and the chosen path
    // comes back with its folder.
    EXPECT_EQ(competitions::mdb_ziel_waehlen(folder, QStringLiteral("1234")),
              folder + QStringLiteral("/MDAT1234.000"));
}

} // namespace
} // namespace ctest
