/*
 * Keeps a fixed list of table layouts and fills those tables from text files in an attached
 * schema. ensure_system_tables walks the list, compares the folder's seed version with the one
 * noted per table in `_seeds`, and parses a missing or stale table's file completely in memory
 * before it creates or refills the table. Deleting the old rows, inserting the new ones and noting
 * the version share one transaction. A failure at one table does not stop the loop; the first one
 * becomes the result.
 */
#include "datastore/system_tables.h"

#include "engine/Sql.h"
#include "engine/Transaction.h"
#include "platform/PathLookup.h"
#include "platform/WorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace datastore {

using namespace engine;

namespace {

std::vector<TableDef> build() {
    std::vector<TableDef> all;
    // The area tables that the reorganisation and the index rebuild work on, in processing order;
    // a row's position is the progress position of its table.
    all.push_back({"mvtbls", {C("tblname", 20)}, {}});
    // The field catalogue of the list and label wizards: per data pool the fields a condition may
    // name, their captions, main tables, lookup tables and value types.
    all.push_back({"tblfields",
                   {C("langbez", 30), C("feld_lang", 40), C("feld_kurz", 40), C("kurzbez", 20),
                    C("sub_tbl", 20), C("feld_typ", 1), L("for_list"), L("for_adr")},
                   {}});
    // The tree of the table explorer: groups (level "1") and their tables (level "2"), the codes
    // the explorer binds to tables, the table a nested table hangs under, the node labels and the
    // detail form of a table.
    all.push_back({"tblview",
                   {C("ebene", 1), C("mainkey", 2), C("subkey", 2), C("usubkey", 2), C("bezeichn", 40),
                    C("tabelle", 10), C("formular", 20)},
                   {}});
    // The driver of the association data exchange: per table of the data package its name at the
    // source, its destination table, the definition of its staging cursor and the roads that read it.
    all.push_back({"imptbl",
                   {C("stable", 30), C("dtable", 20), M("cur_def"), L("imp_inet"), L("abgleich"), L("imp_vb"),
                    L("impflag")},
                   {}});
    return all;
}

// Seed versions the rows of each table were loaded from.
const QString kSeedsTable = QStringLiteral("_seeds");

EngineError seedError(const QString& path, int line, const QString& what) {
    return {ErrGeneric,
            QStringLiteral("Die Datei %1 ist fehlerhaft (Zeile %2): %3")
                .arg(QDir::toNativeSeparators(path))
                .arg(line)
                .arg(what),
            path};
}

// The value of one seed text for a field.
std::optional<Value> parseSeedValue(const FieldDef& f, const QString& raw) {
    // Char and Memo cells go to forField untrimmed, so blanks around a separator become part of
    // the text; the other types see the trimmed cell.
    const QString text = raw.trimmed();
    if (f.type == FieldType::Char || f.type == FieldType::Memo) {
        auto v = forField(f, Value(raw));
        return v ? std::optional<Value>(v.value()) : std::nullopt;
    }
    // An empty cell gives the field's initial value, or its blank value when the initial one is
    // null and the field does not allow null.
    if (text.isEmpty())
        return Value::initial(f).isNull() && !f.nullable ? Value::blank(f) : Value::initial(f);
    bool ok = false;
    switch (f.type) {
    case FieldType::Integer: {
        const qlonglong i = text.toLongLong(&ok);
        return ok ? std::optional<Value>(Value(i)) : std::nullopt;
    }
    case FieldType::Numeric: {
        const double d = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        auto v = forField(f, Value(d));
        return v ? std::optional<Value>(v.value()) : std::nullopt;
    }
    case FieldType::Currency: {
        const auto m = Money::parse(text);
        return m ? std::optional<Value>(Value(*m)) : std::nullopt;
    }
    case FieldType::Logical: {
        const QString t = text.toUpper();
        if (t == "1" || t == "T" || t == ".T." || t == "TRUE" || t == "J")
            return Value(true);
        if (t == "0" || t == "F" || t == ".F." || t == "FALSE" || t == "N")
            return Value(false);
        return std::nullopt;
    }
    case FieldType::Date: {
        // The storage form is tried first; the German form is only the fallback.
        auto d = Date::fromStorage(text);
        if (!d)
            d = Date::parseGerman(text);
        return d ? std::optional<Value>(Value(*d)) : std::nullopt;
    }
    default: {
        auto v = forField(f, Value(text));
        return v ? std::optional<Value>(v.value()) : std::nullopt;
    }
    }
}

// Has to run before a version is read or noted. The primary key on `tbl` is what lets replaceRows
// overwrite a table's entry instead of adding a second one.
Status ensureSeedsTable(Database& db, const QString& schema) {
    return db.exec(
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS %1 (tbl TEXT NOT NULL PRIMARY KEY, version INTEGER NOT NULL)")
            .arg(qualified(schema, kSeedsTable)));
}

int loadedVersion(const Database& db, const QString& schema, const QString& table) {
    auto v = db.queryValue(
        QStringLiteral("SELECT version FROM %1 WHERE tbl = ?").arg(qualified(schema, kSeedsTable)),
        {Value(table)});
    // No entry, a null and a failed query all give -1, which is below a folder version of 0 or
    // more and so leads to a reload.
    return v && !v->isNull() ? int(v->toInt()) : -1;
}

// Fields of the layout that the table in the file lacks are added (existing rows keep theirs).
Status addMissingFields(Database& db, const QString& schema, const TableDef& def) {
    auto actual = db.tableDef(schema, def.name);
    if (!actual)
        return actual.status();
    // Compares by name only: a differing type or width stays, and so do fields the layout does not
    // know. No transaction is opened here, so a failure can leave earlier fields added; the next
    // run skips those.
    for (const FieldDef& f : def.fields)
        if (!actual->field(f.name))
            if (Status s = db.addField(schema, def.name, f); !s)
                return s;
    return {};
}

// Expects each row to hold one value per field of `def`, in that order, as read_seed_file builds
// them; row[i] is read without a bounds check. Rows changed in the database since the last load
// are lost.
Status replaceRows(Database& db, const QString& schema, const TableDef& def,
                   const std::vector<std::vector<Value>>& rows, int version) {
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    if (Status s = db.exec(QStringLiteral("DELETE FROM %1").arg(qualified(schema, def.name))); !s)
        return s;
    QStringList cols, marks;
    for (const FieldDef& f : def.fields) {
        // Auto-increment fields are left for the database to number. The value loop below applies
        // the same test; if the two differed, marks and values would no longer match.
        if (f.autoInc)
            continue;
        cols << quoteIdent(f.name);
        marks << QStringLiteral("?");
    }
    auto st = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(qualified(schema, def.name), cols.join(", "), marks.join(", ")));
    if (!st)
        return st.error();
    for (const auto& row : rows) {
        std::vector<Value> values;
        for (size_t i = 0; i < def.fields.size(); ++i)
            if (!def.fields[i].autoInc)
                values.push_back(row[i]);
        // SQLite refuses new bindings on a statement that has been stepped, so the reset must
        // precede bindAll from the second row on.
        st->reset();
        if (Status s = st->bindAll(values); !s)
            return s;
        if (Status s = st->run(); !s)
            return s;
    }
    // Noted inside the same transaction as the rows, so a version is not committed without the
    // rows it stands for.
    if (Status s = db.exec(QStringLiteral("INSERT OR REPLACE INTO %1 (tbl, version) VALUES (?, ?)")
                               .arg(qualified(schema, kSeedsTable)),
                           {Value(def.name), Value(version)});
        !s)
        return s;
    return tx.commit();
}

} // namespace

const std::vector<TableDef>& system_tables() {
    // Built once, on the first call, and never changed; the pointers system_table() returns into
    // it therefore stay valid and are not owned by the caller.
    static const std::vector<TableDef> tables = build();
    return tables;
}

const TableDef* system_table(const QString& name) {
    for (const TableDef& t : system_tables())
        if (t.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

Result<std::vector<std::vector<Value>>> read_seed_file(const TableDef& def, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return EngineError{
            ErrFileNotFound,
            QStringLiteral("Die Datei %1 konnte nicht gelesen werden.").arg(QDir::toNativeSeparators(path)),
            path};
    QString content = QString::fromUtf8(file.readAll());
    // A byte order mark left in place would stick to the first header name, and fieldIndex would
    // not find that field.
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    const QStringList lines = content.split(QLatin1Char('\n'));
    std::vector<int> columnOf; // file column → field index
    std::vector<std::vector<Value>> rows;
    bool header = true;
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Blank lines are skipped even before the header, but `n` still counts them, so error
        // messages show the real line of the file.
        if (line.trimmed().isEmpty())
            continue;
        // There is no quoting: a ";" inside a text splits it. A trailing ";" also makes one more,
        // empty cell, which is an unknown field in the header and may be one value too many in a
        // row.
        const QStringList cells = line.split(QLatin1Char(';'));
        if (header) {
            for (const QString& name : cells) {
                // The header may name fields in any order: "tabelle;ebene" for `tblview` gives
                // columnOf = {5, 0}. If it names a field twice, the later cell wins.
                const int idx = def.fieldIndex(name.trimmed());
                if (idx < 0)
                    return seedError(path, n + 1,
                                     QStringLiteral("unbekanntes Feld \"%1\"").arg(name.trimmed()));
                columnOf.push_back(idx);
            }
            header = false;
            continue;
        }
        if (cells.size() > int(columnOf.size()))
            return seedError(path, n + 1, QStringLiteral("zu viele Werte"));
        std::vector<Value> row;
        // Every field is filled beforehand, so a short line is allowed: with three header names,
        // "a;b" leaves the third field at this value.
        for (const FieldDef& f : def.fields)
            row.push_back(Value::initial(f).isNull() && !f.nullable ? Value::blank(f) : Value::initial(f));
        for (int c = 0; c < cells.size(); ++c) {
            const FieldDef& f = def.fields[size_t(columnOf[size_t(c)])];
            auto v = parseSeedValue(f, cells[c]);
            if (!v)
                return seedError(path, n + 1, QStringLiteral("ungültiger Wert für %1").arg(f.name));
            row[size_t(columnOf[size_t(c)])] = *v;
        }
        rows.push_back(std::move(row));
    }
    // Still true only when the file has no line with content. A file with just a header passes and
    // returns no rows, which empties the table on loading.
    if (header)
        return seedError(path, 1, QStringLiteral("Kopfzeile fehlt"));
    return rows;
}

Status ensure_system_tables(Database& db, const QString& tblsysFolder, const QString& schema) {
    if (Status s = ensureSeedsTable(db, schema); !s)
        return s;
    const int version = platform::WorkingFolder::seedVersion(tblsysFolder);
    // A Status tests true while it holds no error, so `if (firstError)` below means that no
    // failure has been noted yet.
    Status firstError;
    for (const TableDef& def : system_tables()) {
        const QString path = platform::paths::resolve(tblsysFolder, def.name + QStringLiteral(".txt"),
                                                      platform::paths::EntryKind::File)
                                 .value_or(QString());
        const bool exists = db.hasTable(schema, def.name);
        if (exists) {
            if (Status s = addMissingFields(db, schema, def); !s) {
                if (firstError)
                    firstError = s;
                continue;
            }
            // Rows loaded at version 7 stay when the folder offers 6 or 7; only 8 or more replaces
            // them.
            if (loadedVersion(db, schema, def.name) >= version)
                continue;
        }
        // Checked after the layout update, so an existing table gets its missing fields even
        // without a seed file.
        if (path.isEmpty())
            continue;
        // Parsing comes before createTable so that a faulty file does not leave a new, empty table
        // behind.
        auto rows = read_seed_file(def, path);
        if (!rows) {
            if (firstError)
                firstError = rows.status();
            continue;
        }
        if (!exists)
            if (Status s = db.createTable(schema, def); !s) {
                if (firstError)
                    firstError = s;
                continue;
            }
        if (Status s = replaceRows(db, schema, def, *rows, version); !s)
            if (firstError)
                firstError = s;
    }
    return firstError;
}

} // namespace datastore
