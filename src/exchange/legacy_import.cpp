/*
 * Fills an empty area from an Access database and makes both imports callable by name. A run binds
 * the ODBC sources, checks the source's version through a first view, defines one view per source
 * and target pair, and then transfers and completes the rows in a single transaction. The Import
 * object holds the state of one run: the legacy::Run that reads and writes the rows, the views to
 * be dropped and the table lists already read. Checks come before writes, so a wrong file is
 * refused before a member row is touched. Errors are shown to the user where they occur, and the
 * return value tells only whether the area was refused for holding members.
 */
#include "exchange/legacy_import.h"

#include "app/app.h"
#include "app/presence.h"
#include "app/procedures.h"
#include "datastore/remote_views.h"
#include "datastore/system_tables.h"
#include "engine/Transaction.h"
#include "exchange/imptbl.h"
#include "exchange/kelvor_import.h"
#include "exchange/legacy_run.h"
#include "platform/Odbc.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QFileInfo>

#include <algorithm>
#include <map>

namespace exchange {

using engine::EngineError;
using engine::Status;
using legacy::Kind;

namespace {

const QString kImport = QStringLiteral("Import");
const QString kDatenimport = QStringLiteral("Datenimport");
// Serves both as the name the procedure is registered under and as the source named in error
// boxes, so changing it changes how the import is called.
const QString kProcedure = QStringLiteral("ImportFromAccess20");
const QString kFehlerStatus = QStringLiteral("Ein Fehler ist aufgetreten. Daten nicht importiert...");

// The version tables of the two kinds.
const QString kVersionTableM = QStringLiteral("tblVersion");
const QString kVersionTableV = QStringLiteral("ImportInfo");

// One transfer: stable is the table in the source database, dtable the target table in the area.
struct Pair {
    QString stable;
    QString dtable;
};

// The distinct pairs of the kind, by target and then by source.
std::vector<Pair> transferList(const std::vector<ImptblRow>& rows, Kind kind) {
    std::vector<Pair> pairs;
    for (const ImptblRow& r : rows) {
        // Each kind has its own flag in the driver table, so one row can serve both kinds, one or
        // neither. Rows lacking a source or target name cannot be transferred and are dropped.
        if (!(kind == Kind::M ? r.impflag : r.imp_vb) || r.dtable.isEmpty() || r.stable.isEmpty())
            continue;
        // Equality here is case-sensitive while the sort below is not, so two spellings of one
        // name remain two pairs standing side by side.
        const bool seen = std::any_of(pairs.begin(), pairs.end(), [&](const Pair& p) {
            return p.stable == r.stable && p.dtable == r.dtable;
        });
        if (!seen)
            pairs.push_back({r.stable, r.dtable});
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        if (const int c = a.dtable.compare(b.dtable, Qt::CaseInsensitive); c != 0)
            return c < 0;
        return a.stable.compare(b.stable, Qt::CaseInsensitive) < 0;
    });
    return pairs;
}

// Lives for one call of ImportFromAccess20. It keeps only a reference to the parameters, which
// must outlive it.
class Import {
public:
    // The type is trimmed and uppercased, so " m " selects M; an empty text selects V.
    Import(app::App& app, const LegacyImportParams& p)
        : app_(app), p_(p), kind_(p._importtyp.trimmed().toUpper() == QLatin1String("M") ? Kind::M : Kind::V),
          run_(app.db(), kind_, app.aktbereich) {}
    // Catches the paths that return without dropping the views themselves. After an earlier drop
    // the list is empty and this does nothing.
    ~Import() { dropViews(); }

    bool go();

private:
    void say(const QString& text) {
        if (p_.txt_aktion)
            p_.txt_aktion(text);
    }
    // Common end of a failed run. It returns true because false is reserved for an area that
    // already holds members.
    bool failed() {
        dropViews();
        say(kFehlerStatus);
        return true;
    }
    bool error(const EngineError& e) {
        ui::showErrorBox(e, kProcedure);
        return failed();
    }
    bool bind(const QString& dsn, const QString& file);
    std::optional<bool> versionMatches();
    Status defineView(const QString& name, const QString& dsn, const QString& table, const QString& target);
    void dropViews();

    app::App& app_;
    const LegacyImportParams& p_;
    // Must stay declared before run_, since members are initialised in declaration order and run_
    // is built from it.
    Kind kind_;
    legacy::Run run_;
    QStringList views_;                     // defined in the area, dropped at the end
    std::map<QString, QStringList> tables_; // the tables of each data source, read once
};

// Registers the data source for the file and opens it for the run.
bool Import::bind(const QString& dsn, const QString& file) {
    QString driver = p_.driver;
    // A driver named in the parameters takes precedence; the installed one is looked up only when
    // none is given.
    if (driver.isEmpty())
        driver = platform::Odbc::accessDriver().value_or(QString());
    // A missing driver is turned into the same status type as a failed registration, so both end
    // in the one message below.
    platform::OdbcStatus registered =
        driver.isEmpty()
            ? platform::OdbcStatus(platform::OdbcError{
                  QStringLiteral("Es ist kein ODBC-Treiber für Access-Datenbanken installiert."), {}})
            : platform::Odbc::registerUserDataSource(
                  dsn, driver, file.trimmed(),
                  {{QStringLiteral("Trusted_Connection"), QStringLiteral("yes")},
                   {QStringLiteral("Server"), QStringLiteral("(local)")}});
    QString why = registered ? QString() : registered.error().message;
    if (registered) {
        // The connection is opened by the source name just registered, then handed over to run_,
        // which the later view definitions and reads use.
        auto connection = platform::Odbc::connectDataSource(dsn);
        if (connection)
            run_.addConnection(dsn, std::move(connection).value());
        else
            why = connection.error().message;
    }
    if (why.isEmpty())
        return true;
    ui::messageBox(QStringLiteral("Verbindung zur Datenbank konnte nicht aufgebaut werden.\n") + why,
                   QStringLiteral("Import Daten"), ui::Icon::None);
    return false;
}

Status Import::defineView(const QString& name, const QString& dsn, const QString& table,
                          const QString& target) {
    // The view is defined only over a table its source has.
    platform::OdbcConnection* c = run_.connection(dsn);
    // The source must have been bound first; a view on an unbound source ends here with an error
    // instead of failing at the first read.
    if (!c)
        return EngineError{engine::ErrGeneric,
                           QStringLiteral("Die ODBC-Datenquelle \"%1\" ist nicht verbunden.").arg(dsn),
                           {}};
    // The table list is fetched at the first view of a source and reused for the rest, which
    // spares a catalogue query per view.
    if (!tables_.count(dsn)) {
        auto tables = c->tables();
        if (!tables)
            return EngineError{engine::ErrGeneric, tables.error().message, tables.error().diagnostics};
        tables_[dsn] = *tables;
    }
    // Upper and lower case are ignored, so the driver table may spell a source table differently
    // from the database.
    if (!tables_[dsn].contains(table, Qt::CaseInsensitive))
        return EngineError{
            engine::ErrNotFound,
            QStringLiteral("Die Ansicht %1 kann nicht angelegt werden: die Tabelle %2 fehlt in der "
                           "Import-Datenbank.")
                .arg(name, table),
            dsn};
    // Clears a definition of the same name first, for instance one left by a run that was broken
    // off.
    if (Status s = datastore::delete_remote_view(app_.db(), engine::kAreaSchema, name); !s)
        return s;
    datastore::RemoteViewDef def;
    def.name = name;
    def.sourceKind = datastore::RemoteSource::DataSource;
    def.source = dsn;
    def.remoteTable = table;
    if (Status s = datastore::store_remote_view(app_.db(), engine::kAreaSchema, def); !s)
        return s;
    // Noted only once the definition is stored. If the surrounding transaction is rolled back the
    // name stays in the list, and dropViews then asks to delete it all the same.
    views_ << name;
    // The run finds a view by its target, not its name: the view "rmitgl" is asked for as "mitgl".
    run_.addView({name, target, dsn, table});
    return {};
}

// Can be called repeatedly, as failure paths and the destructor both reach it. It opens its own
// transaction, so a transaction of the import must be finished before.
void Import::dropViews() {
    if (views_.isEmpty())
        return;
    engine::Transaction dropping(app_.db());
    Status s = dropping.begun();
    for (const QString& name : views_)
        if (s)
            s = datastore::delete_remote_view(app_.db(), engine::kAreaSchema, name);
    if (s)
        s = dropping.commit();
    if (!s)
        ui::showErrorBox(s.error(), kProcedure);
    // Cleared after a failure as well, so the destructor does not try again and show the same
    // error twice.
    views_.clear();
}

// Whether the source is of the version the kind expects; nullopt after an error (shown).
std::optional<bool> Import::versionMatches() {
    // Defines and reads the version table before any other view, so a wrong file is recognised
    // early. Its target "_version" only serves to find the rows again.
    const bool m = kind_ == Kind::M;
    const QString table = m ? kVersionTableM : kVersionTableV;
    if (Status s = defineView(kVersionView, kDsnAccess, table, QStringLiteral("_version")); !s) {
        // This already shows the error, drops the views and sets the status text, so the caller
        // has nothing left to do but return.
        error(s.error());
        return std::nullopt;
    }
    auto rows = run_.rows(QStringLiteral("_version"));
    if (!rows) {
        error(rows.error());
        return std::nullopt;
    }
    // For kind V the option selects the expected text: 2 expects "KR". A value outside 1 to 3
    // leaves it empty, and the final test then refuses every source.
    const QString expected = m                       ? QStringLiteral("02.12")
                             : p_.optImpBereich == 1 ? QStringLiteral("VE")
                             : p_.optImpBereich == 2 ? QStringLiteral("KR")
                             : p_.optImpBereich == 3 ? QStringLiteral("BE")
                                                     : QString();
    auto column = (*rows)->required(m ? QStringLiteral("dtaversion") : QStringLiteral("exportbereich"));
    if (!column) {
        error(column.error());
        return std::nullopt;
    }
    // A version table without rows is a wrong version.
    return !expected.isEmpty() && !(*rows)->rows.empty() &&
           (*rows)->rows.front()[size_t(*column)].toText().contains(expected);
}

// Goes from cheap checks to writes: empty area, sole use, file names, connections, version, driver
// table, views, rows. The sole use of the area is held until this method returns, so it also
// covers dropping the views.
bool Import::go() {
    engine::Database& db = app_.db();
    auto members = db.queryValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM area.mitgl)"));
    if (!members) {
        ui::showErrorBox(members.error(), kProcedure);
        return true;
    }
    // The only path that returns false.
    if (members->toBool()) {
        ui::messageBox(QStringLiteral("Import kann nicht auf vorhandene Daten erfolgen."), kImport,
                       ui::Icon::None);
        return false;
    }
    // The import fills the whole area: no other program may work in it meanwhile.
    const app::AreaToItself alone(app_);
    if (!alone.ok()) {
        ui::messageBox(QStringLiteral("Import nicht möglich.\n") + app::kBereichAndererArbeitsplatz, kImport,
                       ui::Icon::Information);
        return true;
    }
    if (p_.txt_file.trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Import-Datenbank nicht angegeben."), kDatenimport,
                       ui::Icon::Information);
        return failed();
    }
    say(QStringLiteral("Einbinden der Mitgliederdatenbank..."));
    if (!bind(kDsnAccess, p_.txt_file))
        return failed();
    // The program file is needed, and its path demanded, only when the dues rates are wanted.
    const bool beitrag = p_.optBeitrag == 1;
    if (beitrag) {
        if (p_.txt_prg_file.trimmed().isEmpty()) {
            ui::messageBox(QStringLiteral("Speicherplatz der Datei ") + kProgrammdatei +
                               QStringLiteral(" nicht angegeben."),
                           kDatenimport, ui::Icon::Information);
            return failed();
        }
        say(QStringLiteral("Einbinden der Programmdatei..."));
        if (!bind(kDsnProgramm, p_.txt_prg_file))
            return failed();
    }

    say(QStringLiteral("Prüfe Version der Import-Daten..."));
    const std::optional<bool> version = versionMatches();
    // The error has been shown and cleaned up inside versionMatches, so calling failed() again is
    // not needed.
    if (!version)
        return true;
    if (!*version) {
        ui::messageBox(
            kind_ == Kind::M
                ? QStringLiteral("Die Daten die importiert werden sollen entsprechen nicht der erwarteten "
                                 "Version.")
                : QStringLiteral("Die Importdaten entsprechen nicht der erwarteten Version."),
            kImport, ui::Icon::None);
        return failed();
    }

    // The shipped driver table, loaded when it is new or newer (as the start's reorganisation does).
    if (Status s = datastore::ensure_system_tables(db, app_.akt_tblsys); !s)
        return error(s.error());
    auto imptbl = read_imptbl(db, false);
    if (!imptbl)
        return error(imptbl.error());
    const std::vector<Pair> pairs = transferList(*imptbl, kind_);
    {
        // The views' definitions are written together.
        engine::Transaction defining(db);
        Status s = defining.begun();
        for (const Pair& pair : pairs) {
            if (!s)
                break;
            say(QStringLiteral("Einbinden der Tabelle ") + pair.dtable.toUpper());
            // The rates are the one target read from the program database. Without the dues option
            // that source is not bound, so the pair is passed over and complete() leaves out the
            // dues steps.
            const bool program = pair.dtable == QLatin1String("beitrag");
            if (program && !beitrag)
                continue;
            s = defineView(QStringLiteral("r") + pair.dtable, program ? kDsnProgramm : kDsnAccess,
                           pair.stable, pair.dtable);
        }
        if (s)
            s = defining.commit();
        if (!s) {
            (void)defining.rollback();
            // Comes after the rollback because error() drops the views in a transaction of its
            // own.
            return error(s.error());
        }
    }

    // Everything the transfer and the completion write is one transaction: a failure leaves the
    // area, its users and its competition year as they were.
    std::optional<EngineError> failure;
    {
        // Separate from the view transaction above, so the views are already committed when the
        // rows are read through them.
        engine::Transaction tx(db);
        Status s = tx.begun();
        for (const Pair& pair : pairs) {
            if (!s)
                break;
            say(QStringLiteral("Import der Daten aus Tabelle...") + pair.dtable.toUpper());
            // The pairs are taken in the same sorted order as for the views. The first failure
            // stops the loop and skips both completion and commit.
            s = run_.ImpDataFromTable(pair.dtable);
        }
        if (s)
            s = run_.complete(beitrag, [this](const QString& text) { say(text); });
        if (s)
            s = tx.commit();
        if (!s) {
            // Stored outside the block, so the error box appears, and the views are dropped, only
            // after the transaction has ended.
            failure = s.error();
            (void)tx.rollback();
        }
    }
    if (failure)
        return error(*failure);
    // The running application takes over the competition year only after the commit; set earlier,
    // it would differ from the database after a rollback.
    if (run_.wkjahr())
        app_.nwkjahr = *run_.wkjahr();
    // Dropped before the success message, so the views do not remain while the box waits for the
    // user.
    dropViews();
    ui::messageBox(QStringLiteral("Daten importiert."), kImport, ui::Icon::Information);
    say(QStringLiteral("Daten importiert..."));
    return true;
}

} // namespace

// Missing keys give empty texts and 0, except optImpBereich, which becomes 1 (club). A value there
// that is no number becomes 0, which a kind V import refuses as a wrong version. The progress
// callback is not part of the map and stays unset.
LegacyImportParams LegacyImportParams::fromMap(const QVariantMap& values) {
    LegacyImportParams p;
    p.txt_file = values.value(QStringLiteral("txt_file")).toString();
    p.txt_prg_file = values.value(QStringLiteral("txt_prg_file")).toString();
    p.optBeitrag = values.value(QStringLiteral("optBeitrag")).toInt();
    p.optImpBereich = values.value(QStringLiteral("optImpBereich"), 1).toInt();
    p._importtyp = values.value(QStringLiteral("_importtyp")).toString();
    p.driver = values.value(QStringLiteral("driver")).toString();
    return p;
}

bool ImportFromAccess20(const LegacyImportParams& params) {
    // Without an application object there is no area to fill, so nothing happens and the result is
    // still true.
    if (!app::hasOApp())
        return true;
    Import run(app::oApp(), params);
    return run.go();
}

void registerLegacyProcedures() {
    // No menu starts either import: they are reached by name only.
    app::Procedures::registerProcedure(kProcedure, [](const QVariantList& args) {
        // A call without arguments yields an empty map, hence an empty file name, which go()
        // reports as missing.
        LegacyImportParams p = LegacyImportParams::fromMap(args.value(0).toMap());
        p.txt_aktion = [](const QString& text) {
            if (app::hasOApp())
                app::oApp().screen_statusbar_send_message(text);
        };
        return QVariant(ImportFromAccess20(p));
    });
    app::Procedures::registerProcedure(QStringLiteral("ImportFromKELVOR"), [](const QVariantList& args) {
        // A missing argument becomes an empty path, for which the import returns false and changes
        // nothing.
        return QVariant(ImportFromKELVOR(args.value(0).toString()));
    });
}

} // namespace exchange
