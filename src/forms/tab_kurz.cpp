/*
 * Builds one SELECT that brings any lookup table into the same three columns and opens it as the
 * cursor tab_kurz. find() decides the path: a table listed in kLists supplies its own SQL pieces
 * and heading, any other is described by the first two fields of its catalogue definition. Both
 * paths meet at the field widths and openQuery() at the end.
 */
#include "forms/tab_kurz.h"

#include "engine/Cursor.h"
#include "engine/DataSession.h"
#include "engine/Database.h"
#include "engine/Sql.h"

namespace forms {

namespace {

// The pieces are pasted into the statement as they stand, so each must be a complete SQL
// expression. The one for sk turns sb 3 and sk 7 into "SB 3- 7"; the one for dz turns "110" into
// "1.10".
struct ShortList {
    const char* table;
    const char* heading;
    const char* kennung; // SQL over the table's own fields (program text, never input)
    const char* bezeichnung;
    const char* from;  // FROM clause (with its join)
    const char* order; // ORDER BY; empty: the table's order
};

// The key and label of each lookup table, as the list shows them.
const ShortList kLists[] = {
    {"abt", "Abteilung", "CAST(abt_id AS TEXT)", "abteilung", "area.abt", ""},
    {"ak", "Altersklassen", "ak", "akbez", "area.ak", ""},
    {"status", "Mitgliederstatus", "CAST(status AS TEXT)", "statusbez", "area.status", ""},
    {"sk", "Schützenkreise", "'SB ' || CAST(sb AS TEXT) || '- ' || CAST(sk AS TEXT)", "skbez", "area.sk",
     "sb, sk"},
    {"sb", "Schützenbezirke", "CAST(sb AS TEXT)", "sbbez", "area.sb", ""},
    {"plz", "Orte (Postleitzahlen)", "plz", "trim(plzort) || ' - ' || trim(plzbereich)", "area.plz", ""},
    {"org", "Bereiche", "orgebene", "bez", "area.org", ""},
    {"lidz", "Ligendisziplinen", "(SELECT libez FROM area.li WHERE li.li = lidz.li LIMIT 1)", "lidzbez",
     "area.lidz", ""},
    {"li", "Ligen", "CAST(li AS TEXT)", "libez", "area.li", ""},
    {"la", "Länder", "la", "labez", "area.la", ""},
    {"grp", "Adressgruppen", "CAST(grp_id AS TEXT)", "grp_bez", "area.grp", ""},
    {"dz", "Disziplinen", "substr(trim(dz), 1, 1) || '.' || substr(trim(dz), 2, 2)", "dzbez", "area.dz", ""},
    {"blz", "Banken", "blz", "bank", "area.blz", ""},
    {"as", "Altersstufen", "CAST(\"as\" AS TEXT)", "asbez", "area.\"as\"", ""},
    {"akhg", "Altersklassenhauptgruppen", "CAST(akhg AS TEXT)", "akhgbez", "area.akhg", ""},
    {"fkt", "Funktionen", "orgebene", "bez", "area.fkt", "orgebene, bez"},
    {"vb", "Verbände", "vb", "vbbez", "area.vb", "vb"},
    {"lvve", "vereine des Landesverbandes", "venr",
     "CASE WHEN kurzbez1 IS NULL THEN kurzbez2 ELSE trim(kurzbez1) || ' ' || trim(kurzbez2) END", "area.lvve",
     "venr"},
    {"eh", "Ehrungen", "vb", "ehbez", "area.eh", "vb"},
};

// Ignores case and surrounding blanks. The result points into the static array, so it stays valid
// and nobody has to free it; nullptr means the table has no entry.
const ShortList* find(const QString& table) {
    for (const ShortList& l : kLists)
        if (table.trimmed().compare(QLatin1String(l.table), Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

} // namespace

QString tabKurzHeading(const QString& table) {
    const ShortList* l = find(table);
    return l ? QString::fromUtf8(l->heading) : QString();
}

engine::Result<engine::Cursor*> buildTabKurz(engine::DataSession& session, const QString& table) {
    // Happens before the table is looked up, so after an error return no older list remains open
    // under this name.
    session.close(QStringLiteral("tab_kurz"));
    engine::Query q;
    if (const ShortList* l = find(table)) {
        // Only the heading is bound as a parameter, since SQL takes no parameters for expressions
        // and table names. The three-argument arg() replaces all places in one pass, so a percent
        // sign inside a piece is not mistaken for a place marker.
        q.sql = QStringLiteral("SELECT ? AS tabname, %1 AS kennung, %2 AS bezeichnung FROM %3")
                    .arg(QString::fromUtf8(l->kennung), QString::fromUtf8(l->bezeichnung),
                         QString::fromUtf8(l->from));
        // Tests the first character of `order`, so an empty string selects the rowid, the table's
        // own row order.
        q.sql += *l->order ? QStringLiteral(" ORDER BY ") + QString::fromUtf8(l->order)
                           : QStringLiteral(" ORDER BY rowid");
        q.params = {engine::Value(QString::fromUtf8(l->heading))};
    } else {
        // Any other table of the area: its first two fields, by name from the catalogue.
        auto def = session.database().tableDef(engine::kAreaSchema, table.trimmed().toLower());
        if (!def.ok())
            return def.status();
        const auto& fields = def->fields;
        // A table with fewer than two fields gets an empty literal in the free place, which keeps
        // the statement at three columns.
        const QString key = fields.empty() ? QStringLiteral("''") : engine::quoteIdent(fields[0].name);
        const QString label = fields.size() < 2 ? QStringLiteral("''") : engine::quoteIdent(fields[1].name);
        q.sql =
            QStringLiteral("SELECT ? AS tabname, CAST(%1 AS TEXT) AS kennung, %2 AS bezeichnung FROM area.%3 "
                           "ORDER BY rowid")
                .arg(key, label, engine::quoteIdent(def->name));
        q.params = {engine::Value(def->name)};
    }
    // These widths hold for both paths, so a report sees the same structure whatever the table.
    q.fields = {engine::C("tabname", 50), engine::C("kennung", 60), engine::C("bezeichnung", 120)};
    return session.openQuery(q, QStringLiteral("tab_kurz"));
}

} // namespace forms
