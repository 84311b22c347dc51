/*
 * Checks a data package against what the synchronisation reads and then runs the step table over
 * the open area. load_sync_package fills the staging tables temp.r_*, tests them and leaves the
 * competition year and the names of empty tables in the SyncRun. It has to succeed before
 * run_sync_steps, because the steps query those staging tables directly. run_sync_steps then
 * passes the same SyncRun to one procedure after another inside a transaction, and the first error
 * ends the run. The procedures do their row work through select, exec and walk, which share the
 * database's cached statements and the form's progress hooks.
 */
#include "exchange/abgleich_run.h"

#include "engine/Sql.h"
#include "engine/Transaction.h"
#include "exchange/package_texts.h"
#include "forms/tbl_prot.h"

#include <QMap>
#include <QStringList>

namespace exchange {

using engine::Status;
using engine::Value;

namespace {

const QString kExpInfo = QStringLiteral("exp_info");

// The package tables the steps read, with the columns they read of each.
const QMap<QString, QStringList>& readColumns() {
    // A table missing from this map may still be loaded, but its columns are not checked and it is
    // not noted in headerOnly. A column that a step newly reads from a staging table belongs here
    // too, so that a package without it is refused before the run instead of failing inside a
    // step.
    static const QMap<QString, QStringList> cols{
        {"mitgl",
         {"mkqnr", "fname", "vname", "titel", "straße", "land", "plz", "ort", "geboren", "geschlecht",
          "gebort", "nation", "eintrdsb", "eintrzorv", "aendat"}},
        {"mitglve", {"mkqnr", "venr", "eindat", "ausdat", "status", "stve", "mibuch"}},
        {"mitglwk", {"mkqnr",      "passnr",     "freigabe",   "wkpass",    "klassenent", "startber",
                     "passdat",    "passguelt",  "passstatus", "behindert", "akwahl_j",   "wk_fern",
                     "a_start_be", "a_start_ak", "wk_liga",    "wk_aktiv",  "freigabenr", "soerlkk",
                     "soerlkkab",  "soerlkkbis", "soerl",      "soerlab",   "soerlbis"}},
        {"mitgldz", {"mkqnr", "venr", "dz", "vnameext", "dzpass", "dzwk", "dzfreigabe", "werttyp"}},
        {"mitglbh", {"mkqnr", "dzgruppe", "sagruppe", "wert"}},
        {"mitglli", {"mkqnr", "venr", "li", "lidz", "wkjahr", "eintragdat"}},
        {"mitgleh", {"mkqnr", "eh", "ehjahr"}},
        {"mitglfkt", {"venr", "fkt", "mkqnr"}},
        {"mitglak", {"mkqnr", "akprim", "hauptak", "wahlak", "dateintr", "datwahl", "hinweis"}},
        {"ak",
         {"ak", "ake", "ake1", "ake2", "akbez", "akzus", "akkurz", "akgesch", "akog", "akug", "akhg", "akm",
          "akw", "akb", "akprim", "akgrp", "akbogen", "akent"}},
        {"akhg", {"akhg", "akhgbez", "akhgug", "akhgog"}},
        {"as", {"as", "asbez", "asug", "asog"}},
        {"dz", {"dz", "dzbez", "dzzus", "dzkurz", "dzkenn", "dzeh", "dzpass", "dzwk"}},
        {"li", {"li", "libez"}},
        {"lidz", {"lidz", "lidzbez", "li"}},
        {"lvve",
         {"venr", "kurzbez1", "kurzbez2", "langbez", "zusatz1", "straße", "plz", "ort", "fax", "email",
          "bsbnr", "telefon", "vereinsort", "sk", "sb"}},
        {"ve", {"venr", "kurzbez1", "kurzbez2",  "langbez", "zusatz1",    "straße",    "plz",       "ort",
                "fax",  "email",    "gruend1",   "gruend2", "bsbnr",      "kontoname", "kontonr",   "blz",
                "bank", "bankeinz", "landkreis", "eintrag", "gericht",    "gemeinntz", "freistdat", "sk",
                "sb",   "bogenabt", "eigenst",   "telefon", "vereinsort", "aendat",    "internet"}},
        {"sk", {"sk", "skbez", "sb"}},
        {"eh", {"eh", "ehbez", "vb", "ehjahr"}},
        {"sb", {"sb", "sbbez"}},
        {"erlwaffg", {"regel", "disz", "aug", "aog", "miterl", "kennung"}},
        {"la", {"la", "labez"}},
        {"telbez", {"id", "bezeichn"}},
    };
    return cols;
}

// The staging tables' indexes on the keys the steps look rows up by.
const std::vector<std::pair<QString, QString>>& stagingKeys() {
    // The second part goes unquoted into CREATE INDEX, so a key of several columns is written as
    // one comma-separated text. mitgl is listed twice because it is looked up both by number and
    // by name with date of birth.
    static const std::vector<std::pair<QString, QString>> keys{
        {"mitgl", "mkqnr"},
        {"mitgl", "fname, vname, geboren"},
        {"mitglve", "mkqnr, venr"},
        {"mitglwk", "mkqnr"},
        {"mitgldz", "mkqnr, venr, dz"},
        {"mitglbh", "mkqnr, dzgruppe, sagruppe, wert"},
        {"mitgleh", "mkqnr, eh"},
        {"mitglfkt", "venr, fkt"},
        {"mitglak", "mkqnr"},
        {"lvve", "venr"},
    };
    return keys;
}

} // namespace

Status SyncRun::protokoll(const Value& mkqnr, const Value& fname, const Value& vname,
                          const std::optional<QString>& text) {
    return forms::WriteProtokoll(db, mkqnr, fname, vname, text);
}

engine::Result<std::vector<engine::Row>> SyncRun::select(const QString& sql,
                                                         const std::vector<Value>& params) {
    // The statement is shared with later calls that use the same SQL text, so every way out below
    // resets it first; otherwise the next caller would find it half read or still bound.
    auto st = db.cached(sql);
    if (!st)
        return st.error();
    engine::Statement& q = **st;
    if (Status s = q.bindAll(params); !s) {
        q.reset();
        return s.error();
    }
    // The rows are collected completely before the statement is reset and the caller sees them. A
    // caller may therefore run the same SQL again while it is still working through the result.
    std::vector<engine::Row> out;
    for (;;) {
        auto more = q.step();
        if (!more) {
            q.reset();
            return more.error();
        }
        if (!*more)
            break;
        engine::Row row;
        row.reserve(size_t(q.columnCount()));
        for (int c = 0; c < q.columnCount(); ++c)
            row.push_back(q.column(c));
        out.push_back(std::move(row));
    }
    q.reset();
    return out;
}

Status SyncRun::exec(const QString& sql, const std::vector<Value>& params) {
    auto st = db.cached(sql);
    if (!st)
        return st.error();
    engine::Statement& q = **st;
    // The statement runs only if binding succeeded, and the reset follows in either case. The
    // status is kept in s so that the reset cannot hide the first error.
    Status s = q.bindAll(params);
    if (s)
        s = q.run();
    q.reset();
    return s;
}

Status SyncRun::walk(const QString& sql, const std::function<Status(const engine::Row&)>& each,
                     const std::vector<Value>& params) {
    // All rows are fetched before the first call of each, so the callback may insert into, update
    // or delete from the table being walked without changing which rows are visited.
    auto rows = select(sql, params);
    if (!rows)
        return rows.error();
    range(int(rows->size()));
    int n = 0;
    for (const engine::Row& row : *rows) {
        advance(++n);
        if (Status s = each(row); !s)
            return s;
    }
    return {};
}

void SyncRun::range(int maximum) {
    // An empty result would give a range from 1 to 0; the lower limit of 1 keeps the bar's range
    // valid.
    if (progress.stepRange)
        progress.stepRange(1, std::max(1, maximum));
}

void SyncRun::advance(int value) {
    if (progress.stepValue)
        progress.stepValue(value);
}

void SyncRun::showBar(bool shown) {
    if (progress.stepVisible)
        progress.stepVisible(shown);
}

QString padded(const Value& v, int width) {
    // A null becomes pure blanks, and a text that is too long is not cut: with width 4, "12" gets
    // two blanks while "12345" stays as it is.
    const QString t = v.isNull() ? QString() : v.toText();
    return t.size() >= width ? t : t.leftJustified(width, u' ');
}

QString germanDate(const Value& v) {
    return v.isNull() ? QString() : v.toDate().toGerman();
}

LoadVerdict load_sync_package(SyncRun& run, const Package& package, const QString& o_venr) {
    // The verdict has two ways to fail: refusal is a text about the package for the user, error is
    // a failure of the engine. The two helpers below fill one of them and hand the verdict back,
    // so each check can return at once.
    LoadVerdict verdict;
    auto refuse = [&](const QString& text) {
        verdict.refusal = SyncRefusal{text};
        return verdict;
    };
    auto fail = [&](const engine::EngineError& e) {
        verdict.error = e;
        return verdict;
    };
    auto rows = read_imptbl(run.db, true);
    if (!rows)
        return fail(rows.error());
    // Without the info file in the club's folder there is nothing to check the package against, so
    // this is settled before any table is loaded.
    if (package.file(run.s.venr, QStringLiteral("exp_info.txt")).isEmpty())
        return refuse(texts::keineDatenFuerVerein(run.s.venr));
    bool infoSeen = false;
    for (const ImptblRow& row : *rows) {
        const LoadResult r = LoadRemoteTable(run.db, row, package, run.s.venr);
        if (r.status == LoadStatus::Failed)
            return fail(r.error);
        // For a table the steps do not read, only Failed and NoCursor stop the load; any other
        // status is passed over. For a table they do read, everything but Loaded refuses the
        // package.
        const bool read = row.dtable == kExpInfo || readColumns().contains(row.dtable);
        if (r.status == LoadStatus::NoCursor)
            return refuse(texts::tabellenFehler(row.dtable));
        if (!read)
            continue; // a row the synchronisation does not read (the address book's seeds)
        if (r.status != LoadStatus::Loaded)
            return refuse(r.text);
        // exp_info has no entry in the map, so value() gives an empty list and no column is tested
        // for it here.
        for (const QString& column : readColumns().value(row.dtable))
            if (r.def->columnIndex(column) < 0)
                return refuse(texts::tabellenFehler(row.dtable));
        if (row.dtable == kExpInfo) {
            infoSeen = true;
            auto first = run.db.query(
                QStringLiteral("SELECT venr, wkjahr FROM temp.r_exp_info ORDER BY +rowid LIMIT 1"));
            if (!first)
                return fail(first.error());
            if (first->empty())
                return refuse(texts::keineImportinformationen());
            const QString packageVenr = first->front()[0].toText().trimmed();
            // Both numbers are compared without surrounding blanks, so that padding alone does not
            // make a package look like another club's.
            if (packageVenr != o_venr.trimmed())
                return refuse(texts::falscherVerein(o_venr, packageVenr));
            // The year is taken over only after the club number has matched; UpdateWettkampfjahr
            // later writes it into the area's user row.
            run.wkjahr = int(first->front()[1].toInt());
        } else if (r.rows == 0) {
            // A package without members is refused outright. Any other empty table is only noted,
            // and ZAP_Table then leaves the area's rows of that table in place instead of emptying
            // it with nothing to reload.
            if (row.dtable == QStringLiteral("mitgl"))
                return refuse(texts::keineMitglieder());
            run.headerOnly.insert(row.dtable);
        }
    }
    // This is reached without the flag when no driver row names exp_info, which means that neither
    // the club number nor the year has been checked.
    if (!infoSeen)
        return refuse(QStringLiteral("Importinformationen konnten nicht geprüft werden.\nFalsche Tabelle "
                                     "imptbl.dbf!"));
    for (const auto& [table, key] : stagingKeys()) {
        // The key is part of the index name because one table may have several: blanks are dropped
        // and commas become underscores, so mitgldz with "mkqnr, venr, dz" gives
        // r_mitgldz__mkqnr_venr_dz.
        const QString name =
            QStringLiteral("r_%1__%2").arg(table, QString(key).remove(u' ').replace(u',', u'_'));
        // SQLite takes the schema on the index name and not on the table, so temp. stands before
        // the index and the staging table is named without it.
        if (Status s = run.db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS temp.%1 ON \"r_%2\" (%3)")
                                       .arg(engine::quoteIdent(name), table, key));
            !s)
            return fail(s.error());
    }
    return verdict;
}

void RemoveAllRemote(engine::Database& db) {
    // With false the driver rows are read without the restriction used for loading, so staging
    // tables are also dropped for rows that this load did not touch.
    auto rows = read_imptbl(db, false);
    if (!rows)
        return;
    for (const ImptblRow& row : *rows)
        RemoveRemoteTable(db, row.dtable);
}

const std::vector<SyncStep>& sync_steps() {
    // The three factories copy the table name into the lambda they return, since the procedures
    // live in a static list long after this call has ended.
    auto zap = [](const char* table) {
        const QString t = QString::fromLatin1(table);
        return [t](SyncRun& r) { return ZAP_Table(r, t); };
    };
    auto open = [](const char* table) {
        const QString t = QString::fromLatin1(table);
        return [t](SyncRun& r) { return OpenMVTables(r, t); };
    };
    auto reference = [](const char* table) {
        const QString t = QString::fromLatin1(table);
        return [t](SyncRun& r) { return CompareReference(r, t); };
    };
    // A row's place is its step number for DoFunktion and the overall bar, so adding or removing
    // one shifts all later numbers; that is why the step without work keeps its row. The order
    // matters as well: a reference table is emptied before its reload, and the member tables are
    // opened before they are compared. The second opening of mitglwk finds the lease already held
    // and does nothing.
    static const std::vector<SyncStep> steps{
        {QStringLiteral("Leere Altersklassen"), zap("ak")},
        {QStringLiteral("Leere Alterklassenhauptgruppen"), zap("akhg")},
        {QStringLiteral("Leere Altersstufen"), zap("as")},
        {QStringLiteral("Leere Disziplinen"), zap("dz")},
        {QStringLiteral("Leere Ligen"), zap("li")},
        {QStringLiteral("Leere LigenDisziplinen"), zap("lidz")},
        // The clubs of the association are brought in line in place (their contacts are kept).
        {QStringLiteral("Leere Ligenvereine"), [](SyncRun&) { return Status{}; }},
        {QStringLiteral("Leere Schützenkreise"), zap("sk")},
        {QStringLiteral("Öffne Datei: Protokoll"), OpenProtokollTable},
        {QStringLiteral("Öffne Datei: Mitglieder"), open("mitgl")},
        {QStringLiteral("Öffne Datei: Wettkampfdaten"), open("mitglwk")},
        {QStringLiteral("Öffne Datei: Startberchtigungen"), open("mitgldz")},
        {QStringLiteral("Öffne Datei: Ehrungen"), open("mitgleh")},
        {QStringLiteral("Öffne Datei: Funktionen"), open("mitglfkt")},
        {QStringLiteral("Öffne Datei: Ligentabelle"), open("mitglli")},
        {QStringLiteral("Öffne Datei: Komunikation"), open("mitgltel")},
        {QStringLiteral("Öffne Datei: Mitgliedschaften"), open("mitglve")},
        {QStringLiteral("Öffne Datei: Wettkampfdaten"), open("mitglwk")},
        {QStringLiteral("Öffne Datei: Behinderungen"), open("mitglbh")},
        {QStringLiteral("Öffne Datei: Waffenbesitzkarten"), open("wbk")},
        {QStringLiteral("Öffne Abgleichdaten"), OpenRemoteTables},
        {QStringLiteral("Setze LV-Mitgliedsnummer"), SetMKQNR},
        {QStringLiteral("Prüfen Mitgliederdaten"), CheckMitglieder},
        {QStringLiteral("Prüfe Mitgliedschaften"), CompareTable_MITGLVE},
        {QStringLiteral("Prüfe Wettkampfdaten"), CompareTable_MITGLWK},
        {QStringLiteral("Prüfe Startberechtigungen"), CompareTable_MITGLDZ},
        {QStringLiteral("Prüfe Behinderungen"), CompareTable_MitglBH},
        {QStringLiteral("Prüfe Ligeneinträge"), CompareTable_MITGLLI},
        {QStringLiteral("Prüfe Ehrungen"), CompareTable_MITGLEH},
        {QStringLiteral("Prüfe Altersklassen"), reference("ak")},
        {QStringLiteral("Prüfe eingetragene Funktionen"), CompareTable_MitglFKT},
        {QStringLiteral("Prüfe Altersklassenhauptgruppen"), reference("akhg")},
        {QStringLiteral("Prüfe Altersstufen"), reference("as")},
        {QStringLiteral("Prüfe Disziplinen"), reference("dz")},
        {QStringLiteral("Prüfe Ligen"), reference("li")},
        {QStringLiteral("Prüfe Ligendisziplinen"), reference("lidz")},
        {QStringLiteral("Prüfe Vereinstabelle"), CompareTable_LVVE},
        {QStringLiteral("Prüfe Vereinsdaten"), CompareTable_VE},
        {QStringLiteral("Prüfe Schützenkreise"), reference("sk")},
        {QStringLiteral("Prüfe Ehrungen DSB/BSB/ZORV"), CompareTable_EH},
        {QStringLiteral("Aktualisiere Wettkampfjahr"), UpdateWettkampfjahr},
        {QStringLiteral("Prüfe Mitglieder (Klassen)"), CompareTable_MitglAK},
        {QStringLiteral("Leere Schützenkreise"), zap("sb")},
        {QStringLiteral("Prüfe Schützenbezirke"), reference("sb")},
        {QStringLiteral("Leere Waffengesetz"), zap("erlwaffg")},
        {QStringLiteral("Prüfe Waffengesetz"), reference("erlwaffg")},
        {QStringLiteral("Leere Länder"), zap("la")},
        {QStringLiteral("Prüfe Länder"), reference("la")},
        {QStringLiteral("Leere Kontaktarten"), zap("telbez")},
        {QStringLiteral("Aktualisiere Kontaktarten"), reference("telbez")},
    };
    return steps;
}

Status DoFunktion(int step, SyncRun& run) {
    const auto& steps = sync_steps();
    if (step < 1 || step > int(steps.size()))
        return {};
    return steps[size_t(step - 1)].procedure(run);
}

Status run_sync_steps(SyncRun& run) {
    engine::Transaction tx(run.db);
    if (!tx.begun())
        return tx.begun();
    const auto& steps = sync_steps();
    for (int n = 1; n <= int(steps.size()); ++n) {
        // The caption is shown before the step and the overall bar moves after it, so the bar
        // counts finished steps while the text names the one in progress.
        if (run.progress.status)
            run.progress.status(steps[size_t(n - 1)].caption);
        if (Status s = DoFunktion(n, run); !s)
            return s; // the transaction rolls everything back
        if (run.progress.overall)
            run.progress.overall(n);
    }
    return tx.commit();
}

} // namespace exchange
