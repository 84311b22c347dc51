// The synchronisation of an area with a later package (steps 1 to 50, the package's loading and
// checks included) against the raw baseline in the same run: `sqlite3`'s `.import` of the same
// text tables into staging tables, then set-based prepared SQL in one transaction making the same
// row changes (member fields, the 23 fields of every competition row, the sub-tables' inserts and
// deletes, the reference reloads) on a copy of the same first-imported area. The backup before
// the run and the protocol print are timed on their own. Packages come from the generator: the
// first one imported, the later one with its changes (PackageShape::later).
//
//   build/bench/abgleich_bench [members ...] (default 10000 100000; median of 3 runs each)
#include "app/app.h"
#include "datastore/mv_backup.h"
#include "datastore/system_tables.h"
#include "engine/Sql.h"
#include "engine/SqlFunctions.h"
#include "exchange/abgleich_run.h"
#include "exchange/cur_def.h"
#include "exchange/first_import.h"
#include "exchange/frm_abgleich.h"
#include "exchange/imptbl.h"
#include "forms/clock.h"
#include "forms/tbl_prot.h"
#include "platform/Shell.h"

#include "bench_area.h"
#include "package_generator.h"
#include "raw_sqlite.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

namespace {

using bench::exec;

// The durations are milliseconds of one run, taken from nsecsElapsed() / 1e6; protocol is a row
// count of sys.tbl_prot, not a time.
struct Times {
    double ours = 0, raw = 0, backup = 0, print = 0;
    int protocol = 0;
};

// The prefix goes in front of the quoted name, so {"mnr", "ort"} with "p." becomes p."mnr",
// p."ort". rawSync's replace() calls search for exactly this form.
QString cols(const QStringList& fields, const QString& prefix = {}) {
    QStringList out;
    for (const QString& f : fields)
        out << prefix + engine::quoteIdent(f);
    return out.join(QStringLiteral(", "));
}

// UPDATE <t> SET (fields) = (the package row's) WHERE the key matches; then the missing keys added.
QString updateByKey(const QString& t, const QStringList& fields, const QString& key) {
    // The EXISTS guard leaves rows without a package counterpart alone; without it the subquery
    // would find nothing and set their fields to NULL. If a key occurs twice in the package, the
    // row staged last wins through the descending rowid. The unary plus keeps SQLite from walking
    // the table in rowid order to satisfy the sort, so an index on the key stays attractive.
    return QStringLiteral(
               "UPDATE %1 SET (%2) = (SELECT %3 FROM p_%4 p WHERE %5 ORDER BY +p.rowid DESC LIMIT 1) "
               "WHERE EXISTS (SELECT 1 FROM p_%4 p WHERE %5)")
        .arg(engine::quoteIdent(t), cols(fields), cols(fields, QStringLiteral("p.")), t, key);
}
// The condition in `also` restricts which package rows may be added; its default "1" is true for
// every row. The competition rows use it to demand that the member exists.
QString insertMissing(const QString& t, const QStringList& fields, const QString& key,
                      const QString& also = "1") {
    // The rows go in by package rowid, which keeps the order of the text file. Keys written as
    // +table.venr switch off index use for that term in SQLite, so the lookup is steered to the
    // mkqnr term beside it.
    return QStringLiteral(
               "INSERT INTO %1 (%2) SELECT %3 FROM p_%4 p WHERE %6 AND NOT EXISTS (SELECT 1 FROM %1 "
               "WHERE %5) ORDER BY p.rowid")
        .arg(engine::quoteIdent(t), cols(fields), cols(fields, QStringLiteral("p.")), t, key, also);
}

// Works on a connection of its own to the container copy, from staging to commit, and gives true
// only if every executed step succeeded. The names p_<table> built here are the ones updateByKey
// and insertMissing refer to.
bool rawSync(const QString& container, const std::vector<exchange::ImptblRow>& rows, const QString& folder) {
    sqlite3* db = bench::openRaw(container);
    if (!db)
        return false;
    // Staging runs inside the same transaction as the changes, so the whole raw run pays for a
    // single commit.
    bool ok = exec(db, QStringLiteral("BEGIN"));
    // The package: every text table staged as texts, then typed as the reader stores it.
    for (const auto& row : rows) {
        const auto def = exchange::parse_cur_def(row.cur_def, row.dtable);
        const QString file = QStringLiteral("%1/downloads/_9999/%2.txt").arg(folder, row.dtable);
        // A table without a usable definition or text file is skipped and gets no p_ table; a
        // later statement that names it then fails and ends the run. After a first failure the
        // remaining tables are passed over as well.
        if (!ok || !def || !QFile::exists(file))
            continue;
        // Two column lists grow in step: plain TEXT columns for the import and conversion
        // expressions under the same names for the typed copy.
        QStringList staging, typed;
        for (const auto& c : def->columns) {
            staging << engine::quoteIdent(c.field.name) + QStringLiteral(" TEXT");
            typed << bench::converted(c.field) + QStringLiteral(" AS ") + engine::quoteIdent(c.field.name);
        }
        // The short-circuit keeps the order create, import, convert. ORDER BY rowid carries the
        // file order into p_<table>, which updateByKey needs to pick the last of duplicate keys. A
        // table made by CREATE TABLE AS has no indexes, hence the CREATE INDEX statements that
        // follow.
        ok = exec(db, QStringLiteral("CREATE TEMP TABLE s_%1 (%2)").arg(row.dtable, staging.join(u','))) &&
             bench::importFile(db, file, QStringLiteral("s_") + row.dtable, int(def->columns.size())) &&
             exec(db, QStringLiteral("CREATE TEMP TABLE p_%1 AS SELECT %2 FROM s_%1 ORDER BY rowid")
                          .arg(row.dtable, typed.join(u',')));
    }
    // The order matters: the package indexes come before the key lookups, and new members are
    // added before the competition, league and honour rows that are inserted only for existing
    // members. For mitgl, the two replace() calls alter just the source side, because only those
    // names carry "p.": mnr is filled from mkqnr and eintritt from eintrzorv. COMMIT has to stay
    // the last entry.
    const QStringList statements{
        "CREATE INDEX temp.p_mitgl_k ON p_mitgl (mkqnr)",
        "CREATE INDEX temp.p_mitglve_k ON p_mitglve (mkqnr, venr)",
        "CREATE INDEX temp.p_mitglwk_k ON p_mitglwk (mkqnr)",
        "CREATE INDEX temp.p_mitgldz_k ON p_mitgldz (mkqnr, venr, dz)",
        "CREATE INDEX temp.p_mitglak_k ON p_mitglak (mkqnr)",
        // Members: the personal data and entry dates; new members added.
        updateByKey("mitgl",
                    {"mnr", "titel", "fname", "vname", "straße", "land", "plz", "ort", "geboren", "nation",
                     "eintrdsb", "eintrzorv", "eintritt"},
                    "p.mkqnr = mitgl.mkqnr")
            .replace("p.\"mnr\"", "p.mkqnr")
            .replace("p.\"eintritt\"", "p.eintrzorv"),
        QStringLiteral(
            "INSERT INTO mitgl (mnr, mkqnr, fname, vname, \"straße\", land, plz, ort, geboren, nation, "
            "aendat, geschlecht, eintritt, eintrzorv, eintrdsb, titel, gebort, status, anrede) SELECT "
            "mkqnr, mkqnr, fname, vname, \"straße\", land, plz, ort, geboren, nation, aendat, "
            "upper(geschlecht), eintrzorv, eintrzorv, eintrdsb, trim(titel), trim(gebort), 1, 'Frau' "
            "FROM p_mitgl p WHERE NOT EXISTS (SELECT 1 FROM mitgl m WHERE m.mkqnr = p.mkqnr)"),
        // Memberships.
        updateByKey("mitglve", {"eindat", "ausdat", "status", "stve", "mibuch"},
                    "p.mkqnr = mitglve.mkqnr AND p.venr = mitglve.venr"),
        insertMissing("mitglve", {"mkqnr", "venr", "eindat", "ausdat", "status", "stve", "mibuch"},
                      "mitglve.mkqnr = p.mkqnr AND +mitglve.venr = p.venr"),
        "DELETE FROM mitglve WHERE venr <> '9999' AND NOT EXISTS (SELECT 1 FROM p_mitglve p WHERE p.mkqnr = "
        "mitglve.mkqnr AND p.venr = mitglve.venr)",
        // Competition data: the 23 fields of every row.
        updateByKey("mitglwk",
                    {"passnr",     "freigabe",   "wkpass",    "klassenent", "startber", "passdat",
                     "passguelt",  "passstatus", "behindert", "akwahl_j",   "wk_fern",  "a_start_be",
                     "a_start_ak", "wk_liga",    "wk_aktiv",  "freigabenr", "soerlkk",  "soerlkkab",
                     "soerlkkbis", "soerl",      "soerlab",   "soerlbis"},
                    "p.mkqnr = mitglwk.mkqnr"),
        insertMissing("mitglwk", {"mkqnr", "passnr", "wkpass", "startber", "passstatus"},
                      "mitglwk.mkqnr = p.mkqnr", "EXISTS (SELECT 1 FROM mitgl m WHERE m.mkqnr = p.mkqnr)"),
        // Start permissions, disabilities, leagues, honours, age classes.
        updateByKey("mitgldz", {"vnameext", "dzpass", "dzfreigabe", "dzwk", "werttyp"},
                    "p.mkqnr = mitgldz.mkqnr AND p.venr = mitgldz.venr AND p.dz = mitgldz.dz"),
        insertMissing("mitgldz",
                      {"mkqnr", "venr", "dz", "vnameext", "dzpass", "dzfreigabe", "dzwk", "werttyp"},
                      "mitgldz.mkqnr = p.mkqnr AND +mitgldz.venr = p.venr AND +mitgldz.dz = p.dz"),
        "DELETE FROM mitgldz WHERE NOT EXISTS (SELECT 1 FROM p_mitgldz p WHERE p.mkqnr = mitgldz.mkqnr AND "
        "p.venr "
        "= mitgldz.venr AND p.dz = mitgldz.dz)",
        "DELETE FROM mitglbh WHERE NOT EXISTS (SELECT 1 FROM p_mitglbh p WHERE p.mkqnr IS mitglbh.mkqnr)",
        "DELETE FROM mitglli",
        "INSERT INTO mitglli (mkqnr, venr, li, lidz, wkjahr, eintragdat) SELECT mkqnr, venr, li, lidz, "
        "wkjahr, "
        "eintragdat FROM p_mitglli p WHERE EXISTS (SELECT 1 FROM mitgl m WHERE m.mkqnr = p.mkqnr)",
        "DELETE FROM mitgleh WHERE eh < 300",
        "INSERT INTO mitgleh (mkqnr, eh, ehjahr) SELECT mkqnr, eh, ehjahr FROM p_mitgleh p WHERE EXISTS "
        "(SELECT 1 "
        "FROM mitgl m WHERE m.mkqnr = p.mkqnr)",
        "DELETE FROM mitglak WHERE mkqnr IN (SELECT mkqnr FROM p_mitglak)",
        "INSERT INTO mitglak (mkqnr, akprim, hauptak, wahlak, dateintr, datwahl, hinweis) SELECT mkqnr, "
        "akprim, "
        "coalesce(hauptak, 1), coalesce(wahlak, 0), dateintr, datwahl, coalesce(hinweis, '<Hinweis>') FROM "
        "p_mitglak",
        "UPDATE mitglfkt SET orgebene = 'VE' WHERE fkt BETWEEN 9 AND 59",
        // The reference tables reloaded, the club directory in place.
        "DELETE FROM ak; DELETE FROM akhg; DELETE FROM \"as\"; DELETE FROM dz; DELETE FROM li; DELETE FROM "
        "lidz; "
        "DELETE FROM sk; DELETE FROM sb; DELETE FROM erlwaffg; DELETE FROM la; DELETE FROM telbez",
        "INSERT INTO ak SELECT * FROM p_ak", "INSERT INTO akhg SELECT * FROM p_akhg",
        "INSERT INTO \"as\" (\"as\", asbez, asog, asug) SELECT * FROM p_as",
        "INSERT INTO dz SELECT * FROM p_dz", "INSERT INTO li SELECT * FROM p_li",
        "INSERT INTO lidz SELECT * FROM p_lidz", "INSERT INTO sk SELECT * FROM p_sk",
        "INSERT INTO sb SELECT * FROM p_sb",
        "INSERT INTO erlwaffg (regel, disz, aug, aog, miterl, kennung) SELECT * FROM p_erlwaffg",
        "INSERT INTO la SELECT * FROM p_la", "INSERT INTO telbez SELECT * FROM p_telbez",
        "DELETE FROM lvve WHERE venr NOT IN (SELECT venr FROM p_lvve)",
        updateByKey("lvve",
                    {"kurzbez1", "kurzbez2", "langbez", "zusatz1", "straße", "plz", "ort", "fax", "email",
                     "bsbnr", "telefon", "vereinsort", "sk", "sb"},
                    "p.venr = lvve.venr"),
        "COMMIT"};
    // After a failed statement the rest are skipped, COMMIT included.
    for (const QString& st : statements)
        if (ok)
            ok = exec(db, st);
    // Closing with the transaction still open rolls it back, so a failed run leaves the copy
    // unchanged; the temporary tables vanish with the connection.
    sqlite3_close(db);
    return ok;
}

// Builds a new area for each call, so no run meets rows changed by an earlier one. The figures in
// t are complete only when the result is true.
bool runOnce(int members, Times& t) {
    bench::ProgramArea area;
    // Returns false so that a failing step can report and leave in one statement.
    auto fail = [](const char* what) {
        std::fprintf(stderr, "%s failed\n", what);
        return false;
    };
    if (!area.ok())
        return fail("the area");
    app::App& app = area.app();
    engine::Database& db = app.db();
    if (!datastore::ensure_system_tables(db, app.akt_tblsys).ok())
        return fail("the system tables");
    const bench::PackageShape first{members};
    // The later package is sized one percent larger by integer division: 10000 members give 10000
    // + 100 = 10100.
    bench::PackageShape later{members + members / 100, QStringLiteral("9999"), 2026, true};
    if (!bench::writePackageFiles(area.file("src1"), first) ||
        !bench::packPackage(area.file("src1"), area.file("pkg1/9999_MITGLIEDER.ZIP")) ||
        !bench::writePackageFiles(area.file("src2"), later) ||
        !bench::packPackage(area.file("src2"), area.file("pkg2/9999_MITGLIEDER.ZIP")))
        return fail("writing the packages");
    // Both packages are unpacked before any clock starts, so neither side's time contains it. The
    // folder of the second one is read by both runs.
    const auto p1 = exchange::m_entpacke_zip(area.file("pkg1/9999_MITGLIEDER.ZIP"));
    const auto p2 = exchange::m_entpacke_zip(area.file("pkg2/9999_MITGLIEDER.ZIP"));
    if (!p1 || !p2)
        return fail("unpacking");
    // Only the first package is imported here; the result is the common starting state of both
    // runs.
    const auto imported = exchange::run_first_import(db, *p1, app.venr, {});
    if (imported.kind != exchange::ImportOutcome::Kind::Done)
        return fail(qPrintable(imported.text + imported.error.message));
    // The copy has to be taken after the import and before the synchronisation, otherwise the raw
    // run would start from different rows.
    const QString copy = area.file("raw.dbc");
    if (!QFile::copy(app.aktdb, copy) || !forms::ensure_tbl_prot(db).ok())
        return fail("the copy");
    // The table definitions tell rawSync the columns and types of each text file; the area row
    // supplies the rowid and the o_venr that the synchronisation is given.
    auto rows = exchange::read_imptbl(db, true);
    auto user = exchange::import_area(db, app.venr);
    if (!rows || !user || !*user)
        return fail("the area row");

    QElapsedTimer clock;
    clock.start();
    if (!datastore::mv_backup(QStringLiteral("Vor Datenabgleich")))
        return fail("the backup");
    t.backup = double(clock.nsecsElapsed()) / 1e6;

    exchange::SyncSettings s;
    s.venr = app.venr;
    s.kind = QStringLiteral("VE");
    // rawSync does not read these settings: its SQL always takes mnr from mkqnr and eintritt from
    // eintrzorv. A change here or in the next line therefore calls for a look at that SQL too.
    s.kqnr_to_minr = 1;
    s.kqdat_to_eintritt = 1;
    s.today = forms::today();
    s.userRowid = (*user)->rowid;
    s.tmpidx = area.file("tmpidx");
    // Restarting here keeps the backup and the filling of the settings out of the
    // synchronisation's time.
    clock.restart();
    {
        // The inner block ends the life of the run object before the clock is read, so its
        // destruction counts as part of the synchronisation.
        exchange::SyncRun run(db, s, {});
        const auto verdict = exchange::load_sync_package(run, *p2, (*user)->o_venr);
        // The steps run only on an accepted package. On a refusal the default Status is just a
        // placeholder, and the message below comes from the refusal instead.
        engine::Status done = verdict.ok() ? exchange::run_sync_steps(run) : engine::Status{};
        // Called before the result is examined, so it happens after a failure as well as after a
        // success.
        exchange::RemoveAllRemote(db);
        if (!verdict.ok() || !done) {
            std::fprintf(stderr, "run: %s\n",
                         verdict.refusal ? qPrintable(verdict.refusal->text)
                                         : qPrintable(done ? QString() : done.error().message));
            return false;
        }
    }
    t.ours = double(clock.nsecsElapsed()) / 1e6;
    // Counted after the time is taken, so the query does not add to it.
    t.protocol = int(db.queryValue(QStringLiteral("SELECT count(*) FROM sys.tbl_prot"))->toInt());

    clock.restart();
    // The measured span covers opening the copy, staging, all changes, the commit and closing.
    if (!rawSync(copy, *rows, p2->folder))
        return fail("the raw run");
    t.raw = double(clock.nsecsElapsed()) / 1e6;

    // Both made the same changes of names, places and start rights.
    const QString check = QStringLiteral("SELECT (SELECT count(*) FROM %1mitgl) || '/' || (SELECT count(*) "
                                         "FROM %1mitgl WHERE fname LIKE '%-Neu') || "
                                         "'/' || (SELECT count(*) FROM %1mitglwk WHERE startber = 0) || '/' "
                                         "|| (SELECT count(*) FROM %1mitglve)");
    // arg() fills in the schema name at all four places of the check; the '%-Neu' pattern survives
    // because no digit follows its percent sign.
    const auto ours = db.queryValue(check.arg(QStringLiteral("area.")));
    // The copy is attached only now, when rawSync has closed its own connection and both times are
    // fixed.
    if (!db.attachFile(copy, QStringLiteral("raw")).ok())
        return false;
    const auto raw = db.queryValue(check.arg(QStringLiteral("raw.")));
    (void)db.detachFile(QStringLiteral("raw"));
    // Four counts joined by slashes are compared as one text, so one differing count is enough to
    // fail the run. Equal counts do not prove equal rows.
    if (!ours || !raw || ours->toText() != raw->toText()) {
        std::fprintf(stderr, "the runs differ: %s against %s\n", ours ? qPrintable(ours->toText()) : "?",
                     raw ? qPrintable(raw->toText()) : "?");
        return false;
    }

    // The protocol as the PDF file of the list folder.
    app.pdf_printer_treiber_ok = true;
    // While this object lives, a request to open a URL is answered with true and nothing is
    // launched; it must therefore exist before the print call.
    platform::ScopedOpenHandler shown([](const QUrl&) { return true; });
    clock.restart();
    exchange::print_abgl_prot(true, 0, nullptr);
    t.print = double(clock.nsecsElapsed()) / 1e6;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, since Qt chooses its platform plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARENO_HEADLESS", "1");
    QApplication qapp(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000};
    std::printf("%10s %12s %12s %8s %12s %12s %10s\n", "members", "sync ms", "raw ms", "ratio", "backup ms",
                "print ms", "lines");
    double firstOurs = 0, firstRaw = 0;
    int firstSize = 0;
    for (int members : sizes) {
        std::vector<double> ours, raw, backup, print;
        int lines = 0;
        // With three runs the median discards one slow and one fast outlier; a single failed run
        // ends the program with exit code 1.
        for (int run = 0; run < 3; ++run) {
            Times t;
            if (!runOnce(members, t))
                return 1;
            ours.push_back(t.ours);
            raw.push_back(t.raw);
            backup.push_back(t.backup);
            print.push_back(t.print);
            // Not a median: the count of the last run is the one printed.
            lines = t.protocol;
        }
        const double o = bench::median(ours), r = bench::median(raw);
        // The ratio is sync over raw, so 900 ms against 300 ms prints 3.00 and a value below 1
        // means the synchronisation was faster.
        std::printf("%10d %12.1f %12.1f %8.2f %12.1f %12.1f %10d\n", members, o, r, o / r,
                    bench::median(backup), bench::median(print), lines);
        // Flushed per size so that a finished line shows even when the output is redirected and
        // the next size takes long.
        std::fflush(stdout);
        // The first size becomes the base for the growth lines, which are printed from the second
        // size on.
        if (!firstSize) {
            firstSize = members;
            firstOurs = o;
            firstRaw = r;
        } else {
            // The size factor is an integer quotient, 100000 / 10000 = 10. Times growing by about
            // the same factor point to linear cost, clearly larger ones to worse.
            std::printf("  growth over %dx the members: sync %.2fx, raw %.2fx\n", members / firstSize,
                        o / firstOurs, r / firstRaw);
        }
    }
    return 0;
}
