// Catalogue and schema operations of Database: tables with their shadow tables and tags, the
// add-only structure update, tag maintenance, pack and zap, views.
#include "engine/Catalogue.h"
#include "engine/Database.h"
#include "engine/TagSql.h"
#include "engine/Transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <sqlite3.h>

namespace engine {

namespace cat = catalogue;

namespace {

// The argument is the subject of the sentence and brings its own article, as in "Die Tabelle x".
EngineError notFound(const QString& what) {
    return {ErrNotFound, QStringLiteral("%1 ist nicht vorhanden.").arg(what), {}};
}

// The message names what is wrong with the definition; the detail carries the underlying reason
// where there is one, such as why a default does not fit its field.
EngineError invalid(const QString& what, const QString& detail = {}) {
    return {ErrGeneric, QStringLiteral("Ungültige Definition: %1").arg(what), detail};
}

// The storage type follows from how values are kept: dates as text, logicals and currency as
// integers. A numeric field without decimals is an integer column, with decimals a floating-point
// one.
QString sqlType(const FieldDef& f) {
    switch (f.type) {
    case FieldType::Char:
    case FieldType::Memo:
    case FieldType::Date:
    case FieldType::DateTime:
        return QStringLiteral("TEXT");
    case FieldType::Numeric:
        return f.decimals == 0 ? QStringLiteral("INTEGER") : QStringLiteral("REAL");
    case FieldType::Integer:
    case FieldType::Currency:
    case FieldType::Logical:
        return QStringLiteral("INTEGER");
    }
    return QStringLiteral("TEXT");
}

// A literal for DEFAULT clauses (DDL takes no bound values): numbers as digits, text quoted.
QString literal(const Value& v) {
    using K = Value::Kind;
    switch (v.kind()) {
    case K::Null:
        return QStringLiteral("NULL");
    case K::Integer:
    case K::Logical:
        return QString::number(v.toInt());
    case K::Money:
        // Currency columns hold ten-thousandths, so a default of 12,50 is written as 125000.
        return QString::number(v.toMoney().units());
    case K::Number:
        // 17 significant digits are enough to get the same double back when SQLite reads the
        // literal.
        return QString::number(v.toDouble(), 'g', 17);
    default: {
        QString s = v.toText();
        // A quote inside the text is doubled, or it would end the literal early: O'Neil becomes
        // 'O''Neil'.
        s.replace(u'\'', QStringLiteral("''"));
        return u'\'' + s + u'\'';
    }
    }
}

// Builds one column for CREATE TABLE or ALTER TABLE. A shadow column gets name and type alone, so
// the shadow table accepts NULLs and repeated automatic values that the table itself would refuse.
QString columnDef(const FieldDef& f, bool shadow) {
    QString s = quoteIdent(f.name) + u' ' + sqlType(f);
    if (shadow)
        return s;
    // SQLite takes AUTOINCREMENT only on an INTEGER PRIMARY KEY. validateField admits only integer
    // fields here, and the early return leaves out a default, which would have no use on a
    // generated number.
    if (f.autoInc)
        return s + QStringLiteral(" PRIMARY KEY AUTOINCREMENT NOT NULL");
    const Value init = Value::initial(f);
    if (!f.nullable)
        s += QStringLiteral(" NOT NULL");
    // The default matters to addField too: SQLite refuses to add a NOT NULL column to a table with
    // rows unless it has a default other than NULL.
    if (!init.isNull())
        s += QStringLiteral(" DEFAULT ") + literal(init);
    return s;
}

Status validateField(const FieldDef& f) {
    if (!cat::validName(f.name))
        return invalid(QStringLiteral("Feldname \"%1\"").arg(f.name));
    if (f.type == FieldType::Char && f.width <= 0)
        return invalid(QStringLiteral("Feld %1 ohne Breite").arg(f.name));
    if (f.autoInc && f.type != FieldType::Integer)
        return invalid(QStringLiteral("Autowert %1 ist keine Ganzzahl").arg(f.name));
    // The default is converted as a stored value would be, so one that does not fit is refused
    // here, before insertFieldRow or a DEFAULT clause uses it.
    if (f.defaultValue.isValid())
        if (auto v = forField(f, Value::fromVariant(f.defaultValue)); !v)
            return invalid(QStringLiteral("Vorgabewert von %1").arg(f.name), v.error().message);
    return {};
}

Status validateTag(const TableDef& def, const TagDef& tag) {
    if (!cat::validName(tag.name))
        return invalid(QStringLiteral("Indexname \"%1\"").arg(tag.name));
    // Building the key expression is the test itself. The result is dropped, and its error is
    // passed on unchanged.
    if (auto k = tagKeySql(def, tag); !k)
        return k.error();
    return {};
}

// Checks a whole definition before any SQL runs, stopping at the first problem. Names starting
// with an underscore are refused because the catalogue tables _fields, _tags and _views live in
// the same schema.
Status validateTable(const TableDef& def) {
    if (!cat::validName(def.name) || def.name.endsWith(QStringLiteral("__del")) || def.name.startsWith(u'_'))
        return invalid(QStringLiteral("Tabellenname \"%1\"").arg(def.name));
    if (def.fields.empty())
        return invalid(QStringLiteral("Tabelle %1 ohne Felder").arg(def.name));
    QSet<QString> names;
    int autos = 0;
    for (const FieldDef& f : def.fields) {
        if (Status s = validateField(f); !s)
            return s;
        // SQLite compares column names without case, so "Name" and "NAME" count as the same field.
        if (names.contains(f.name.toLower()))
            return invalid(QStringLiteral("Feld %1 doppelt").arg(f.name));
        names.insert(f.name.toLower());
        autos += f.autoInc ? 1 : 0;
    }
    // The automatic field becomes the primary key in columnDef, and a table can have only one.
    if (autos > 1)
        return invalid(QStringLiteral("Tabelle %1 mit mehreren Autowerten").arg(def.name));
    QSet<QString> tags;
    for (const TagDef& t : def.tags) {
        if (Status s = validateTag(def, t); !s)
            return s;
        if (tags.contains(t.name.toLower()))
            return invalid(QStringLiteral("Index %1 doppelt").arg(t.name));
        tags.insert(t.name.toLower());
    }
    return {};
}

} // namespace

// Creates the catalogue tables next to the data they describe; repeated calls change nothing. The
// column dflt has no type on purpose: without an affinity SQLite keeps a default as the integer,
// real or text it was bound as. The key (tbl, pos) allows each position once per table, which
// dropTag has to respect when it renumbers.
Status Database::ensureCatalogue(const QString& schema) {
    const QString s = quoteIdent(schema);
    return exec(
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS %1._fields(tbl TEXT NOT NULL, pos INTEGER NOT NULL, name TEXT NOT "
            "NULL,"
            " type TEXT NOT NULL, width INTEGER NOT NULL DEFAULT 0, decimals INTEGER NOT NULL DEFAULT 0,"
            " nullable INTEGER NOT NULL DEFAULT 1, autoinc INTEGER NOT NULL DEFAULT 0, dflt,"
            " comment TEXT NOT NULL DEFAULT '', PRIMARY KEY(tbl, pos));"
            "CREATE TABLE IF NOT EXISTS %1._tags(tbl TEXT NOT NULL, pos INTEGER NOT NULL, name TEXT NOT NULL,"
            " expression TEXT NOT NULL, kind TEXT NOT NULL, collation TEXT NOT NULL, parts TEXT NOT NULL,"
            " PRIMARY KEY(tbl, pos));"
            "CREATE TABLE IF NOT EXISTS %1._views(name TEXT NOT NULL PRIMARY KEY, sel TEXT NOT NULL,"
            " params TEXT NOT NULL, orderby TEXT NOT NULL, updatable INTEGER NOT NULL,"
            " updatetable TEXT NOT NULL, keyfields TEXT NOT NULL, updatablefields TEXT NOT NULL);")
            .arg(s));
}

// Asks SQLite's own schema and not the catalogue, comparing names without case. A failed query
// counts as no table.
bool Database::hasTable(const QString& schema, const QString& table) const {
    if (!hasSchema(schema))
        return false;
    auto r = queryValue(
        QStringLiteral(
            "SELECT count(*) FROM %1.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE")
            .arg(quoteIdent(schema)),
        {Value(table)});
    return r && r->toInt() > 0;
}

Result<QStringList> Database::tableNames(const QString& schema) const {
    // Every table has exactly one field at position 1, so this yields each name once without
    // DISTINCT. Shadow tables have no catalogue rows and do not appear.
    auto rows = query(
        QStringLiteral("SELECT tbl FROM %1._fields WHERE pos = 1 ORDER BY rowid").arg(quoteIdent(schema)));
    if (!rows)
        return rows.error();
    QStringList out;
    for (const Row& r : *rows)
        out << r[0].toText();
    return out;
}

namespace {

// Writes one field's catalogue row. Positions count from 1, and the table name is stored in lower
// case because the lookups compare with the lower-case name.
Status insertFieldRow(const Database& db, const QString& schema, const QString& table, int pos,
                      const FieldDef& f) {
    auto st =
        db.prepare(QStringLiteral("INSERT INTO %1._fields(tbl, pos, name, type, width, decimals, nullable,"
                                  " autoinc, dflt, comment) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                       .arg(quoteIdent(schema)));
    if (!st)
        return st.error();
    // Stays NULL when the field has no default, and readTableDef then leaves the default unset.
    Value dflt;
    if (f.defaultValue.isValid())
        if (auto v = forField(f, Value::fromVariant(f.defaultValue)))
            dflt = v.value();
    if (Status s = st->bindAll({Value(table.toLower()), Value(pos), Value(f.name),
                                Value(cat::typeCode(f.type)), Value(f.width), Value(f.decimals),
                                Value(f.nullable), Value(f.autoInc), dflt, Value(f.comment)});
        !s)
        return s;
    return st->run();
}

// Stores a tag twice over: its parts, from which the definition is rebuilt, and the finished key
// expression, which queries can use as it stands.
Status insertTagRow(const Database& db, const QString& schema, const TableDef& def, int pos,
                    const TagDef& t) {
    auto expr = tagKeySql(def, t);
    if (!expr)
        return expr.error();
    return db.exec(QStringLiteral("INSERT INTO %1._tags(tbl, pos, name, expression, kind, collation, parts)"
                                  " VALUES (?, ?, ?, ?, ?, ?, ?)")
                       .arg(quoteIdent(schema)),
                   {Value(def.name.toLower()), Value(pos), Value(t.name), Value(expr.value()),
                    Value(cat::kindName(t.kind)), Value(cat::collationName(t.collation)),
                    Value(cat::partsText(t.parts))});
}

Status createTagIndex(const Database& db, const QString& schema, const TableDef& def, const TagDef& t) {
    auto expr = tagKeySql(def, t);
    if (!expr)
        return expr.error();
    // Only the index name carries the schema: SQLite's syntax allows none before the table, which
    // it looks up in the schema of the index.
    Status s = db.exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                           .arg(t.unique() ? QStringLiteral("UNIQUE ") : QString(),
                                qualified(schema, tagIndexName(def.name, t.name)), quoteIdent(def.name),
                                expr.value()));
    // Rows already in the table can break a new unique index. The message then names the tag the
    // user knows; the error number stays, so callers can still test for it.
    if (!s && s.number() == ErrUniqueViolated) {
        EngineError e = s.error();
        e.message = QStringLiteral("Die Eindeutigkeit des Index \"%1\" ist verletzt.").arg(t.name.toUpper());
        return e;
    }
    return s;
}

} // namespace

// Creates the table, its shadow table, the catalogue rows and the indexes in one transaction. All
// checks come before it starts, and the commit is reached only when every step has succeeded.
Status Database::createTable(const QString& schema, const TableDef& def) {
    structureChanged();
    if (!hasSchema(schema))
        return notFound(QStringLiteral("Die Datenbank %1").arg(schema));
    if (Status s = validateTable(def); !s)
        return s;
    if (hasTable(schema, def.name))
        return EngineError{ErrFileExists, QStringLiteral("Die Tabelle %1 existiert bereits.").arg(def.name),
                           schema};
    Transaction tx(*this);
    if (!tx.begun())
        return tx.begun();
    const QString sch = quoteIdent(schema);
    // Catalogue rows left by a table that is gone are replaced.
    for (const char* t : {"_fields", "_tags"})
        if (Status s = exec(QStringLiteral("DELETE FROM %1.%2 WHERE tbl = ?").arg(sch, QLatin1String(t)),
                            {Value(def.name.toLower())});
            !s)
            return s;
    QStringList cols, shadowCols;
    for (const FieldDef& f : def.fields) {
        cols << columnDef(f, false);
        shadowCols << columnDef(f, true);
    }
    if (Status s =
            exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(qualified(schema, def.name), cols.join(", ")));
        !s)
        return s;
    if (Status s = exec(QStringLiteral("CREATE TABLE %1 (%2)")
                            .arg(qualified(schema, shadowTableName(def.name)), shadowCols.join(", ")));
        !s)
        return s;
    // Position 1 must exist for every table, since tableNames finds tables by it.
    for (size_t i = 0; i < def.fields.size(); ++i)
        if (Status s = insertFieldRow(*this, schema, def.name, int(i) + 1, def.fields[i]); !s)
            return s;
    for (size_t i = 0; i < def.tags.size(); ++i) {
        // The index comes before its catalogue row, so a key expression SQLite rejects ends the
        // run before the tag is recorded.
        if (Status s = createTagIndex(*this, schema, def, def.tags[i]); !s)
            return s;
        if (Status s = insertTagRow(*this, schema, def, int(i) + 1, def.tags[i]); !s)
            return s;
    }
    return tx.commit();
}

// Rebuilds a definition from the catalogue alone, fields in order of position and then the tags.
// SQLite's column types could not serve: currency, logical and integer fields are all INTEGER
// there.
Result<TableDef> Database::readTableDef(const QString& schema, const QString& table) const {
    const QString sch = quoteIdent(schema);
    auto st = prepare(QStringLiteral("SELECT name, type, width, decimals, nullable, autoinc, comment, dflt"
                                     " FROM %1._fields WHERE tbl = ? ORDER BY pos")
                          .arg(sch));
    if (!st)
        return st.error();
    if (Status s = st->bind(1, Value(table.toLower())); !s)
        return s.error();
    TableDef def;
    def.name = table.toLower();
    for (;;) {
        auto r = st->step();
        if (!r)
            return r.error();
        if (!r.value())
            break;
        FieldDef f;
        f.name = st->columnText(0);
        const auto type = cat::typeFromCode(st->columnText(1));
        // One unknown type code fails the whole table, so no caller works with a definition that
        // lacks a field.
        if (!type)
            return invalid(QStringLiteral("Feldtyp in %1.%2").arg(table, f.name));
        f.type = *type;
        f.width = int(st->columnInt(2));
        f.decimals = int(st->columnInt(3));
        f.nullable = st->columnInt(4) != 0;
        f.autoInc = st->columnInt(5) != 0;
        f.comment = st->columnText(6);
        // Read after type, width and decimals are set, because the stored value is interpreted
        // through the field itself.
        if (!st->columnIsNull(7))
            f.defaultValue = st->column(7, f).toVariant();
        def.fields.push_back(f);
    }
    // validateTable admits no table without fields, so no rows means the table is not in the
    // catalogue.
    if (def.fields.empty())
        return notFound(QStringLiteral("Die Tabelle %1").arg(table));
    auto tags = listTags(schema, table);
    if (!tags)
        return tags.error();
    for (const TagInfo& t : *tags)
        def.tags.push_back(t.def);
    return def;
}

// An unknown table or a failed lookup also gives false.
bool Database::hasField(const QString& schema, const QString& table, const QString& field) const {
    auto def = tableDef(schema, table);
    return def && def->field(field) != nullptr;
}

// Appends a field to the table, its shadow table and the catalogue in one transaction, so that the
// three keep the same columns in the same order.
Status Database::addField(const QString& schema, const QString& table, const FieldDef& field) {
    structureChanged();
    auto def = tableDef(schema, table);
    if (!def)
        return def.error();
    if (def->field(field.name))
        return EngineError{ErrFileExists, QStringLiteral("Das Feld %1 existiert bereits.").arg(field.name),
                           table};
    if (Status s = validateField(field); !s)
        return s;
    // SQLite's ADD COLUMN accepts no PRIMARY KEY, which an automatic field needs.
    if (field.autoInc)
        return invalid(QStringLiteral("Autowert %1 kann nicht nachträglich angefügt werden").arg(field.name));
    Transaction tx(*this);
    if (!tx.begun())
        return tx.begun();
    if (Status s = exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                            .arg(qualified(schema, def->name), columnDef(field, false)));
        !s)
        return s;
    if (Status s = exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                            .arg(qualified(schema, shadowTableName(def->name)), columnDef(field, true)));
        !s)
        return s;
    // Positions run without gaps from 1, so the fourth field of a table with three gets position
    // 4, the place ADD COLUMN gives it.
    if (Status s = insertFieldRow(*this, schema, def->name, int(def->fields.size()) + 1, field); !s)
        return s;
    return tx.commit();
}

// Reads the tags in order of position. An unknown table has no rows and gives an empty list, not
// an error.
Result<std::vector<TagInfo>> Database::listTags(const QString& schema, const QString& table) const {
    auto rows = query(QStringLiteral("SELECT pos, name, expression, kind, collation, parts FROM %1._tags"
                                     " WHERE tbl = ? ORDER BY pos")
                          .arg(quoteIdent(schema)),
                      {Value(table.toLower())});
    if (!rows)
        return rows.error();
    std::vector<TagInfo> out;
    for (const Row& r : *rows) {
        TagInfo t;
        t.position = int(r[0].toInt());
        t.def.name = r[1].toText();
        t.expression = r[2].toText();
        const auto kind = cat::kindFromName(r[3].toText());
        const auto coll = cat::collationFromName(r[4].toText());
        const auto parts = cat::partsFromText(r[5].toText());
        // Checked before the three are dereferenced. A single unreadable row fails the whole list,
        // and with it the operations built on it, such as dropTag and missingTags.
        if (!kind || !coll || !parts)
            return invalid(QStringLiteral("Index %1.%2 im Katalog").arg(table, t.def.name));
        t.def.kind = *kind;
        t.def.collation = *coll;
        t.def.parts = *parts;
        out.push_back(std::move(t));
    }
    return out;
}

// Counts catalogue rows without decoding them and without asking whether the indexes exist. An
// unknown table gives 0.
Result<int> Database::tagCount(const QString& schema, const QString& table) const {
    auto r = queryValue(QStringLiteral("SELECT count(*) FROM %1._tags WHERE tbl = ?").arg(quoteIdent(schema)),
                        {Value(table.toLower())});
    if (!r)
        return r.error();
    return int(r->toInt());
}

bool Database::hasTag(const QString& schema, const QString& table, const QString& tag) const {
    auto tags = listTags(schema, table);
    // A catalogue that cannot be read looks the same as a missing tag here; callers that must tell
    // them apart use listTags.
    if (!tags)
        return false;
    for (const TagInfo& t : *tags)
        if (t.def.name.compare(tag, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Builds the index over the existing rows first and records the tag afterwards, so a unique tag
// that the data violates is refused before a catalogue row is written.
Status Database::addTag(const QString& schema, const QString& table, const TagDef& tag) {
    structureChanged();
    auto def = tableDef(schema, table);
    if (!def)
        return def.error();
    if (def->tag(tag.name))
        return EngineError{ErrFileExists, QStringLiteral("Der Index %1 existiert bereits.").arg(tag.name),
                           table};
    if (Status s = validateTag(*def, tag); !s)
        return s;
    Transaction tx(*this);
    if (!tx.begun())
        return tx.begun();
    if (Status s = createTagIndex(*this, schema, *def, tag); !s)
        return s;
    // The next free position is the count plus one, which holds only because dropTag closes the
    // gap it leaves.
    if (Status s = insertTagRow(*this, schema, *def, int(def->tags.size()) + 1, tag); !s)
        return s;
    return tx.commit();
}

// Removes the index and its catalogue row, then moves the later tags up by one, all in one
// transaction.
Status Database::dropTag(const QString& schema, const QString& table, const QString& tag) {
    structureChanged();
    auto tags = listTags(schema, table);
    if (!tags)
        return tags.error();
    // Points into the list read above, which therefore has to stay unchanged until the end.
    const TagInfo* found = nullptr;
    for (const TagInfo& t : *tags)
        if (t.def.name.compare(tag, Qt::CaseInsensitive) == 0)
            found = &t;
    if (!found)
        return notFound(QStringLiteral("Der Index %1 der Tabelle %2").arg(tag, table));
    const QString sch = quoteIdent(schema);
    const Value tbl(table.toLower());
    Transaction tx(*this);
    if (!tx.begun())
        return tx.begun();
    // The name comes from the catalogue's spelling, not the caller's. IF EXISTS lets a tag go
    // whose index is already gone, the case missingTags reports.
    if (Status s = exec(QStringLiteral("DROP INDEX IF EXISTS %1")
                            .arg(qualified(schema, tagIndexName(tbl.toText(), found->def.name))));
        !s)
        return s;
    if (Status s = exec(QStringLiteral("DELETE FROM %1._tags WHERE tbl = ? AND pos = ?").arg(sch),
                        {tbl, Value(found->position)});
        !s)
        return s;
    // Close the gap in two steps so that no intermediate position collides.
    if (Status s =
            exec(QStringLiteral("UPDATE %1._tags SET pos = -(pos - 1) WHERE tbl = ? AND pos > ?").arg(sch),
                 {tbl, Value(found->position)});
        !s)
        return s;
    // With tags 1 to 4 and 2 dropped, the first step turns 3 and 4 into -2 and -3, and this one
    // makes them 2 and 3. SQLite checks the key row by row during an UPDATE, so moving them
    // directly could meet a position still in use.
    if (Status s =
            exec(QStringLiteral("UPDATE %1._tags SET pos = -pos WHERE tbl = ? AND pos < 0").arg(sch), {tbl});
        !s)
        return s;
    return tx.commit();
}

// Drops the indexes one by one but the catalogue rows together, so no positions need closing. A
// table without tags succeeds with nothing to do.
Status Database::dropAllTags(const QString& schema, const QString& table) {
    structureChanged();
    auto tags = listTags(schema, table);
    if (!tags)
        return tags.error();
    Transaction tx(*this);
    if (!tx.begun())
        return tx.begun();
    for (const TagInfo& t : *tags)
        if (Status s = exec(QStringLiteral("DROP INDEX IF EXISTS %1")
                                .arg(qualified(schema, tagIndexName(table.toLower(), t.def.name))));
            !s)
            return s;
    if (Status s = exec(QStringLiteral("DELETE FROM %1._tags WHERE tbl = ?").arg(quoteIdent(schema)),
                        {Value(table.toLower())});
        !s)
        return s;
    return tx.commit();
}

// Names the tags that the catalogue lists but for which SQLite has no index, in order of position.
// It only looks; reindex creates them again.
Result<QStringList> Database::missingTags(const QString& schema, const QString& table) const {
    auto tags = listTags(schema, table);
    if (!tags)
        return tags.error();
    QStringList out;
    for (const TagInfo& t : *tags) {
        auto r = queryValue(
            QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'index' AND name = ?")
                .arg(quoteIdent(schema)),
            {Value(tagIndexName(table.toLower(), t.def.name))});
        if (!r)
            return r.error();
        if (r->toInt() == 0)
            out << t.def.name;
    }
    return out;
}

// Restores missing indexes from the catalogue, then rebuilds all indexes of the table. It opens no
// transaction of its own.
Status Database::reindex(const QString& schema, const QString& table) {
    structureChanged();
    auto def = tableDef(schema, table);
    if (!def)
        return def.error();
    auto missing = missingTags(schema, table);
    if (!missing)
        return missing.error();
    // These come first because REINDEX rebuilds only indexes that exist. A unique tag can fail
    // here when the rows written without its index hold duplicates.
    for (const QString& name : *missing)
        if (Status s = createTagIndex(*this, schema, *def, *def->tag(name)); !s)
            return s;
    return exec(QStringLiteral("REINDEX %1").arg(qualified(schema, def->name)));
}

// Empties the shadow table for good and leaves the table's own rows alone. Giving the freed space
// back to the system is a second step that may be skipped.
Status Database::pack(const QString& schema, const QString& table) {
    if (!hasTable(schema, table))
        return notFound(QStringLiteral("Die Tabelle %1").arg(table));
    if (Status s =
            exec(QStringLiteral("DELETE FROM %1").arg(qualified(schema, shadowTableName(table.toLower()))));
        !s)
        return s;
    // SQLite refuses VACUUM inside a transaction, so within one the pages just stay free for
    // reuse.
    return inTransaction() ? Status{} : vacuumIfWorthIt(schema);
}

// Empties the table and its shadow table together or not at all. Automatic numbers go on from the
// last one given, since a DELETE does not reset SQLite's AUTOINCREMENT counter, and the file keeps
// its size.
Status Database::zap(const QString& schema, const QString& table) {
    if (!hasTable(schema, table))
        return notFound(QStringLiteral("Die Tabelle %1").arg(table));
    Transaction tx(*this);
    if (!tx.begun())
        return tx.begun();
    if (Status s = exec(QStringLiteral("DELETE FROM %1").arg(qualified(schema, table.toLower()))); !s)
        return s;
    if (Status s =
            exec(QStringLiteral("DELETE FROM %1").arg(qualified(schema, shadowTableName(table.toLower()))));
        !s)
        return s;
    return tx.commit();
}

// Rewrites the file only when enough of it is free; declining is a success, not an error. It must
// run outside a transaction, which pack sees to.
Status Database::vacuumIfWorthIt(const QString& schema) {
    const QString sch = quoteIdent(schema);
    auto freePages = queryValue(QStringLiteral("PRAGMA %1.freelist_count").arg(sch));
    auto pages = queryValue(QStringLiteral("PRAGMA %1.page_count").arg(sch));
    if (!freePages)
        return freePages.error();
    if (!pages)
        return pages.error();
    // Worth it: at least 256 free pages (1 MB at 4 KB pages) making up a quarter of the file.
    const int64_t f = freePages->toInt();
    // Both conditions must hold: 300 free of 1000 pages is enough (1200 against 1000), 300 free of
    // 2000 is not (1200 against 2000), and 200 free of 400 fails the minimum.
    if (f < 256 || f * 4 < pages->toInt())
        return {};
    // VACUUM renumbers the rows of tables without an integer primary key: an open cursor would
    // write into other rows. The space is taken back at a later pack.
    if (tableCursorOpen(schema))
        return {};
    return exec(QStringLiteral("VACUUM %1").arg(sch));
}

// Creates a view or replaces the one of the same name, and records beside it what SQL cannot hold:
// parameters with their conditions, order, and the rules for updating.
Status Database::createView(const QString& schema, const ViewDef& view) {
    structureChanged();
    if (!cat::validName(view.name))
        return invalid(QStringLiteral("Ansichtsname \"%1\"").arg(view.name));
    if (!hasSchema(schema))
        return notFound(QStringLiteral("Die Datenbank %1").arg(schema));
    // The lists go into single text columns as JSON arrays, which viewDef reads back in the same
    // order.
    QJsonArray params, keys, fields;
    for (const ViewParam& p : view.params)
        params.append(QJsonObject{{"name", p.name}, {"condition", p.condition}});
    for (const QString& k : view.keyFields)
        keys.append(k);
    for (const QString& f : view.updatableFields)
        fields.append(f);
    auto json = [](const QJsonArray& a) {
        return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
    };
    Transaction tx(*this);
    if (!tx.begun())
        return tx.begun();
    // SQLite has no CREATE OR REPLACE VIEW. Inside the transaction, a SELECT that fails below need
    // not cost the view that was there before.
    if (Status s = exec(QStringLiteral("DROP VIEW IF EXISTS %1").arg(qualified(schema, view.name))); !s)
        return s;
    // The SELECT becomes part of the statement text because a view definition cannot hold bound
    // parameters. The conditions and the order are not added to it.
    if (Status s =
            exec(QStringLiteral("CREATE VIEW %1 AS %2").arg(qualified(schema, view.name), view.select));
        !s)
        return s;
    // The lower-case name is the primary key, so redefining a view replaces its row instead of
    // adding a second.
    if (Status s =
            exec(QStringLiteral("INSERT OR REPLACE INTO %1._views(name, sel, params, orderby, updatable,"
                                " updatetable, keyfields, updatablefields) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                     .arg(quoteIdent(schema)),
                 {Value(view.name.toLower()), Value(view.select), Value(json(params)), Value(view.orderBy),
                  Value(view.updatable), Value(view.updateTable), Value(json(keys)), Value(json(fields))});
        !s)
        return s;
    return tx.commit();
}

// Looks for the view in SQLite's schema, without regard to case, while viewDef relies on the
// _views row.
bool Database::hasView(const QString& schema, const QString& view) const {
    if (!hasSchema(schema))
        return false;
    auto r = queryValue(
        QStringLiteral(
            "SELECT count(*) FROM %1.sqlite_master WHERE type = 'view' AND name = ? COLLATE NOCASE")
            .arg(quoteIdent(schema)),
        {Value(view)});
    return r && r->toInt() > 0;
}

// Reads back what createView recorded; the name is therefore returned in lower case.
Result<ViewDef> Database::viewDef(const QString& schema, const QString& view) const {
    auto rows = query(QStringLiteral("SELECT name, sel, params, orderby, updatable, updatetable, keyfields,"
                                     " updatablefields FROM %1._views WHERE name = ?")
                          .arg(quoteIdent(schema)),
                      {Value(view.toLower())});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return notFound(QStringLiteral("Die Ansicht %1").arg(view));
    const Row& r = rows->front();
    ViewDef v;
    v.name = r[0].toText();
    v.select = r[1].toText();
    // Text that does not parse as a JSON array yields an empty list here and below, not an error.
    for (const QJsonValue& p : QJsonDocument::fromJson(r[2].toText().toUtf8()).array())
        v.params.push_back(
            {p.toObject().value("name").toString(), p.toObject().value("condition").toString()});
    v.orderBy = r[3].toText();
    v.updatable = r[4].toBool();
    v.updateTable = r[5].toText();
    for (const QJsonValue& k : QJsonDocument::fromJson(r[6].toText().toUtf8()).array())
        v.keyFields.push_back(k.toString());
    for (const QJsonValue& f : QJsonDocument::fromJson(r[7].toText().toUtf8()).array())
        v.updatableFields.push_back(f.toString());
    return v;
}

// Returns the expression recorded when the index was made instead of deriving it again. SQLite
// uses an index on an expression only when the query contains the same expression, so the text
// must match.
Result<QString> Database::tagKeySql(const QString& schema, const QString& table, const QString& tag) const {
    auto tags = listTags(schema, table);
    if (!tags)
        return tags.error();
    for (const TagInfo& t : *tags)
        if (t.def.name.compare(tag, Qt::CaseInsensitive) == 0)
            return t.expression;
    return notFound(QStringLiteral("Der Index %1 der Tabelle %2").arg(tag, table));
}

Result<Value> Database::padKey(const QString& schema, const QString& table, const QString& tag,
                               const std::vector<Value>& values) const {
    auto def = tableDef(schema, table);
    if (!def)
        return def.error();
    const TagDef* t = def->tag(tag);
    if (!t)
        return notFound(QStringLiteral("Der Index %1 der Tabelle %2").arg(tag, table));
    // The namespace is spelled out because inside this method the plain name finds the member
    // itself, not the free function that does the padding.
    return engine::padKey(*def, *t, values);
}

} // namespace engine
