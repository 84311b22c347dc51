#include "datastore/mv_reindex.h"

#include "datastore/area_schema.h"
#include "datastore/gen_mv_dbc.h"
#include "datastore/mv_update.h"
#include "datastore/schema_tables.h"
#include "engine/Date.h"
#include "engine/Lease.h"
#include "engine/Sql.h"
#include "engine/Transaction.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/Status.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace datastore {

using namespace engine;

namespace {

const QString kReorg = QStringLiteral("Reorg");
const QString kCheckCaption = QStringLiteral("Datenbank öffnen/prüfen");
const QString kKeys = QStringLiteral("_reorg_keys");
const QString kRecreated = QStringLiteral("_recreated");
constexpr int kProgressMax = 50;

// A listed row of `mvtbls`: its position (the progress position) and the table it names.
struct ListedTable {
    int position = 0;
    QString listed;        // the name as listed, trimmed
    const TableDef* def{}; // nullptr when the catalogue does not know the name
};

Result<std::vector<ListedTable>> readList(const Database& db, const QString& sysSchema) {
    auto rows = db.query(QStringLiteral("SELECT tblname FROM %1 ORDER BY rowid")
                             .arg(qualified(sysSchema, QStringLiteral("mvtbls"))));
    if (!rows)
        return rows.error();
    std::vector<ListedTable> out;
    int pos = 0;
    for (const Row& r : *rows) {
        const QString name = r[0].toText().trimmed();
        out.push_back({++pos, name, area_table(name)});
    }
    return out;
}

class Run {
public:
    Run(Database& db, const ReindexOptions& o) : db_(db), o_(o) {}

    void status(const QString& text) const {
        if (o_.status)
            o_.status(text);
        else
            ui::Status::message(text);
    }
    QString t(const QString& table) const { return qualified(o_.schema, table); }
    QString shadow(const QString& table) const { return qualified(o_.schema, shadowTableName(table)); }

    // Moves the rows matching `where` into the table's shadow table: they count as deleted from
    // now on, and the pack of the same run removes them for good.
    Status markDeleted(const QString& table, const QString& where) {
        auto def = db_.tableDef(o_.schema, table);
        if (!def)
            return def.status();
        QStringList cols;
        for (const FieldDef& f : def->fields)
            cols << quoteIdent(f.name);
        const QString c = cols.join(", ");
        if (Status s = db_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE %4")
                                    .arg(shadow(table), c, t(table), where));
            !s)
            return s;
        return db_.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(t(table), where));
    }

    // Fills the key list with the result of `select` (one column); answers how many keys it holds.
    Result<int64_t> keys(const QString& select) {
        if (Status s = db_.exec(QStringLiteral("DELETE FROM temp.%1").arg(quoteIdent(kKeys))); !s)
            return s.error();
        if (Status s = db_.exec(
                QStringLiteral("INSERT OR IGNORE INTO temp.%1 (k) %2").arg(quoteIdent(kKeys), select));
            !s)
            return s.error();
        auto n = db_.queryValue(QStringLiteral("SELECT count(*) FROM temp.%1").arg(quoteIdent(kKeys)));
        if (!n)
            return n.error();
        return n->toInt();
    }
    QString inKeys(const QString& column) const {
        return QStringLiteral("%1 IN (SELECT k FROM temp.%2)").arg(quoteIdent(column), quoteIdent(kKeys));
    }

    // The rows of the member numbers in the key list: firearm cards with their entries (unless the
    // number is a club's: the club's own cards stay), then the member sub-tables.
    Status removeMemberRows(const QStringList& tables) {
        const QString owner =
            inKeys(QStringLiteral("mkqnr_venr")) +
            QStringLiteral(" AND \"mkqnr_venr\" NOT IN (SELECT \"venr\" FROM %1 WHERE \"venr\" IS NOT NULL"
                           " UNION SELECT \"venr\" FROM %2 WHERE \"venr\" IS NOT NULL)")
                .arg(t(QStringLiteral("ve")), t(QStringLiteral("lvve")));
        status(QStringLiteral("Bearbeite Tabelle WBK..."));
        if (Status s = markDeleted(QStringLiteral("wbkeintr"),
                                   QStringLiteral("\"wbk_id\" IN (SELECT \"id\" FROM %1 WHERE %2)")
                                       .arg(t(QStringLiteral("wbk")), owner));
            !s)
            return s;
        status(QStringLiteral("Bearbeite Tabelle WBK..."));
        if (Status s = markDeleted(QStringLiteral("wbk"), owner); !s)
            return s;
        for (const QString& table : tables) {
            status(QStringLiteral("Bearbeite Tabelle %1...").arg(table.toUpper()));
            if (Status s = markDeleted(table, inKeys(QStringLiteral("mkqnr"))); !s)
                return s;
        }
        return {};
    }

    // Postings, career notes and reports of the `mid`s in the key list.
    Status removeMidRows() {
        const std::pair<const char*, const char*> steps[] = {
            {"mldg", "MLDG"}, {"mitglll", "VERLAUF"}, {"mitglbu", "MITGLBU"}};
        for (const auto& [table, shown] : steps) {
            status(QStringLiteral("Bearbeite Tabelle %1...").arg(QLatin1String(shown)));
            if (Status s = markDeleted(QLatin1String(table), inKeys(QStringLiteral("mid"))); !s)
                return s;
        }
        return {};
    }

    // ---- tables re-created empty -------------------------------------------------------------
    // A table that a run re-created empty is recorded in the area's own table `_recreated`, so that
    // later runs do not read its missing rows as grounds for deleting: the clean-up steps whose
    // orphans are found through it wait until it holds rows again or a user agreed.
    QString marks() const { return qualified(o_.schema, kRecreated); }
    bool hasMark(const QString& table) const {
        if (!db_.hasTable(o_.schema, kRecreated))
            return false;
        auto n = db_.queryValue(QStringLiteral("SELECT count(*) FROM %1 WHERE tbl = ?").arg(marks()),
                                {Value(table)});
        return n && n->toInt() > 0;
    }
    QString markDate(const QString& table) const {
        auto d =
            db_.queryValue(QStringLiteral("SELECT datum FROM %1 WHERE tbl = ?").arg(marks()), {Value(table)});
        const auto date = d ? Date::fromStorage(d->toText()) : std::nullopt;
        return date && date->hasValue() ? date->toGerman() : QString();
    }
    Status clearMark(const QString& table) {
        return db_.exec(QStringLiteral("DELETE FROM %1 WHERE tbl = ?").arg(marks()), {Value(table)});
    }
    Result<int64_t> rows(const QString& table) const {
        auto n = db_.queryValue(QStringLiteral("SELECT count(*) FROM %1").arg(t(table)));
        if (!n)
            return n.error();
        return n->toInt();
    }

    // Association members (numbers "KQ" and ten digits) that no membership row matches.
    QString withoutMembership() const {
        return QStringLiteral("SELECT m.\"mkqnr\" FROM %1 m WHERE m.\"mkqnr\" GLOB "
                              "'KQ[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'"
                              " AND NOT EXISTS (SELECT 1 FROM %2 v WHERE v.\"mkqnr\" = m.\"mkqnr\")")
            .arg(t(QStringLiteral("mitgl")), t(QStringLiteral("mitglve")));
    }

    // What the clean-up of this run may do, decided before it writes anything (questions are never
    // asked while a write transaction holds the files).
    struct Plan {
        bool orphans = false; // the steps whose orphans are found through the member table
        bool members = false; // members without membership
        QStringList clear;    // marks to drop: their tables hold rows again, or a user agreed
    };

    Result<Plan> plan(bool recreatedNow) {
        Plan p;
        // A run that has just re-created an empty table reads no missing rows as orphans.
        if (recreatedNow)
            return p;
        auto ground = [&](const QString& table, bool& allowed, bool& waiting) -> Status {
            allowed = true;
            waiting = false;
            if (!hasMark(table))
                return {};
            auto n = rows(table);
            if (!n)
                return n.status();
            if (*n > 0)
                p.clear << table;
            else
                allowed = false, waiting = true;
            return {};
        };
        bool mitglWaiting = false, veWaiting = false;
        if (Status s = ground(QStringLiteral("mitgl"), p.orphans, mitglWaiting); !s)
            return s.error();
        if (Status s = ground(QStringLiteral("mitglve"), p.members, veWaiting); !s)
            return s.error();
        if (mitglWaiting)
            return p; // no member at all: nothing hangs on one either

        auto members = rows(QStringLiteral("mitgl"));
        if (!members)
            return members.error();
        auto without = db_.queryValue(QStringLiteral("SELECT count(*) FROM (%1)").arg(withoutMembership()));
        if (!without)
            return without.error();
        const int64_t n = without->toInt();
        if (n == 0) {
            p.members = false;
            return p;
        }
        auto ask = [](const QString& text) {
            return ui::messageBox(text, kReorg, ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::No) ==
                   ui::Answer::Yes;
        };
        const QString question =
            QStringLiteral("\n\nSollen diese Mitglieder mit allen ihren Daten gelöscht werden?");
        if (veWaiting) {
            const QString date = markDate(QStringLiteral("mitglve"));
            p.members =
                ask(QStringLiteral("Die Tabelle MITGLVE (Mitgliedschaften) wurde%1 leer neu angelegt. "
                                   "%2 von %3 Mitgliedern haben deshalb keine Mitgliedschaft.")
                        .arg(date.isEmpty() ? QString() : QStringLiteral(" am ") + date)
                        .arg(n)
                        .arg(*members) +
                    question);
            if (p.members)
                p.clear << QStringLiteral("mitglve");
        } else if (2 * n > *members) {
            p.members = ask(QStringLiteral("Die Reorganisation würde %1 von %2 Mitgliedern löschen, weil sie "
                                           "keine Mitgliedschaft haben.")
                                .arg(n)
                                .arg(*members) +
                            question);
        }
        return p;
    }

    // The selects of the clean-up: leaving dates stored as NULL, member numbers of memberships that
    // no member carries, and the `mid`s of rows of `table` whose member is gone.
    QString withoutLeavingDate() const {
        return QStringLiteral("SELECT 1 FROM %1 WHERE \"austritt\" IS NULL").arg(t(QStringLiteral("mitgl")));
    }
    QString orphanMemberships() const {
        return QStringLiteral("SELECT v.\"mkqnr\" FROM %1 v WHERE v.\"mkqnr\" IS NOT NULL"
                              " AND NOT EXISTS (SELECT 1 FROM %2 m WHERE m.\"mkqnr\" = v.\"mkqnr\")")
            .arg(t(QStringLiteral("mitglve")), t(QStringLiteral("mitgl")));
    }
    QString orphanMids(const char* table) const {
        return QStringLiteral("SELECT x.\"mid\" FROM %1 x WHERE x.\"mid\" IS NOT NULL"
                              " AND NOT EXISTS (SELECT 1 FROM %2 m WHERE m.\"mid\" = x.\"mid\")")
            .arg(t(QLatin1String(table)), t(QStringLiteral("mitgl")));
    }
    static constexpr const char* kMidTables[] = {"mitglbu", "mitglll", "mldg"};

    Result<bool> any(const QString& select) const {
        auto n = db_.queryValue(QStringLiteral("SELECT EXISTS (%1)").arg(select));
        if (!n)
            return n.error();
        return n->toInt() != 0;
    }

    // Whether the clean-up has anything to change: a write transaction over the attached files
    // costs several syncs even when it changes nothing. The clean-up itself finds its rows again
    // inside its transaction; what it deletes there is what holds then.
    Result<bool> cleanUpHasWork(const Plan& p) const {
        if (p.members || !p.clear.isEmpty())
            return true;
        QStringList selects = {withoutLeavingDate()};
        if (p.orphans) {
            selects << orphanMemberships();
            for (const char* table : kMidTables)
                selects << orphanMids(table);
        }
        for (const QString& select : selects) {
            auto found = any(select);
            if (!found || *found)
                return found;
        }
        return false;
    }

    Status cleanUp(const Plan& p) {
        auto work = cleanUpHasWork(p);
        if (!work)
            return work.status();
        if (!*work)
            return {};
        if (Status s = db_.exec(
                QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (k PRIMARY KEY)").arg(quoteIdent(kKeys)));
            !s)
            return s;
        // The whole clean-up is one step: it ends with all of its deletions or none.
        Transaction tx(db_);
        if (!tx.begun())
            return tx.begun();
        // Leaving dates stored as NULL become the empty date.
        if (Status s = db_.exec(QStringLiteral("UPDATE %1 SET \"austritt\" = '' WHERE \"austritt\" IS NULL")
                                    .arg(t(QStringLiteral("mitgl"))));
            !s)
            return s;
        for (const QString& table : p.clear)
            if (Status s = clearMark(table); !s)
                return s;

        const QStringList subTables = {"mitglwk",  "mitglve", "mitgltel", "mitglli",
                                       "mitglfkt", "mitgleh", "mitgldz",  "mitglak"};
        // Orphan memberships: member numbers that no member carries.
        if (p.orphans) {
            auto n = keys(orphanMemberships());
            if (!n)
                return n.status();
            if (*n)
                if (Status s = removeMemberRows(subTables); !s)
                    return s;
        }
        // Members without any membership, with everything that hangs on them. Only numbers the
        // association issued count: a member entered locally may lack a membership in an area
        // without an own club.
        if (p.members) {
            auto n = keys(withoutMembership());
            if (!n)
                return n.status();
            if (*n) {
                QStringList withoutVe = subTables;
                withoutVe.removeAll(QStringLiteral("mitglve"));
                if (Status s = removeMemberRows(withoutVe); !s)
                    return s;
                status(QStringLiteral("Bearbeite Tabelle MITGL..."));
                if (Status s = markDeleted(QStringLiteral("mitgl"), inKeys(QStringLiteral("mkqnr"))); !s)
                    return s;
            }
        }
        // Postings, career notes and reports whose member is gone take the other two kinds with them.
        if (p.orphans) {
            for (const char* table : kMidTables) {
                auto n = keys(orphanMids(table));
                if (!n)
                    return n.status();
                if (*n)
                    if (Status s = removeMidRows(); !s)
                        return s;
            }
        }
        return tx.commit();
    }

    // Whether no other process holds or writes the database files: an exclusive lock taken without
    // waiting and released at once.
    bool exclusive() {
        if (db_.inTransaction())
            return true;
        return checkNoOtherWriter(db_).ok();
    }

    void notExclusive(const QString& table) const {
        ui::messageBox(
            QStringLiteral("Reorganisation wegen Fehler abgebrochen.\nFehler bei Tabelle : %1").arg(table),
            kReorg);
    }

    // The tags the catalogue lists whose index is missing from the file, by table (in lower case),
    // read for all tables at once.
    Result<QHash<QString, QStringList>> missingTags() const {
        auto indexes = db_.query(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'index'")
                                     .arg(quoteIdent(o_.schema)));
        if (!indexes)
            return indexes.error();
        QSet<QString> present;
        for (const Row& r : *indexes)
            present.insert(r[0].toText());
        auto tags = db_.query(QStringLiteral("SELECT tbl, name FROM %1 ORDER BY tbl, pos")
                                  .arg(qualified(o_.schema, QStringLiteral("_tags"))));
        if (!tags)
            return tags.error();
        QHash<QString, QStringList> out;
        for (const Row& r : *tags) {
            const QString table = r[0].toText(), tag = r[1].toText();
            if (!present.contains(tagIndexName(table, tag)))
                out[table] << tag;
        }
        return out;
    }

    // Packs (or empties) and re-indexes every listed table, all in one step: a failure leaves every
    // table as it was. A tag whose index is missing from the file is created again from the
    // catalogue on the way, and the status bar says so.
    Status tableLoop(const std::vector<ListedTable>& list, bool lzap) {
        auto missing = missingTags();
        if (!missing)
            return missing.status();
        Transaction tx(db_);
        if (!tx.begun())
            return tx.begun();
        for (const ListedTable& lt : list) {
            if (!lt.def)
                continue; // reported by AllFilesFound
            status(QStringLiteral("Tabelle %1 wird reorganisiert.").arg(lt.listed));
            ui::Status::setProgressValue(std::min(lt.position, kProgressMax));
            for (const QString& tag : missing->value(lt.def->name.toLower()))
                status(QStringLiteral("Index %1 der Tabelle %2 fehlt und wird neu angelegt.")
                           .arg(tag, lt.listed));
            Status s = lzap ? db_.zap(o_.schema, lt.def->name) : db_.pack(o_.schema, lt.def->name);
            if (s && lt.def->name == QStringLiteral("mitgl"))
                s = add_mitgl_extra_tags(db_, o_.schema).status();
            if (s)
                s = db_.reindex(o_.schema, lt.def->name);
            if (!s)
                return s;
        }
        return tx.commit();
    }

private:
    Database& db_;
    const ReindexOptions& o_;
};

// Re-creates a missing table empty and records that in `_recreated`, both in one step. What is
// left of the table (its shadow table) goes first.
Status recreate(Database& db, const QString& schema, const TableDef& def) {
    MakeTableFn make = make_table_function(def.name);
    if (!make)
        return EngineError{
            ErrNotFound, QStringLiteral("MakeTable_%1 ist nicht vorhanden.").arg(def.name.toUpper()), {}};
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    if (Status s = db.exec(
            QStringLiteral("DROP TABLE IF EXISTS %1").arg(qualified(schema, shadowTableName(def.name))));
        !s)
        return s;
    if (!db.hasTable(schema, def.name))
        if (Status s = make(db, schema); !s)
            return s;
    if (Status s = db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (tbl TEXT PRIMARY KEY, datum TEXT)")
                               .arg(qualified(schema, kRecreated)));
        !s)
        return s;
    if (Status s = db.exec(QStringLiteral("INSERT OR REPLACE INTO %1 (tbl, datum) VALUES (?, ?)")
                               .arg(qualified(schema, kRecreated)),
                           {Value(def.name), Value(Date::fromQDate(QDate::currentDate()).toStorage())});
        !s)
        return s;
    return tx.commit();
}

} // namespace

QString reindex_missing_file_text(const QString& path, bool created) {
    return QStringLiteral("Folgende Datei konnte nicht gefunden werden:\n\n%1\n\n%2")
        .arg(path, created ? QStringLiteral("Tabelle wird angelegt.")
                           : QStringLiteral("Tabelle konnte nicht angelegt werden."));
}

void CloseTabelle(const QString&) {}

bool AllFilesFound(Database& db, const QString&, const QString& lcdbcpath, const ReindexOptions& options,
                   bool* recreated) {
    if (recreated)
        *recreated = false;
    Run run(db, options);
    auto list = readList(db, options.sysSchema);
    if (!list) {
        ui::showErrorBox(list.error(), QStringLiteral("AllFilesFound"));
        return false;
    }
    const QString folder = QFileInfo(lcdbcpath).absolutePath();
    const SchemaTables present(db, options.schema);
    for (const ListedTable& lt : *list) {
        if (!lt.def) {
            ui::messageBox(
                QStringLiteral("Die Tabelle > %1 < ist unbekannt und wird übersprungen.").arg(lt.listed),
                kReorg);
            continue;
        }
        const QString path = QDir::toNativeSeparators(folder + u'/' + lt.listed + QStringLiteral(".dbf"));
        run.status(QStringLiteral("Suche Tabelle %1").arg(path.toUpper()));
        // A table listed twice may have been re-created a moment ago: asked for again.
        if (!present.has(lt.def->name) && !db.hasTable(options.schema, lt.def->name)) {
            ui::messageBox(reindex_missing_file_text(path, true), kCheckCaption);
            Status s = recreate(db, options.schema, *lt.def);
            if (!s) {
                ui::showErrorBox(s.error(), QStringLiteral("AllFilesFound"));
                return false;
            }
            if (!db.hasTable(options.schema, lt.def->name)) {
                ui::messageBox(reindex_missing_file_text(path, false), kCheckCaption);
                return false;
            }
            if (recreated)
                *recreated = true;
        }
        run.status(QStringLiteral("Tabelle %1 ok.").arg(path.toUpper()));
    }
    return true;
}

ReindexResult mv_reindex_run(Database& db, bool lzap, const ReindexOptions& options) {
    ReindexResult result;
    if (!db.hasTable(options.sysSchema, QStringLiteral("mvtbls"))) {
        ui::messageBox(QStringLiteral("Die Datei > MVTBLS.DBF < konnte nicht gefunden werden"), kReorg);
        result.refused = true;
        return result;
    }
    bool recreated = false;
    if (!AllFilesFound(db, db.schemaPath(options.sysSchema), db.schemaPath(options.schema), options,
                       &recreated)) {
        CloseTabelle(QStringLiteral("mvtbls"));
        result.refused = true;
        return result;
    }
    ui::Status::setProgressRange(1, kProgressMax);

    Run run(db, options);
    bool failed = false;
    auto guarded = [&]() -> Status {
        auto list = readList(db, options.sysSchema);
        if (!list)
            return list.status();
        // Another process that holds or writes the files would block every step: stop at once.
        for (const ListedTable& lt : *list) {
            if (!lt.def)
                continue;
            if (!run.exclusive()) {
                run.notExclusive(lt.listed);
                failed = true;
                return {};
            }
            break;
        }
        auto plan = run.plan(recreated);
        if (!plan)
            return plan.status();
        if (Status s = run.cleanUp(*plan); !s)
            return s;
        if (Status s = run.tableLoop(*list, lzap); !s)
            return s;
        return db.vacuumIfWorthIt(options.schema);
    };
    if (Status s = guarded(); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("mv_reindex"));
        failed = true;
    }
    (void)db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(quoteIdent(kKeys)));
    CloseTabelle(QStringLiteral("mvtbls"));

    run.status(QStringLiteral(" "));
    ui::Status::setProgressValue(1);
    ui::Status::setProgressVisible(false);
    result.ok = !failed;
    return result;
}

} // namespace datastore
