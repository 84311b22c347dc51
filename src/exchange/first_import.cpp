/*
 * Fills an area that has no members yet from an import package. ImportFromInet claims the area and
 * shows the outcome, while run_first_import checks the preconditions and hands the driver rows to
 * a Run. Run::go stages and checks the data of all rows first, copies them to the area tables in a
 * second pass, and commits only if every step succeeded. A step that goes wrong records its cause
 * through fail or refuse and returns false, which stops the run; go then turns the recorded cause
 * into the outcome.
 */
#include "exchange/first_import.h"

#include "app/app.h"
#include "app/presence.h"
#include "engine/BatchScope.h"
#include "engine/Sql.h"
#include "engine/Transaction.h"
#include "exchange/address_seed.h"
#include "exchange/import_tables.h"
#include "exchange/package_texts.h"
#include "ui/ErrorBox.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

namespace exchange {

using engine::EngineError;
using engine::Status;
using engine::Value;

namespace {

const QString kImport = QStringLiteral("Import");
const QString kExpInfo = QStringLiteral("exp_info");
const QString kFehlerStatus = QStringLiteral("Ein Fehler ist aufgetreten. Daten nicht importiert...");

// A staging column fits its destination when both have the same type and the staged value can
// never be wider than the destination holds.
bool fits(const engine::FieldDef& staged, const engine::FieldDef& dest) {
    if (staged.type != dest.type)
        return false;
    if (dest.type == engine::FieldType::Char)
        return staged.width <= dest.width;
    // Decimals must agree exactly, while the width may grow: N(5,2) fits N(7,2), but N(5,1) does
    // not.
    if (dest.type == engine::FieldType::Numeric)
        return staged.width <= dest.width && staged.decimals == dest.decimals;
    return true;
}

// A reason to stop that lies in the package or its definitions and is shown as a message, as
// opposed to an EngineError. refuse sets the text alone, so caption and icon keep these defaults.
struct Refusal {
    QString text;
    QString caption = kHinweis;
    ui::Icon icon = ui::Icon::Information;
};

// One run: the staging tables it made and what its steps learnt.
class Run {
public:
    // The database, the package and the status callback are kept by reference and must outlive the
    // run; the number and the area are copied.
    Run(engine::Database& db, const Package& package, const QString& venr, const ImportArea& area,
        const StatusFn& status)
        : db_(db), package_(package), venr_(venr), area_(area), status_(status) {}
    // Runs after go has returned, so the staging tables are removed once its transaction scope has
    // closed, whether the import succeeded or not.
    ~Run() {
        for (const QString& t : staged_)
            RemoveRemoteTable(db_, t);
    }

    ImportOutcome go(const std::vector<ImptblRow>& rows);

private:
    bool ImportErlaubt(const ImptblRow& row);
    bool definitionFits(const ImptblRow& row);
    bool load(const ImptblRow& row);
    bool ImpDataFromTable(const ImptblRow& row);
    Status insertRows(const ImportTable& table);
    Status insertGroups();
    Status insertAddresses();
    void say(const QString& text) {
        if (status_)
            status_(text);
    }
    // The first cause wins: fail and refuse both test both members, so at most one of error_ and
    // refusal_ is ever set and a later problem cannot hide the one that stopped the run.
    void fail(const EngineError& e) {
        if (!error_ && !refusal_)
            error_ = e;
    }
    void refuse(const QString& text) {
        if (!error_ && !refusal_)
            refusal_ = Refusal{text};
    }

    engine::Database& db_;
    const Package& package_;
    QString venr_;
    ImportArea area_;
    const StatusFn& status_;
    // Holds the dtable names, without the "r_" prefix of the staging tables.
    std::vector<QString> staged_;
    std::optional<Refusal> refusal_;
    std::optional<EngineError> error_;
    // Set by ImportErlaubt from the package, then written to the area's row by ImpDataFromTable
    // and handed out by go.
    int wkjahr_ = 0;
    // Filled by insertGroups. If the "adr" row comes before the "grp" row, or there is no "grp"
    // row, it is still empty and the addresses fall back to groups 1 to 7.
    std::vector<int64_t> grpIds_;
};

// The definition must carry every column the import takes, each fitting its destination field.
bool Run::definitionFits(const ImptblRow& row) {
    const auto def = parse_cur_def(row.cur_def, row.dtable);
    if (!def)
        return false;
    // The package information has no destination table to be compared with; ImportErlaubt needs
    // just these two columns.
    if (row.dtable == kExpInfo)
        return def->columnIndex(QStringLiteral("venr")) >= 0 &&
               def->columnIndex(QStringLiteral("wkjahr")) >= 0;
    // load calls this only for exp_info or for a table with an import rule, so t is not null here.
    const ImportTable* t = import_table(row.dtable);
    auto dest = db_.tableDef(engine::kAreaSchema, row.dtable);
    if (!dest)
        return false;
    for (const QString& column : t->columns) {
        const int at = def->columnIndex(column);
        const engine::FieldDef* field = dest->field(column);
        // Only the columns the import takes are checked; further columns in the definition do no
        // harm, as insertRows does not copy them by this list.
        if (at < 0 || !field || !fits(def->columns[size_t(at)].field, *field))
            return false;
    }
    return true;
}

bool Run::load(const ImptblRow& row) {
    const bool known = row.dtable == kExpInfo || import_table(row.dtable);
    if (!known)
        return true; // a row without a rule (the disabilities) reads nothing
    if (!definitionFits(row)) {
        refuse(texts::tabellenFehler(row.dtable));
        return false;
    }
    const LoadResult r = LoadRemoteTable(db_, row, package_, venr_);
    if (r.status == LoadStatus::Failed) {
        fail(r.error);
        return false;
    }
    // Noted before the refusal check below, so that a staging table whose data is then refused is
    // still removed by the destructor.
    if (r.status != LoadStatus::NoCursor)
        staged_.push_back(row.dtable);
    if (r.status != LoadStatus::Loaded) {
        refuse(r.text);
        return false;
    }
    // Other tables may arrive empty, but a package without members is refused.
    if (row.dtable == QStringLiteral("mitgl") && r.rows == 0) {
        refuse(texts::keineMitglieder());
        return false;
    }
    return true;
}

// Decides whether the package belongs to this area, and must run before the other rows are loaded.
// It stages exp_info itself through load, then takes the number and the year from the first staged
// row, so further rows there have no effect.
bool Run::ImportErlaubt(const ImptblRow& row) {
    // Asked first, so that a package with nothing for this number gets its own message instead of
    // one about a bad table.
    if (package_.file(venr_, QStringLiteral("exp_info.txt")).isEmpty()) {
        refuse(texts::keineDatenFuerVerein(venr_));
        return false;
    }
    if (!load(row))
        return false;
    auto first = db_.query(QStringLiteral("SELECT venr, wkjahr FROM temp.r_exp_info ORDER BY rowid LIMIT 1"));
    if (!first) {
        fail(first.error());
        return false;
    }
    if (first->empty()) {
        refuse(texts::keineImportinformationen());
        return false;
    }
    const QString packageVenr = first->front()[0].toText().trimmed();
    // The number inside the data is compared with the area's, so a file that is found under the
    // right number but holds another one's data is refused. Blanks at the ends do not count.
    if (packageVenr != area_.o_venr.trimmed()) {
        refuse(texts::falscherVerein(area_.o_venr, packageVenr));
        return false;
    }
    wkjahr_ = int(first->front()[1].toInt());
    return true;
}

// Copies one staging table with a single INSERT … SELECT. names and exprs grow in step, one entry
// per destination field, and params receives one value for each "?" in the same order; a change
// must keep all three aligned.
Status Run::insertRows(const ImportTable& table) {
    auto dest = db_.tableDef(engine::kAreaSchema, table.dtable);
    if (!dest)
        return dest.status();
    QStringList names, exprs;
    std::vector<Value> params;
    const bool mitgl = table.dtable == QStringLiteral("mitgl");
    for (const QString& column : table.columns) {
        // definitionFits has already matched each of these columns with a field of this table, so
        // f is not null.
        const engine::FieldDef* f = dest->field(column);
        QString expr = engine::quoteIdent(column);
        if (mitgl && column == QStringLiteral("geschlecht"))
            expr = QStringLiteral("vupper(%1)").arg(expr);
        const Value init = Value::initial(*f);
        // Skipped only when the field may be null and its initial value is null too; the staged
        // null is then copied as it is. Otherwise the wrappers nest, as in
        // coalesce(vupper("geschlecht"), ?) for a member field that may not be null.
        if (!f->nullable || !init.isNull()) {
            // An empty field gives what a freshly added row holds.
            expr = QStringLiteral("coalesce(%1, ?)").arg(expr);
            params.push_back(init);
        }
        names << engine::quoteIdent(f->name);
        exprs << expr;
    }
    // These three fields are derived, not copied by name. With o_kqnr = 1 and o_kqdat = 0, mnr
    // takes "mkqnr", eintritt becomes an empty string, and erfdat takes "eintrzorv", which it does
    // whatever the switches say.
    if (mitgl) {
        names << QStringLiteral("mnr") << QStringLiteral("eintritt") << QStringLiteral("erfdat");
        exprs << (area_.o_kqnr == 1 ? QStringLiteral("\"mkqnr\"") : QStringLiteral("''"))
              << (area_.o_kqdat == 1 ? QStringLiteral("\"eintrzorv\"") : QStringLiteral("''"))
              << QStringLiteral("\"eintrzorv\"");
    }
    // Sorting by rowid inserts the rows in the order in which they were staged.
    return db_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
                        .arg(engine::qualified(engine::kAreaSchema, table.dtable), names.join(u','),
                             exprs.join(u','),
                             engine::qualified(QStringLiteral("temp"), QStringLiteral("r_") + table.dtable)),
                    params);
}

Status Run::insertGroups() {
    auto ids = append_address_groups(db_);
    if (!ids)
        return ids.status();
    grpIds_ = std::move(ids).value();
    return {};
}

Status Run::insertAddresses() {
    return append_placeholder_addresses(db_, grpIds_);
}

// Writes what one driver row stands for. A row that matches no branch leaves s at its initial
// success, so it is passed over just as load passes over it.
bool Run::ImpDataFromTable(const ImptblRow& row) {
    Status s;
    if (row.dtable == kExpInfo)
        s = db_.exec(QStringLiteral("UPDATE %1 SET o_wkjahr = ? WHERE rowid = ?")
                         .arg(engine::qualified(engine::kMainSchema, QStringLiteral("user"))),
                     {Value(wkjahr_), Value(area_.rowid)});
    else if (const ImportTable* t = import_table(row.dtable))
        s = insertRows(*t);
    else if (row.dtable == QStringLiteral("grp"))
        s = insertGroups();
    else if (row.dtable == QStringLiteral("adr"))
        s = insertAddresses();
    if (!s)
        fail(s.error());
    return s.ok();
}

ImportOutcome Run::go(const std::vector<ImptblRow>& rows) {
    ImportOutcome out;
    // run_first_import has made sure that an exp_info row exists, so info can be dereferenced
    // below.
    const auto info =
        std::find_if(rows.begin(), rows.end(), [](const ImptblRow& r) { return r.dtable == kExpInfo; });
    {
        engine::Transaction tx(db_);
        if (!tx.begun()) {
            out.error = tx.begun().error();
            return out;
        }
        // Before the first write, the whole package is read and checked.
        bool sound = ImportErlaubt(*info);
        for (const ImptblRow& row : rows) {
            if (!sound)
                break;
            // Already staged by ImportErlaubt. The writing loop further down does not skip this
            // row, because there it stores the year.
            if (row.dtable == kExpInfo)
                continue;
            say(QStringLiteral("Import der Daten aus Tabelle...") + row.stable.toUpper());
            sound = load(row);
        }
        if (sound) {
            // Opened only after all data has passed the checks, and inside the transaction: each
            // written row ends a step, finish closes the batch, and the commit follows once the
            // batch scope is left.
            engine::BatchScope batch(db_);
            sound = batch.begun().ok();
            if (!sound)
                fail(batch.begun().error());
            for (const ImptblRow& row : rows) {
                if (!sound)
                    break;
                say(QStringLiteral("Import der Daten aus Tabelle...") + row.stable.toUpper());
                sound = ImpDataFromTable(row);
                if (sound)
                    if (Status s = batch.endStep(); !s) {
                        fail(s.error());
                        sound = false;
                    }
            }
            if (sound)
                if (Status s = batch.finish(); !s) {
                    fail(s.error());
                    sound = false;
                }
        }
        // The commit can still fail, so Done and the year are set only after it.
        if (sound)
            if (Status s = tx.commit(); !s) {
                fail(s.error());
                sound = false;
            }
        if (sound) {
            out.kind = ImportOutcome::Kind::Done;
            out.wkjahr = wkjahr_;
            return out;
        }
    }
    if (refusal_) {
        out.kind = ImportOutcome::Kind::Refused;
        out.text = refusal_->text;
        out.caption = refusal_->caption;
        out.icon = refusal_->icon;
    } else {
        out.kind = ImportOutcome::Kind::Failed;
        // The general text serves a run that stopped without a recorded cause.
        out.error =
            error_.value_or(EngineError{engine::ErrGeneric, QStringLiteral("Import fehlgeschlagen."), {}});
    }
    return out;
}

// For a run that was turned away before it began; ImportFromInet shows the message but, unlike
// after a refusal, leaves the status text alone.
ImportOutcome refusedBeforeRun(const QString& text, const QString& caption, ui::Icon icon) {
    ImportOutcome out;
    out.kind = ImportOutcome::Kind::NotStarted;
    out.text = text;
    out.caption = caption;
    out.icon = icon;
    return out;
}

ImportOutcome failed(const EngineError& e) {
    ImportOutcome out;
    out.kind = ImportOutcome::Kind::Failed;
    out.error = e;
    return out;
}

} // namespace

// Has three answers: an error when the query fails, an empty optional when no used area has this
// number, and otherwise the area. If several match, the lowest rowid wins.
engine::Result<std::optional<ImportArea>> import_area(const engine::Database& db, const QString& venr) {
    auto rows = db.query(QStringLiteral("SELECT rowid, o_venr, o_kqnr, o_kqdat FROM %1 WHERE o_used = 1 AND "
                                        "o_venr = ? ORDER BY rowid LIMIT 1")
                             .arg(engine::qualified(engine::kMainSchema, QStringLiteral("user"))),
                         {Value(venr.trimmed())});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<ImportArea>();
    const auto& r = rows->front();
    return std::optional<ImportArea>(
        ImportArea{r[0].toInt(), r[1].toText(), int(r[2].toInt()), int(r[3].toInt())});
}

ImportOutcome run_first_import(engine::Database& db, const Package& package, const QString& venr,
                               const StatusFn& status) {
    // A single existing member is enough to block the import, and this is asked before anything
    // else is read.
    auto members = db.queryValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM area.mitgl)"));
    if (!members)
        return failed(members.error());
    if (members->toBool())
        return refusedBeforeRun(QStringLiteral("Import kann nicht auf vorhandene Daten erfolgen."), kImport,
                                ui::Icon::None);
    if (status)
        status(QStringLiteral("Prüfe Version der Import-Daten..."));
    auto area = import_area(db, venr);
    if (!area)
        return failed(area.error());
    if (!*area) {
        ImportOutcome out;
        out.kind = ImportOutcome::Kind::Refused;
        out.text = QStringLiteral("Kein aktueller Bereich. Import nicht möglich.");
        out.caption = kHinweis;
        return out;
    }
    auto rows = read_imptbl(db, true);
    if (!rows)
        return failed(rows.error());
    // Run::go relies on this row, so its absence must be caught here.
    if (std::none_of(rows->begin(), rows->end(), [](const ImptblRow& r) { return r.dtable == kExpInfo; })) {
        ImportOutcome out;
        out.kind = ImportOutcome::Kind::Refused;
        out.text =
            QStringLiteral("Importinformationen konnten nicht geprüft werden.\nFalsche Tabelle imptbl.dbf!");
        out.caption = kHinweis;
        return out;
    }
    Run run(db, package, venr, **area, status);
    return run.go(*rows);
}

// Answers true only when the data has been committed. The claim on the area lasts until the
// function returns, so it also covers the message boxes.
bool ImportFromInet(const Package& package, const StatusFn& status) {
    app::App& app = app::oApp();
    // The import fills every area table in one run: no other program may work in the area meanwhile.
    const app::AreaToItself alone(app);
    if (!alone.ok()) {
        ui::messageBox(texts::bereichBelegt(), kHinweis, ui::Icon::Information);
        return false;
    }
    const ImportOutcome out = run_first_import(app.db(), package, app.venr, status);
    switch (out.kind) {
    case ImportOutcome::Kind::NotStarted:
        ui::messageBox(out.text, out.caption, out.icon);
        // Returns at once, whereas Refused and Failed break out of the switch to set the error
        // status below.
        return false;
    case ImportOutcome::Kind::Refused:
        ui::messageBox(out.text, out.caption, out.icon);
        break;
    case ImportOutcome::Kind::Failed:
        ui::showErrorBox(out.error, QStringLiteral("ImportFromInet"));
        break;
    case ImportOutcome::Kind::Done:
        // The running program takes over the new year only after a successful import.
        app.nwkjahr = out.wkjahr;
        ui::messageBox(QStringLiteral("Daten importiert."), kImport, ui::Icon::Information);
        if (status)
            status(QStringLiteral("Daten importiert..."));
        return true;
    }
    if (status)
        status(kFehlerStatus);
    return false;
}

} // namespace exchange
