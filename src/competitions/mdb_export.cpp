/*
 * Exports the area's valid entries as an Access file. ausfuehren runs three steps, each needing
 * the one before: m_connect_to_mdat copies the template and stores the connection and its views,
 * m_mldg_to_mdax inserts the entries into that copy over ODBC, and m_copy_mdax copies the result
 * to the target. The steps share _tmp_file and the stored connection kMdatConnection. The target
 * is touched only in the last step, so an earlier failure leaves an existing file there as it was.
 */
#include "competitions/mdb_export.h"

#include "app/app.h"
#include "app/procedures.h"
#include "competitions/datei_kopie.h"
#include "competitions/texts.h"
#include "datastore/remote_views.h"
#include "engine/Database.h"
#include "forms/clock.h"
#include "platform/Odbc.h"
#include "platform/PathLookup.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QDir>
#include <QFileInfo>

namespace competitions {

namespace {

const QString kNachfrage = QStringLiteral("\n\nBitte wenden Sie sich an den Systemverantwortlichen.");

void info(const QString& text, const QString& caption = text::kWkErgmldgCaption) {
    ui::messageBox(text, caption, ui::Icon::Information);
}

// Message A: a file the export needs is missing.
bool missing(const QString& path) {
    info(QStringLiteral("Die vom System benötigte Datei\n%1\nkonnte nicht gefunden werden.")
             .arg(QDir::toNativeSeparators(path)) +
         kNachfrage);
    // Answers false so that a caller can show the message and fail in one statement; notConnected
    // does the same.
    return false;
}

// Message B: the work copy cannot be connected.
bool notConnected(const QString& path) {
    info(QStringLiteral("Die vom System benötigte Datei\n%1\nkonnte nicht eingebunden werden.")
             .arg(QDir::toNativeSeparators(path)) +
         kNachfrage);
    return false;
}

// A semicolon would end the DBQ value early: "C:\a;b\MDAT.MDB" would be read as "C:\a". Existence
// is not tested here; the caller has done that.
bool safePath(const QString& path) {
    return !path.contains(u';') && !path.contains(u'{') && !path.contains(u'}');
}

// The local name is the lower-case form and the remote name keeps the spelling given. Width and
// decimals stay 0 for types that need neither.
datastore::RemoteField field(const char* name, char type, int width = 0, int decimals = 0) {
    return datastore::RemoteField{
        QString::fromLatin1(name).toLower(), QString::fromLatin1(name), QChar(type), width, decimals, true};
}

// One column of MDAX with the value of an entry row (the columns of `Entry` below).
struct Column {
    const char* name;
    int width; // text columns: the width the value is cut to
};

// The entry columns read, in this order.
const char* const kEntry =
    "mldgid, mldg_ve, mkqnr, fname, vname, man_mldg, ebene, dz_mldg, dzak_mldg, st_venr, "
    "man_chk, man_nr, erge_mldg, ergm_mldg";

// Shortens the text to the width of its column in MDAX, so that an overlong value does not make
// the insert fail.
QVariant cut(const engine::Value& v, int width) {
    return engine::cutText(v.toText(), width);
}

} // namespace

// "%2TMP" has no separator of its own, so the folder must end in one: "C:/data" becomes "C:\data\"
// and then "C:\data\TMP". Both paths go into a single arg call, so a "%2" inside the first path is
// not replaced by the second.
datastore::NamedConnection connection_mdatexport(const QString& workCopy, const QString& dataFolder) {
    datastore::NamedConnection c;
    c.name = kMdatConnection;
    c.connectString = QStringLiteral("DSN=Microsoft Access-Datenbank;DBQ=%1;DefaultDir=%2TMP;FIL=MS Access;"
                                     "MaxBufferSize=2048;PageTimeout=5;UID=admin;")
                          .arg(QDir::toNativeSeparators(workCopy),
                               QDir::toNativeSeparators(QDir(dataFolder).absolutePath() + u'/'));
    return c;
}

// Built at the first call and kept for the rest of the program, so the reference stays valid.
// m_mldg_to_mdax does not write through this view; it fills 19 of these columns over its own ODBC
// connection, so a renamed column has to be changed in both places.
const datastore::RemoteViewDef& view_r_exp_mdax() {
    static const datastore::RemoteViewDef v{
        QStringLiteral("r_exp_mdax"),
        datastore::RemoteSource::Connection,
        kMdatConnection,
        QStringLiteral("MDAX"),
        true,
        QStringLiteral("mdmldg"),
        {field("mdmldg", 'C', 50),  field("mdlizenz", 'C', 20), field("mdliznmr", 'C', 50),
         field("mdmigl", 'C', 20),  field("mdminame", 'C', 50), field("mdmivorn", 'C', 50),
         field("mdwktag", 'D'),     field("mdmdatum", 'D'),     field("mdadatum", 'D'),
         field("mdgrund", 'C', 50), field("mdzeitab", 'D'),     field("mdzeitbis", 'D'),
         field("mdmvalid", 'L'),    field("mdchk1", 'L'),       field("mdchk2", 'L'),
         field("mdchk3", 'L'),      field("mdchk4", 'L'),       field("mdchk5", 'L'),
         field("mdchk6", 'L'),      field("mdebene", 'I'),      field("mddz", 'C', 3),
         field("mddkl", 'C', 5),    field("mdwahle", 'C', 2),   field("mdwahlm", 'C', 2),
         field("mdmwert", 'L'),     field("mdverein", 'C', 10), field("mdverid", 'I'),
         field("mdvess", 'I'),      field("mdvesm", 'I'),       field("mdvfss", 'B', 0, 2),
         field("mdvgs", 'B', 0, 2), field("mddklste", 'C', 5),  field("mddklstm", 'C', 5),
         field("mdsvalid", 'L'),    field("mddklst", 'C', 5),   field("mddklwe", 'C', 5),
         field("mddklwm", 'C', 5),  field("mdstnr", 'B', 0, 2), field("mdbelnr", 'B', 0, 2),
         field("mdfvalid", 'L'),    field("mdabmldg", 'L'),     field("mdrgn", 'L'),
         field("mdplv", 'C', 2),    field("mdstk", 'L')}};
    return v;
}

// Goes through the same named connection as view_r_exp_mdax, so both views follow the work copy
// that connection names.
const datastore::RemoteViewDef& view_r_exp_version() {
    static const datastore::RemoteViewDef v{QStringLiteral("r_exp_version"),
                                            datastore::RemoteSource::Connection,
                                            kMdatConnection,
                                            QStringLiteral("Version"),
                                            true,
                                            QStringLiteral("version"),
                                            {field("version", 'I'), field("datum", 'D'),
                                             field("beschreibung", 'C', 254), field("erweitert", 'C', 254),
                                             field("dateityp", 'C', 50), field("letzte", 'L'),
                                             field("verein", 'C', 4), field("lizenznr", 'C', 50)}};
    return v;
}

bool MdbExport::m_connect_to_mdat() {
    app::App& app = app::oApp();
    const QString data = QFileInfo(app.aktdb).absolutePath();
    const QString res = app.paths().res();
    // When the lookup finds nothing, the expected path is used, so the message about the missing
    // file can name it.
    const QString templ =
        platform::paths::findEntry(res, QStringLiteral("MDAT.ORG"), platform::paths::EntryKind::File)
            .value_or(QDir(res).filePath(QStringLiteral("MDAT.ORG")));
    // An existing folder is taken as found; otherwise this is the path at which it is created
    // below.
    const QString tmp =
        platform::paths::findEntry(data, QStringLiteral("TMP"), platform::paths::EntryKind::Folder)
            .value_or(QDir(data).filePath(QStringLiteral("TMP")));
    // Set before the checks because the messages below name it; m_copy_mdax later takes it as its
    // source.
    _tmp_file = QDir(tmp).filePath(QStringLiteral("MDAT.MDB"));
    // Tested before the folder is created, so a missing template leaves no empty TMP behind.
    if (!fileWithContent(templ))
        return missing(templ);
    if (!QFileInfo(tmp).isDir())
        QDir().mkpath(tmp);
    // The folder itself is looked at again instead of the answer of mkpath, so what counts is
    // whether it is there now.
    if (!QFileInfo(tmp).isDir()) {
        info(QStringLiteral("Verzeichnis %1 konnte nicht erstellt werden.")
                 .arg(QDir::toNativeSeparators(tmp)));
        return false;
    }
    // Every export starts from a fresh copy of the template.
    if (!copyWhole(templ, _tmp_file) || !fileWithContent(_tmp_file))
        return missing(_tmp_file);
    // Both are checked because both enter the connection string, the work copy as DBQ and the data
    // folder as the start of DefaultDir.
    if (!safePath(_tmp_file) || !safePath(data))
        return notConnected(_tmp_file);
    engine::Database& db = app.db();
    // Stored before the views, which refer to it by name.
    if (!datastore::store_connection(db, engine::kAreaSchema, connection_mdatexport(_tmp_file, data)))
        return notConnected(_tmp_file);
    for (const datastore::RemoteViewDef* v : {&view_r_exp_mdax(), &view_r_exp_version()})
        if (!datastore::store_remote_view(db, engine::kAreaSchema, *v))
            return notConnected(_tmp_file);
    return true;
}

bool MdbExport::m_mldg_to_mdax() {
    engine::Database& db = app::oApp().db();
    // Shows the error and gives false, so each failing step below can end with one return. It does
    // not roll back: steps that fail after begin() have to do that themselves.
    auto failed = [](const QString& message, const QString& detail) {
        ui::showErrorBox(0, 0, QStringLiteral("m_mldg_to_mdax"), detail, message);
        return false;
    };
    // The path comes from the stored connection and not from _tmp_file, so this step depends on
    // m_connect_to_mdat having stored it.
    auto stored = datastore::stored_connection(db, engine::kAreaSchema, kMdatConnection);
    if (!stored)
        return failed(stored.error().message, stored.error().detail);
    // The string was stored with native separators, so they are turned back into Qt's form.
    const QString file = QDir::fromNativeSeparators(stored->attribute(QStringLiteral("DBQ")));
    const QString driver = driver_.isEmpty() ? platform::Odbc::accessDriver().value_or(QString()) : driver_;
    if (driver.isEmpty())
        return failed(QStringLiteral("Es ist kein ODBC-Treiber für Access-Datenbanken installiert."), file);
    auto connection = platform::Odbc::connectFileForWriting(driver, file);
    if (!connection)
        return failed(connection.error().message, connection.error().diagnostics);
    platform::OdbcConnection& c = *connection;

    // Runs parallel to the vector of values below: the nth value goes into the nth column, and the
    // widths given to cut there repeat the ones here. A change to one list needs the same change
    // in the other.
    static const Column kColumns[] = {{"mdmldg", 50},   {"mdlizenz", 20}, {"mdliznmr", 50}, {"mdmigl", 20},
                                      {"mdminame", 50}, {"mdmivorn", 50}, {"mdmdatum", 0},  {"mdmvalid", 0},
                                      {"mdebene", 0},   {"mddz", 3},      {"mddkl", 5},     {"mdwahle", 2},
                                      {"mdwahlm", 2},   {"mdverein", 10}, {"mdverid", 0},   {"mdvess", 0},
                                      {"mdvesm", 0},    {"mdvfss", 0},    {"mdvgs", 0}};
    QStringList names, marks;
    // The connection does the quoting, since the quote character differs between ODBC drivers.
    auto table = c.quoteIdentifier(QStringLiteral("MDAX"));
    if (!table)
        return failed(table.error().message, table.error().diagnostics);
    for (const Column& col : kColumns) {
        auto name = c.quoteIdentifier(QString::fromLatin1(col.name));
        if (!name)
            return failed(name.error().message, name.error().diagnostics);
        names << *name;
        marks << QStringLiteral("?");
    }
    // Read before the ODBC transaction begins, so a failed query has nothing to undo. Ordering by
    // rowid gives the exported rows a fixed order.
    auto entries = db.query(
        QStringLiteral("SELECT %1 FROM %2 WHERE mldg_valid = 1 ORDER BY rowid")
            .arg(QLatin1String(kEntry), engine::qualified(engine::kAreaSchema, QStringLiteral("wkmeldg"))));
    if (!entries)
        return failed(entries.error().message, entries.error().detail);

    // From here on the rows are written as a whole: all entries arrive in MDAX or, after a
    // rollback, none.
    if (platform::OdbcStatus s = c.begin(); !s)
        return failed(s.error().message, s.error().diagnostics);
    auto insert =
        c.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(*table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    // The transaction is already open, so it is rolled back before the error is shown.
    if (!insert) {
        (void)c.rollback();
        return failed(insert.error().message, insert.error().diagnostics);
    }
    // Taken once, so all rows carry the same date even if the run passes midnight.
    const QDate today = forms::todayQDate();
    for (const engine::Row& e : *entries) {
        // Index 10 is man_chk in the order of kEntry. Team number and team result are exported
        // only with that mark: man_nr 4 and ergm_mldg 845 go out as 4 and 845 when it is set, and
        // as 0 and 0 when it is not.
        const bool team = e[10].toBool();
        // The indexes follow the order of kEntry, so a column inserted there shifts them. Empty
        // texts and 0.0 hold the places of columns without a source in the entry. erge_mldg is
        // used twice: 280 goes to mdvess as a whole number and to mdvgs as 280.0.
        const std::vector<QVariant> values{cut(e[0], 50),
                                           QString(),
                                           cut(e[1], 50),
                                           cut(e[2], 20),
                                           cut(e[3], 50),
                                           cut(e[4], 50),
                                           today,
                                           e[5].toBool(),
                                           qlonglong(e[6].toInt()),
                                           cut(e[7], 3),
                                           cut(e[8], 5),
                                           QString(),
                                           QString(),
                                           cut(e[9], 10),
                                           qlonglong(team ? e[11].toInt() : 0),
                                           qlonglong(e[12].toInt()),
                                           qlonglong(team ? e[13].toInt() : 0),
                                           0.0,
                                           e[12].toDouble()};
        // The first row refused ends the export and takes back the rows inserted before it.
        if (platform::OdbcStatus s = insert->execute(values); !s) {
            ui::showErrorBox(0, 0, QStringLiteral("m_mldg_to_mdax"), s.error().diagnostics,
                             s.error().message);
            (void)c.rollback();
            return false;
        }
    }
    if (platform::OdbcStatus s = c.commit(); !s)
        return failed(s.error().message, s.error().diagnostics);
    return true;
}

bool MdbExport::m_copy_mdax(const QString& target) {
    // Answers false without a message of its own; ausfuehren reports the failure. This also
    // catches a call before m_connect_to_mdat, when _tmp_file is still empty.
    if (_tmp_file.isEmpty() || !QFileInfo(_tmp_file).isFile() || target.trimmed().isEmpty())
        return false;
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    // The question appears only when the target exists, thanks to the short circuit. Any answer
    // but Ok gives false, so a declined overwrite ends the run in the same way as a failed copy.
    if (QFileInfo::exists(target) &&
        ui::messageBox(
            QStringLiteral("Die Datei \n%1\nist bereits vorhanden.\n\nSoll die Datei überschrieben werden?")
                .arg(QDir::toNativeSeparators(target)),
            QStringLiteral("Export Wettkampfteilnehmer"), ui::Icon::Question,
            ui::Buttons::OkCancel) != ui::Answer::Ok)
        return false;
    // The target is looked at after copying, so success means that a file really stands there.
    return copyWhole(_tmp_file, target) && QFileInfo(target).isFile();
}

bool MdbExport::ausfuehren(const QString& target) {
    QString outcome = QStringLiteral("Meldedaten an MDB übergeben.");
    bool done = false;
    // The else-if chain starts a step only when the one before it succeeded, and replaces the
    // preset success text with that of the step that failed.
    if (!m_connect_to_mdat())
        outcome = QStringLiteral("Verbindung zur MDB konnte nicht aufgebaut werden.");
    else if (!m_mldg_to_mdax())
        outcome = QStringLiteral("Meldungen konnten nicht an MDB übergeben werden.");
    else if (!m_copy_mdax(target))
        outcome = QStringLiteral("Fehler beim kopieren der MDB.");
    else
        done = true;
    // Comes after any message a step has shown itself, so a failure such as a missing template
    // gives two boxes: the cause first, then the outcome with the note that the export was
    // cancelled.
    info(done ? outcome : outcome + QStringLiteral("\nExport wurde abgebrochen."), text::kHinweis);
    return done;
}

// Only asks for a path and writes nothing. The number is trimmed for the proposed name: " 1234 "
// gives "MDAT1234.000".
std::optional<QString> mdb_ziel_waehlen(const QString& folder, const QString& venr) {
    const QString proposed =
        QDir(folder).filePath(QStringLiteral("MDAT") + venr.trimmed() + QStringLiteral(".000"));
    return ui::Dialogs::instance().saveFile(QStringLiteral("Speichern unter"), proposed,
                                            QStringLiteral("000 (*.000)"));
}

void registerMdbExport() {
    app::Procedures::registerProcedure(QStringLiteral("mdb_export"), [](const QVariantList& args) {
        // The first argument is the target path and must be given; the second may be missing and
        // then becomes an empty text.
        if (!app::hasOApp() || args.isEmpty())
            return QVariant(false);
        // A new object for each call, so no _tmp_file of an earlier run is carried over.
        MdbExport run(args.value(1).toString());
        return QVariant(run.ausfuehren(args.at(0).toString()));
    });
}

} // namespace competitions
