/*
 * Reads and writes list definitions as rows of one table and seeds it with stock entries. The
 * column list, the bound values and the row decoding all depend on one field order, so columns(),
 * values() and fromRow() have to change together. ensure_tbllisten() prepares the table and runs
 * m_add_listen() only when the table was not there before; the seeding looks up each title with
 * first_listen() and appends the missing ones inside one transaction. Lookup and overwrite settle
 * on the lowest l_id among rows with equal titles, while deletion takes them all.
 */
#include "lists/tbllisten.h"

#include "datastore/global_tables.h"
#include "engine/Sql.h"
#include "engine/Transaction.h"
#include "lists/sort_fields.h"

namespace lists {

using engine::Status;
using engine::Value;

namespace {

const QString kTable = QStringLiteral("tbllisten");

QString table() {
    return engine::qualified(engine::kMainSchema, kTable);
}

// The stored fields in table order, without the key.
const QStringList& columns() {
    // This order fixes the positions in every SELECT and INSERT built here. The key l_id is left
    // out on purpose: inserts do not name it, and an overwrite keeps the row's old key.
    static const QStringList c = {"l_pool",    "l_typ",     "l_filter",  "l_order",   "l_orderf1",
                                  "l_orderf2", "l_group",   "l_groupf1", "l_groupf2", "l_exp_art",
                                  "l_exp_dir", "l_caption", "l_groupf",  "l_ordera1", "l_ordera2"};
    return c;
}

// The placeholders are positional, so two text fields swapped here would be stored in each other's
// column without any error.
std::vector<Value> values(const ListDefinition& d) {
    return {Value(d.l_pool),    Value(d.l_typ),     Value(d.l_filter),  Value(d.l_order),
            Value(d.l_orderf1), Value(d.l_orderf2), Value(d.l_group),   Value(d.l_groupf1),
            Value(d.l_groupf2), Value(d.l_exp_art), Value(d.l_exp_dir), Value(d.l_caption),
            Value(d.l_groupf),  Value(d.l_ordera1), Value(d.l_ordera2)};
}

// The row must come from a SELECT of quotedColumns(): index 0 is l_pool, index 14 is l_ordera2. A
// column inserted in the middle shifts every index after it.
ListDefinition fromRow(const engine::Row& r) {
    ListDefinition d;
    d.l_pool = r[0].toText();
    d.l_typ = r[1].toText();
    d.l_filter = r[2].toText();
    d.l_order = int(r[3].toInt());
    d.l_orderf1 = r[4].toText();
    d.l_orderf2 = r[5].toText();
    d.l_group = int(r[6].toInt());
    d.l_groupf1 = r[7].toText();
    d.l_groupf2 = r[8].toText();
    d.l_exp_art = int(r[9].toInt());
    d.l_exp_dir = r[10].toText();
    d.l_caption = r[11].toText();
    d.l_groupf = r[12].toText();
    d.l_ordera1 = r[13].toText();
    d.l_ordera2 = r[14].toText();
    return d;
}

QString quotedColumns() {
    QStringList q;
    for (const QString& c : columns())
        q << engine::quoteIdent(c);
    return q.join(QStringLiteral(", "));
}

// A stock definition: chosen sort fields by key, in this order; the others stay available.
ListDefinition stock(const QString& pool, const QString& type, const QString& title,
                     const QStringList& chosenKeys, const QString& groupKey) {
    // Fields not set below keep the struct's defaults: l_order and l_exp_art stay 1, l_group stays
    // 0 without a group key, and l_exp_dir stays empty.
    ListDefinition d;
    d.l_pool = pool;
    d.l_typ = type;
    d.l_filter = QStringLiteral("Alle");
    d.l_caption = title;
    QStringList chosenCaptions, availableCaptions, availableKeys;
    const auto fields = sort_fields(pool, type);
    // The keys form the outer loop so that the captions follow the order of chosenKeys, not that
    // of sort_fields(). Each key must be known for this pool and type: an unknown one adds no
    // caption but still lands in the key list, and the two lists would no longer match item by
    // item.
    for (const QString& key : chosenKeys)
        for (const SortField& f : fields)
            if (f.key == key)
                chosenCaptions << f.caption;
    for (const SortField& f : fields)
        if (!chosenKeys.contains(f.key)) {
            availableCaptions << f.caption;
            availableKeys << f.key;
        }
    // Fields ending in 1 hold captions, those ending in 2 the keys at the same positions. For the
    // chosen keys fname and vname, l_orderf2 and l_groupf2 both become "fname;vname;".
    d.l_orderf1 = d.l_groupf1 = join_items(chosenCaptions);
    d.l_orderf2 = d.l_groupf2 = join_items(chosenKeys);
    d.l_ordera1 = join_items(availableCaptions);
    d.l_ordera2 = join_items(availableKeys);
    if (!groupKey.isEmpty()) {
        d.l_group = 1;
        d.l_groupf = groupKey;
    }
    return d;
}

// The third argument is the title by which m_add_listen() recognises an entry, so a changed title
// counts as a new definition the next time the seeding runs.
std::vector<ListDefinition> stockDefinitions() {
    return {
        stock("Mitglieder", "Geburtstagsliste", "Geburtstage nach Monaten", {"migebmo", "migebday"},
              "migebmo"),
        stock("Mitglieder", "Adressliste", "Anschriften der Mitglieder", {"fname", "vname"}, {}),
        stock("Funktionsträger", "Kurzliste", "Funktionsträger nach Funktionen", {"mitglfkt.fkt"},
              "mitglfkt.fkt"),
    };
}

} // namespace

// Each item is closed by a semicolon, the last one too, and an empty list gives an empty text. An
// item must not contain a semicolon itself, or split_items() would cut it in two.
QString join_items(const QStringList& items) {
    QString out;
    for (const QString& i : items)
        out += i + u';';
    return out;
}

QStringList split_items(const QString& text) {
    QStringList items = text.split(u';');
    // "a;b;" splits into "a", "b" and an empty rest, which is dropped here; "a;b" without the
    // closing semicolon gives the same two items. Only one trailing piece goes, so "a;;" keeps an
    // empty second item. An empty text splits into one empty piece and so ends as an empty list.
    if (!items.isEmpty() && items.last().trimmed().isEmpty())
        items.removeLast();
    return items;
}

const engine::TableDef& tbllisten_table() {
    using namespace engine;
    static const TableDef def = {"tbllisten",
                                 {IAuto("l_id"), M("l_pool"), M("l_typ"), M("l_filter"), I("l_order"),
                                  M("l_orderf1"), M("l_orderf2"), I("l_group"), M("l_groupf1"),
                                  M("l_groupf2"), I("l_exp_art"), M("l_exp_dir"), M("l_caption"),
                                  M("l_groupf"), M("l_ordera1"), M("l_ordera2")},
                                 {tag("l_id", Collation::Machine, TagKind::Candidate)}};
    return def;
}

Status ensure_tbllisten(engine::Database& db) {
    // Has to be read before the next call, which creates the table. An existing table is not
    // seeded again, so stock entries that were deleted do not come back.
    const bool existed = db.hasTable(engine::kMainSchema, kTable);
    if (Status s = datastore::ensure_global_table(db, tbllisten_table()); !s)
        return s;
    return existed ? Status() : m_add_listen(db);
}

Status m_add_listen(engine::Database& db) {
    engine::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    for (const ListDefinition& d : stockDefinitions()) {
        // The lookup goes by title alone, whatever the pool: a definition of the same title in
        // another pool also keeps the stock entry out. A failed lookup or insert returns before
        // commit(), so the entries added so far are not committed.
        auto there = first_listen(db, d.l_caption);
        if (!there)
            return there.status();
        if (there.value())
            continue;
        if (Status s = append_listen(db, d); !s)
            return s;
    }
    return tx.commit();
}

engine::Result<QStringList> listen_pools(const engine::Database& db) {
    auto rows = db.query(QStringLiteral("SELECT DISTINCT l_pool FROM %1 ORDER BY l_pool").arg(table()));
    if (!rows)
        return rows.error();
    QStringList out;
    for (const auto& r : rows.value())
        out << r[0].toText();
    return out;
}

engine::Result<QStringList> listen_titles(const engine::Database& db, const QString& pool) {
    // Equal titles are sorted by l_id, which gives them a stable order with the one first_listen()
    // returns in front.
    auto rows = db.query(
        QStringLiteral("SELECT l_caption FROM %1 WHERE l_pool = ? ORDER BY l_caption, l_id").arg(table()),
        {Value(pool)});
    if (!rows)
        return rows.error();
    QStringList out;
    for (const auto& r : rows.value())
        out << r[0].toText();
    return out;
}

engine::Result<std::optional<ListDefinition>> first_listen(const engine::Database& db, const QString& title) {
    // The title wanted loses blanks on both sides, the stored one only those at its end: "
    // Adressen " finds a stored "Adressen   ". The caller has to tell apart a failed query, which
    // is an error, and an unknown title, which is a successful result holding nullopt.
    auto rows =
        db.query(QStringLiteral("SELECT %1 FROM %2 WHERE rtrim(l_caption, ' ') = ? ORDER BY l_id LIMIT 1")
                     .arg(quotedColumns(), table()),
                 {Value(engine::rtrimBlanks(title.trimmed()))});
    if (!rows)
        return rows.error();
    if (rows.value().empty())
        return std::optional<ListDefinition>();
    return std::optional<ListDefinition>(fromRow(rows.value().front()));
}

Status append_listen(engine::Database& db, const ListDefinition& def) {
    QStringList marks;
    // One mark per column keeps the statement in step with columns(). There is no check for an
    // existing title, so appending the same definition twice gives two rows.
    for (qsizetype i = 0; i < columns().size(); ++i)
        marks << QStringLiteral("?");
    return db.exec(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table(), quotedColumns(), marks.join(", ")),
        values(def));
}

Status overwrite_first_listen(engine::Database& db, const QString& title, const ListDefinition& def) {
    QStringList sets;
    for (const QString& c : columns())
        sets << engine::quoteIdent(c) + QStringLiteral(" = ?");
    std::vector<Value> params = values(def);
    // The title goes last because its placeholder stands in the WHERE clause, behind those of the
    // SET list.
    params.push_back(Value(engine::rtrimBlanks(title.trimmed())));
    // For an unknown title min(l_id) is NULL, the comparison matches no row and nothing is
    // written, which is no SQL error. The row is found by its old title, so def may carry a new
    // l_caption and rename it.
    return db.exec(
        QStringLiteral(
            "UPDATE %1 SET %2 WHERE l_id = (SELECT min(l_id) FROM %1 WHERE rtrim(l_caption, ' ') = ?)")
            .arg(table(), sets.join(", ")),
        params);
}

Status delete_listen(engine::Database& db, const QString& title) {
    // The title passes only through rtrimBlanks() here, without the trimmed() of the lookup, so
    // blanks at its start count.
    return db.exec(QStringLiteral("DELETE FROM %1 WHERE rtrim(l_caption, ' ') = ?").arg(table()),
                   {Value(engine::rtrimBlanks(title))});
}

} // namespace lists
