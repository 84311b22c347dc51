/*
 * Swaps the tags of the area tables for the fixed set in tagTable, guarded by a check of the data.
 * The table names come from rebuild_table_list, find_rebuild_duplicates tests their unique keys,
 * and then either duplicate_message words the refusal or rebuild_indexes goes ahead;
 * build_new_index runs this chain without any message. Check and rebuild both read rebuild_tags,
 * so a tag changed in the table is tested and created alike. Only rebuildOnce writes, inside one
 * transaction.
 */
#include "datastore/index_rebuild.h"

#include "datastore/area_schema.h"
#include "engine/Sql.h"
#include "engine/TagSql.h"
#include "engine/Transaction.h"

#include <QHash>

namespace datastore {

using namespace engine;

namespace {

// U is the collation of the name tags in mitgl and wkmeldg (fname, vname, fname_vnam, wizard_2); M
// and P go into every primary key made by pk.
constexpr auto U = Collation::Uniqwt;
constexpr auto M = Collation::Machine;
constexpr auto P = TagKind::Primary;

// For a key whose tag bears the name of its field. abt needs the other form, as its tag abt is
// built on the field abt_id.
TagDef pk(const QString& field) {
    return tag(field, M, P);
}
TagDef pk(const QString& name, std::vector<TagPart> parts) {
    return tag(name, std::move(parts), M, P);
}

// The rebuild's tag set by table; a table that is not named here gets no tags.
const QHash<QString, std::vector<TagDef>>& tagTable() {
    // Built once, on the first call. The keys are lower case because rebuild_tags lowers the name
    // before the lookup. Tags are created in the order of their list, so a primary key has to
    // stand first. An empty list, as for order or wkort, works like no entry at all: the old tags
    // go and none are made.
    static const QHash<QString, std::vector<TagDef>> t = {
        {"a_satz", {pk("id")}},
        {"abt", {pk("abt", {part("abt_id")})}},
        {"adr", {pk("adr_id"), tag("adresse", {trimmed("adresse")})}},
        {"ak", {pk("akprim"), tag("ak"), tag("akhg")}},
        {"akhg", {pk("akhg")}},
        {"as", {pk("as")}},
        {"beitrag", {pk("id")}},
        {"blz", {pk("blz"), tag("bank")}},
        {"buchung", {pk("id"), tag("konto"), tag("gkonto")}},
        {"c_satz", {pk("id")}},
        {"dz", {pk("dz")}},
        {"eh", {pk("eh")}},
        {"erlwaffg", {}},
        {"feinst", {pk("id")}},
        {"fkt", {pk("fkt"), tag("fkt_org", {trimmed("orgebene"), digits("fkt", 4)})}},
        {"grp", {pk("grp_id")}},
        {"konfig", {pk("zedkl")}},
        {"konten", {pk("id"), tag("kontonr")}},
        {"la", {pk("la")}},
        {"li", {pk("li")}},
        {"lidz", {pk("lidz"), tag("li")}},
        {"lvve", {pk("venr")}},
        {"mitgl",
         {pk("mid"), tag("mkqnr"), tag("fname", U), tag("geboren"), tag("vname", U),
          tag("fname_vnam", {part("fname"), part("vname")}, U), tag("zahler"),
          tag("wizard_2", {left("fname", 40)}, U)}},
        {"mitglak", {tag("mkqnr"), tag("akprim")}},
        {"mitglbh", {tag("mkqnr")}},
        {"mitglbu", {}},
        {"mitgldz",
         {pk("venrmkqnrd", {part("venr"), part("mkqnr"), part("dz")}), tag("mkqnr"), tag("venr"), tag("dz")}},
        {"mitgleh",
         {tag("ehrung", {part("mkqnr"), trimmed("ehjahr"), digits("eh", 4)}), tag("eh"), tag("mkqnr")}},
        {"mitglfkt",
         {pk("mifkt", {part("mkqnr"), part("venr"), digits("fkt", 4)}), tag("mkqnr"), tag("venr"),
          tag("fkt")}},
        {"mitglli", {tag("mkqnr")}},
        {"mitglll", {pk("id"), tag("mid")}},
        {"mitgltel", {tag("mkqnr"), tag("adr_id"), tag("venr")}},
        {"mitglve", {tag("mkqnr"), tag("venr"), tag("venrmnr", {part("venr"), part("mkqnr")})}},
        {"mitglwk", {pk("mkqnr")}},
        {"mldg", {tag("mid")}},
        {"order", {}},
        {"org", {pk("orgebene")}},
        {"plz", {tag("plz"), tag("plzort")}},
        {"sb", {pk("sb")}},
        {"sk", {pk("sk")}},
        {"status", {pk("status")}},
        {"steuer", {pk("id")}},
        {"tbl_def", {}},
        {"telbez", {pk("id")}},
        {"ueb", {pk("uid")}},
        {"vb", {pk("vb")}},
        {"ve", {pk("venr")}},
        {"wa", {pk("wid")}},
        {"wbk", {pk("id"), tag("mkqvenr", {part("mkqnr_venr")})}},
        {"wbkeintr", {pk("id"), tag("wbk_id")}},
        {"wkausw", {pk("auswid"), tag("mkqnr"), tag("venr"), tag("dz"), tag("ak")}},
        {"wkmeldg",
         {pk("mldgid"), tag("mkqnr"), tag("fname", U), tag("vname", U), tag("st_venr"), tag("wkbid"),
          tag("dz_mldg"), tag("ak_mldg")}},
        {"wkort", {}},
    };
    return t;
}

// Affects creation only. The removal pass does not ask it, so with the flag set mitglbh still
// loses its tags and ends up with none.
std::vector<TagDef> tagsFor(const QString& table, bool withoutMitglbh) {
    if (withoutMitglbh && table.compare(QStringLiteral("mitglbh"), Qt::CaseInsensitive) == 0)
        return {};
    return rebuild_tags(table);
}

// An early return leaves before the commit, so tags dropped or made up to that point are not kept.
Status rebuildOnce(Database& db, const QString& schema, const QStringList& tables, const RebuildOptions& o) {
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    for (int i = 0; i < tables.size(); ++i) {
        if (o.progress)
            o.progress(0, i + 1, tables[i]);
        if (Status s = db.dropAllTags(schema, tables[i]); !s)
            return s;
    }
    // Creation starts only after every table has lost its tags. Positions count from 1 again: for
    // three tables the callback sees phase 0 with 1 to 3, then phase 1 with 1 to 3.
    for (int i = 0; i < tables.size(); ++i) {
        if (o.progress)
            o.progress(1, i + 1, tables[i]);
        for (const TagDef& t : tagsFor(tables[i], o.withoutMitglbh))
            if (Status s = db.addTag(schema, tables[i], t); !s) {
                // One run covers many tables, so the failing one is named in front of the engine's
                // detail, for blz as "BLZ | ...".
                EngineError e = s.error();
                e.detail = tables[i].toUpper() + QStringLiteral(" | ") + e.detail;
                return e;
            }
    }
    return tx.commit();
}

} // namespace

std::vector<TagDef> rebuild_tags(const QString& table) {
    // Trimming and lowering let " BLZ " find the entry blz; value() turns an unknown name into an
    // empty list.
    return tagTable().value(table.trimmed().toLower());
}

Result<std::vector<DuplicateKey>> find_rebuild_duplicates(const Database& db, const QString& schema,
                                                          const QStringList& tables) {
    std::vector<DuplicateKey> out;
    for (const QString& table : tables) {
        // The layout is read from the container, not from the catalogue, so the key expression is
        // built on the fields the table really has. A layout that cannot be read ends the whole
        // check.
        auto def = db.tableDef(schema, table);
        if (!def)
            return def.error();
        for (const TagDef& t : rebuild_tags(table)) {
            if (!t.unique())
                continue;
            auto key = tagKeySql(*def, t);
            if (!key)
                return key.error();
            // Rows are grouped by the tag's own key expression, so different field values that
            // yield one key count as repeats. NULL keys are left out, since SQLite lets a unique
            // index hold several of them. A single arg call fills both places, so a % inside the
            // key expression is not taken for a placeholder.
            auto rows = db.query(QStringLiteral("SELECT %1 AS k, count(*) FROM %2 WHERE %1 IS NOT NULL"
                                                " GROUP BY k HAVING count(*) > 1 ORDER BY k")
                                     .arg(key.value(), qualified(schema, def->name)));
            if (!rows)
                return rows.error();
            // Two rows of blz with the key "100" give one entry with count 2, not two entries.
            for (const Row& r : *rows)
                out.push_back({def->name, t.name, rtrimBlanks(r[0].toText()), int(r[1].toInt())});
        }
    }
    return out;
}

QString duplicate_message(const std::vector<DuplicateKey>& duplicates) {
    QString text = QStringLiteral("Die Indexdateien können nicht neu aufgebaut werden.\n"
                                  "Folgende Schlüssel sind mehrfach vergeben:\n");
    // With 23 keys, 20 are listed and a last line says "... und 3 weitere"; with 20 or fewer that
    // line is left out.
    const size_t shown = std::min<size_t>(duplicates.size(), 20);
    for (size_t i = 0; i < shown; ++i) {
        const DuplicateKey& d = duplicates[i];
        text += QStringLiteral("\nTabelle %1, Index %2: \"%3\" (%4 mal)")
                    .arg(d.table.toUpper(), d.tag.toUpper(), d.key)
                    .arg(d.count);
    }
    if (duplicates.size() > shown)
        text += QStringLiteral("\n... und %1 weitere").arg(duplicates.size() - shown);
    text += QStringLiteral("\n\nBitte bereinigen Sie die Daten. Die Indexdateien bleiben unverändert.");
    return text;
}

Status rebuild_indexes(Database& db, const QString& schema, const QStringList& tables,
                       const RebuildOptions& options) {
    Status s = rebuildOnce(db, schema, tables, options);
    // A repeated key would fail the same way again, so that error is returned at once. After
    // another error the second run starts from the beginning, and the callback sees phase 0 from
    // position 1 again.
    if (!s && s.number() != ErrUniqueViolated)
        s = rebuildOnce(db, schema, tables, options); // one repeat, e.g. after a busy file
    if (s && options.progress)
        options.progress(2, 0, QString());
    return s;
}

Result<QStringList> rebuild_table_list(const Database& db, const QString& schema, QStringList* unknown,
                                       const QString& sysSchema) {
    // The order of this list becomes the order of both passes of the rebuild.
    auto rows = db.query(QStringLiteral("SELECT tblname FROM %1 ORDER BY rowid")
                             .arg(qualified(sysSchema, QStringLiteral("mvtbls"))));
    if (!rows)
        return rows.error();
    QStringList out;
    for (const Row& r : *rows) {
        const QString name = r[0].toText().trimmed();
        const TableDef* def = area_table(name);
        if (!def) {
            if (unknown)
                unknown->append(name);
            continue;
        }
        // A known table that the container lacks is skipped and is not reported in `unknown`. The
        // catalogue's spelling is passed on, not the one from mvtbls.
        if (db.hasTable(schema, def->name))
            out << def->name;
    }
    return out;
}

bool build_new_index(Database& db, const QString& schema) {
    auto tables = rebuild_table_list(db, schema);
    if (!tables)
        return false;
    // A failed check and a repeated key both end here as false, before any tag is touched.
    auto dups = find_rebuild_duplicates(db, schema, *tables);
    if (!dups || !dups->empty())
        return false;
    RebuildOptions o;
    o.withoutMitglbh = true;
    return rebuild_indexes(db, schema, *tables, o).ok();
}

} // namespace datastore
