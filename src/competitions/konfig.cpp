/*
 * Brings one configuration table of an Access file into the open area's KONFIG, and sets up the
 * copied export database with its stored connection. konfig_import works in a fixed order:
 * arguments and area are checked, the old view is dropped, file and driver are checked, the data
 * source is registered, the view is stored and read, and only then does refill replace the rows.
 * wk_mitgl and the class konfig both lead to that function, the first asking for the file and the
 * second using its own fields. Errors of an import are shown inside it, so callers get just a
 * bool.
 */
#include "competitions/konfig.h"

#include "app/app.h"
#include "app/procedures.h"
#include "competitions/datei_kopie.h"
#include "competitions/frm_konfig_wahl.h"
#include "datastore/gen_mv_dbc.h"
#include "datastore/remote_views.h"
#include "engine/Database.h"
#include "engine/Sql.h"
#include "engine/Transaction.h"
#include "platform/Odbc.h"
#include "platform/PathLookup.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"

#include <QDir>
#include <QFileInfo>

namespace competitions {

using engine::Status;
using engine::Value;

namespace {

const QString kEinbinden = QStringLiteral("Konfiguration einbinden");
const QString kKonfigTable = QStringLiteral("konfig");
// Must equal the name in the definition from remote_view_a_conx: deleting and opening go by this
// constant, storing goes by the definition.
const QString kView = QStringLiteral("a_conx");
const QString kHandbuch = QStringLiteral("\n\nWeitere Infos finden Sie im Handbuch.");

void info(const QString& text, const QString& caption) {
    ui::messageBox(text, caption, ui::Icon::Information);
}

// Case is ignored, so "conk" is accepted like "CONK"; the caller passes its own spelling on to the
// view definition.
bool knownTable(const QString& table) {
    for (const KonfigTabelle& t : kKonfigTabellen)
        if (table.compare(QLatin1String(t.table), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A path that may stand in a connection string or a data source: an existing file, nothing that
// ends or opens an attribute.
bool safeFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile() && !path.contains(u';') && !path.contains(u'{') &&
           !path.contains(u'}');
}

// Reads aktdb from oApp() without asking hasOApp() first, so callers need a running App.
QString dataFolder() {
    return QFileInfo(app::oApp().aktdb).absolutePath();
}

// KONFIG emptied and filled with the view's rows, fields matched by name, in one transaction.
Status refill(engine::Database& db, const datastore::RemoteRows& rows) {
    // Read before the transaction starts, so a missing definition ends the refill with nothing
    // deleted.
    auto def = db.tableDef(engine::kAreaSchema, kKonfigTable);
    if (!def)
        return def.status();
    // Each field of KONFIG that the view has, with the view's column of the same name.
    std::vector<std::pair<const engine::FieldDef*, size_t>> pairs;
    QStringList columns, marks;
    // The fields of KONFIG lead: one without a counterpart in the view is left out of the INSERT,
    // and a view column unknown to KONFIG is ignored. The first match wins through the break, so
    // no field is listed twice when the view repeats a name.
    for (const engine::FieldDef& f : def->fields)
        for (size_t i = 0; i < rows.fields.size(); ++i)
            if (rows.fields[i].name.compare(f.name, Qt::CaseInsensitive) == 0) {
                // The pointer refers into def->fields, so def has to stay alive and unchanged as
                // long as pairs is used.
                pairs.emplace_back(&f, i);
                columns << engine::quoteIdent(f.name);
                marks << QStringLiteral("?");
                break;
            }
    const QString table = engine::qualified(engine::kAreaSchema, kKonfigTable);
    // Every return between here and tx.commit() leaves the work uncommitted; the deletes must
    // therefore stay behind this line.
    engine::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    // KONFIG and its shadow table are emptied in the same transaction, so the two cannot drift
    // apart: both deletes stand or neither does.
    for (const QString& t :
         {table, engine::qualified(engine::kAreaSchema, engine::shadowTableName(kKonfigTable))})
        if (Status s = db.exec(QStringLiteral("DELETE FROM %1").arg(t)); !s)
            return s;
    // An INSERT needs at least one column, so without a common field name only the emptying is
    // carried out.
    if (!pairs.empty()) {
        // Prepared once and run for each row. Columns, marks and pairs grew together, so the nth
        // mark belongs to the nth pair; three common fields give "(?, ?, ?)".
        auto insert =
            db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        if (!insert)
            return insert.status();
        for (const auto& row : rows.rows) {
            std::vector<Value> values;
            for (const auto& [field, column] : pairs) {
                // A copy, because it may be replaced below: 5 March 14:30 becomes 5 March, and an
                // empty date-time becomes an empty date.
                Value v = row[column];
                // The configuration's date and time fields are days here.
                if (v.kind() == Value::Kind::DateTime)
                    v = Value(v.toDateTime().hasValue()
                                  ? engine::Date::fromQDate(v.toDateTime().qdatetime().date())
                                  : engine::Date::empty());
                // Runs after the reduction to a day, so the field's conversion sees a Date. One
                // value that cannot be converted ends the whole refill, not just its row.
                auto converted = engine::forField(*field, v);
                if (!converted)
                    return converted.status();
                values.push_back(*converted);
            }
            if (Status s = insert->bindAll(values); !s)
                return s;
            if (Status s = insert->run(); !s)
                return s;
            // The same statement is bound again for the next row, so it is reset first.
            insert->reset();
        }
    }
    // Still inside the transaction, so a failed reindex also keeps the new rows from being
    // committed.
    if (Status s = db.reindex(engine::kAreaSchema, kKonfigTable); !s)
        return s;
    return tx.commit();
}

} // namespace

bool konfig_import(engine::Database& db, const QString& table, const QString& mdb, const QString& driver) {
    if (table.trimmed().isEmpty() || table.trimmed() == kKeineWahl || !knownTable(table.trimmed())) {
        info(QStringLiteral("Fehlender Parameter 'lcKonfog'"), QStringLiteral("Import Konfiguration"));
        return false;
    }
    if (!app::hasOApp() || app::oApp().aktdb.isEmpty() || !db.areaAttached()) {
        info(QStringLiteral("Keine Datenbank geöffnet."), kEinbinden);
        return false;
    }
    // Dropped before the file is looked at, so a refused file leaves no view of an earlier import
    // behind.
    if (Status s = datastore::delete_remote_view(db, engine::kAreaSchema, kView); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("konfig_import"));
        return false;
    }
    if (mdb.trimmed().isEmpty() || !QFileInfo(mdb).isFile()) {
        info(QStringLiteral("Datenbank nicht gefunden."), kEinbinden);
        return false;
    }
    // The data source keeps the path it is given; a relative one would depend on the working
    // directory at the time it is opened.
    const QString file = QFileInfo(mdb).absoluteFilePath();
    // With neither a given nor an installed driver this is empty, and the next check refuses it
    // with the same message as an unusable path.
    const QString useDriver = driver.isEmpty() ? platform::Odbc::accessDriver().value_or(QString()) : driver;
    const QString refused = QStringLiteral("Verbindung zur Datenbank konnte nicht aufgebaut werden.");
    if (useDriver.isEmpty() || !safeFile(file)) {
        info(refused, kEinbinden);
        return false;
    }
    // Registered at each import, so the data source names the file chosen now when the view is
    // opened through it.
    if (platform::OdbcStatus s = platform::Odbc::registerUserDataSource(
            kDsnKonfig, useDriver, file,
            {{QStringLiteral("Trusted_Connection"), QStringLiteral("yes")},
             {QStringLiteral("Server"), QStringLiteral("(local)")}});
        !s) {
        info(refused, kEinbinden);
        return false;
    }
    const std::optional<datastore::RemoteViewDef> view = datastore::remote_view_a_conx(table.trimmed());
    if (Status s = datastore::store_remote_view(db, engine::kAreaSchema, *view); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("konfig_import"));
        return false;
    }
    // The rows are fetched before KONFIG is created or emptied, so an unreadable source leaves the
    // table as it was.
    auto rows = datastore::open_remote_view(db, engine::kAreaSchema, kView);
    if (!rows) {
        ui::showErrorBox(rows.error(), QStringLiteral("konfig_import"));
        return false;
    }
    if (!db.hasTable(engine::kAreaSchema, kKonfigTable))
        if (Status s = datastore::MakeTable_KONFIG(db); !s) {
            ui::showErrorBox(s.error(), QStringLiteral("konfig_import"));
            return false;
        }
    if (Status s = refill(db, *rows); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("konfig_import"));
        return false;
    }
    info(QStringLiteral("Konfiguration importiert."), kEinbinden);
    return true;
}

bool wk_mitgl_prepare(engine::Database& db) {
    const QString folder = dataFolder();
    const QString copy = QDir(folder).filePath(QStringLiteral("WKEXP.MDB"));
    const QString res = app::oApp().paths().res();
    // The fallback is the expected path, which gives notFound something to show when the lookup
    // finds nothing.
    const QString templ =
        platform::paths::findEntry(res, QStringLiteral("WKEXP.ORG"), platform::paths::EntryKind::File)
            .value_or(QDir(res).filePath(QStringLiteral("WKEXP.ORG")));
    const QString caption = QStringLiteral("WK_MITGL");
    auto notFound = [&](const QString& path) {
        info(
            QStringLiteral("Datei > %1 < konnte nicht gefunden werden.").arg(QDir::toNativeSeparators(path)) +
                kHandbuch,
            caption);
        return false;
    };
    if (!fileWithContent(templ))
        return notFound(templ);
    if (!copyWhole(templ, copy))
        return notFound(copy);

    const QString nativeCopy = QDir::toNativeSeparators(copy);
    const QString nativeFolder = QDir::toNativeSeparators(folder);
    const QString paths = QStringLiteral("DBQ=%1;DefaultDir=%2;").arg(nativeCopy, nativeFolder);
    datastore::NamedConnection c;
    c.name = QStringLiteral("WKExport");
    auto stored = datastore::stored_connection(db, engine::kAreaSchema, c.name);
    if (stored) {
        // The stored string keeps its own parts before DBQ and from FIL on.
        const QString old = stored->connectString;
        // Example: from "DSN=A;DBQ=C:\old.mdb;DefaultDir=C:\;FIL=MS Access;UID=admin;" the parts
        // "DSN=A;" and "FIL=MS Access;UID=admin;" stay, and everything between them gives way to
        // the new DBQ and DefaultDir.
        const qsizetype dbq = old.indexOf(QStringLiteral("DBQ="), 0, Qt::CaseInsensitive);
        const qsizetype fil = old.indexOf(QStringLiteral("FIL="), 0, Qt::CaseInsensitive);
        // Taken over whole so that the connection's other settings survive; only the string is
        // then rebuilt.
        c = *stored;
        c.connectString = (dbq < 0 ? old : old.left(dbq)) + paths + (fil < 0 ? QString() : old.mid(fil));
    } else {
        c.connectString =
            QStringLiteral("DSN=Microsoft Access-Datenbank;") + paths +
            QStringLiteral("DriverId=281;FIL=MS Access;MaxBufferSize=2048;PageTimeout=5;UID=admin;");
    }
    // Checked before storing, and only after the copy was made, since safeFile wants an existing
    // file. The copy lies in the folder, so its check covers DefaultDir as well as DBQ.
    if (!safeFile(copy) || !datastore::store_connection(db, engine::kAreaSchema, c)) {
        info(QStringLiteral("Verbindung zu > %1 < konnte nicht aufgebaut werden.").arg(nativeCopy) +
                 kHandbuch,
             caption);
        return false;
    }
    return true;
}

bool wk_mitgl(const QVariantList& args) {
    if (args.isEmpty()) {
        info(QStringLiteral("Übergabeparameter fehlt."), QStringLiteral("Modul 'WK_MITGL'"));
        return false;
    }
    // Text that is no number gives 0, which counts as another action and answers true.
    const int action = args.at(0).toInt();
    if (action == 1)
        return app::hasOApp() && wk_mitgl_prepare(app::oApp().db());
    if (action != 3)
        return true;
    if (!app::hasOApp())
        return false;
    // value() yields an empty text for a missing argument: no table name is then refused by
    // konfig_import, and no driver means the installed one.
    const QString table = args.value(1).toString().trimmed();
    const QString driver = args.value(2).toString();
    QString file;
    // If this fails, no dialog appears and the file stays empty; konfig_import meets the same
    // condition before it looks at the file and shows the fitting message. A cancelled dialog also
    // leaves the file empty.
    if (knownTable(table) && !app::oApp().aktdb.isEmpty()) {
        // Asked for only once the table and the area are known.
        file = ui::Dialogs::instance()
                   .openFile(QStringLiteral("Konfigurationsdatei öffnen"), dataFolder(),
                             QStringLiteral("MDB (*.mdb *.MDB)"))
                   .value_or(QString());
    }
    return konfig_import(app::oApp().db(), table, file, driver);
}

// The constructor is private, so the area is checked here once; the methods use oApp() without
// asking again and rely on the area staying open.
std::unique_ptr<konfig> konfig::create() {
    if (!app::hasOApp() || app::oApp().aktdb.isEmpty() || !app::oApp().db().areaAttached())
        return nullptr;
    std::unique_ptr<konfig> k(new konfig);
    k->_path_konfig_dbf = QDir(dataFolder()).filePath(QStringLiteral("Konfig.dbf"));
    return k;
}

bool konfig::m_konfig_table_found() {
    engine::Database& db = app::oApp().db();
    if (!db.hasTable(engine::kAreaSchema, kKonfigTable)) {
        info(QStringLiteral("Tabelle\n%1\n konnte nicht gefunden werden.\nSie wird jetzt angelegt.")
                 .arg(QDir::toNativeSeparators(_path_konfig_dbf)),
             QStringLiteral("Konfiguration"));
        if (Status s = datastore::MakeTable_KONFIG(db); !s)
            ui::showErrorBox(s.error(), QStringLiteral("m_konfig_table_found"));
    }
    // Asked again instead of trusting the creation's status, so after a failed creation the error
    // box is followed by false.
    return db.hasTable(engine::kAreaSchema, kKonfigTable);
}

// Unlike m_konfig_table_found this creates nothing and shows nothing: a missing table or a failed
// count simply means no data.
bool konfig::m_konfig_hat_daten() {
    engine::Database& db = app::oApp().db();
    if (!db.hasTable(engine::kAreaSchema, kKonfigTable))
        return false;
    auto n = db.queryValue(
        QStringLiteral("SELECT count(*) FROM %1").arg(engine::qualified(engine::kAreaSchema, kKonfigTable)));
    return n && n->toInt() > 0;
}

// While _konfig_wahl is still "X", konfig_import refuses with its message about the missing
// parameter.
bool konfig::m_konfig_import() {
    return konfig_import(app::oApp().db(), _konfig_wahl, _path_konfig_mdb, _driver);
}

// Has to run before wk_mitgl or the chooser is requested by name.
void registerKonfig() {
    app::Procedures::registerProcedure(QStringLiteral("wk_mitgl"),
                                       [](const QVariantList& args) { return QVariant(wk_mitgl(args)); });
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_konfig_wahl"),
        [](const QVariantList&) -> QWidget* { return new frm_konfig_wahl; });
}

} // namespace competitions
