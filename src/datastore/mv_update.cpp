#include "datastore/mv_update.h"

#include "datastore/area_schema.h"
#include "datastore/gen_mv_dbc.h"
#include "datastore/index_rebuild.h"
#include "datastore/schema_tables.h"
#include "engine/Sql.h"
#include "engine/Transaction.h"
#include "ui/ErrorBox.h"
#include "ui/Status.h"

#include <QHash>

#include <algorithm>

namespace datastore {

using namespace engine;

namespace {

// What the program needs beyond the layout make_db creates: fields appended at the end of the
// table (existing rows hold 0 or the empty value there) and tags appended after the others.
struct Additions {
    std::vector<FieldDef> fields;
    std::vector<TagDef> tags;
};

const QHash<QString, Additions>& additions() {
    static const QHash<QString, Additions> a = {
        // The member charged for; 0 when the payer pays for himself.
        {"mitglbu", {{withDefault(I("fuer_mid"), 0)}, {tag("mid")}}},
        // The member's title, copied into the report row like the other member data.
        {"mldg", {{withDefault(C("titel", 30), QString())}, {}}},
        // The VAT rate row of a journal entry.
        {"buchung", {{withDefault(I("st_id"), 0)}, {}}},
        // The table explorer orders postcodes by their number.
        {"plz", {{}, {tag("plzid")}}},
    };
    return a;
}

std::vector<TableDef> buildTargets() {
    std::vector<TableDef> out;
    for (TableDef t : area_tables()) {
        const Additions a = additions().value(t.name);
        for (const FieldDef& f : a.fields)
            t.fields.push_back(f);
        for (const TagDef& g : a.tags)
            t.tags.push_back(g);
        out.push_back(std::move(t));
    }
    return out;
}

const std::vector<TableDef>& targets() {
    static const std::vector<TableDef> t = buildTargets();
    return t;
}

// The value an added field gets in the rows that exist already.
Value fillValue(const FieldDef& f) {
    const Value init = Value::initial(f);
    return init.isNull() ? Value::blank(f) : init;
}

Status addFieldFilled(Database& db, const QString& schema, const QString& table, const FieldDef& f) {
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    if (Status s = db.addField(schema, table, f); !s)
        return s;
    if (Status s = db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 IS NULL")
                               .arg(qualified(schema, table), quoteIdent(f.name)),
                           {fillValue(f)});
        !s)
        return s;
    return tx.commit();
}

void keepFirst(Status& first, const Status& s) {
    if (first && !s)
        first = s;
}

// Another program's lock (its own write) is no fault of the area: the step is left for a later
// start, with a status text instead of an error box.
void report(const Status& s, const QString& procedure) {
    if (!s && s.number() == ErrFileInUse)
        ui::Status::message(
            QStringLiteral("Strukturaktualisierung übersprungen: Die Datenbank wird an einem anderen "
                           "Arbeitsplatz verwendet."));
    else if (!s)
        ui::showErrorBox(s.error(), procedure);
}

Status reconcileFieldsOf(Database& db, const QString& schema, const TableDef& target) {
    auto actual = db.tableDef(schema, target.name);
    if (!actual)
        return actual.status();
    Status first;
    for (const FieldDef& f : target.fields)
        if (!actual->field(f.name))
            keepFirst(first, addFieldFilled(db, schema, target.name, f));
    return first;
}

Status reconcileTagsOf(Database& db, const QString& schema, const TableDef& target) {
    auto actual = db.tableDef(schema, target.name);
    if (!actual)
        return actual.status();
    Status first;
    for (const TagDef& t : required_tags(target.name))
        if (!actual->tag(t.name))
            keepFirst(first, db.addTag(schema, target.name, t));
    if (target.name == QStringLiteral("mitgl"))
        if (auto r = add_mitgl_extra_tags(db, schema); !r)
            keepFirst(first, r.status());
    return first;
}

} // namespace

// ---- target layout ------------------------------------------------------------------------

const TableDef* target_table(const QString& name) {
    for (const TableDef& t : targets())
        if (t.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

std::vector<TagDef> required_tags(const QString& name) {
    const TableDef* created = area_table(name);
    if (!created)
        return {};
    const std::vector<TagDef> rebuilt = rebuild_tags(created->name);
    auto rebuildNames = [&](const QString& tagName) {
        for (const TagDef& t : rebuilt)
            if (t.name == tagName)
                return true;
        return false;
    };
    std::vector<TagDef> out;
    for (const TagDef& t : created->tags)
        if (rebuildNames(t.name))
            out.push_back(t);
    for (const TagDef& t : additions().value(created->name).tags)
        out.push_back(t);
    return out;
}

const std::vector<TagDef>& mitgl_extra_tags() {
    static const std::vector<TagDef> t = {tag("geschlecht"), tag("strasse", {part(QStringLiteral("straße"))}),
                                          tag("land"),       tag("plz"),
                                          tag("ort"),        tag("zusatz1")};
    return t;
}

Result<bool> add_mitgl_extra_tags(Database& db, const QString& schema) {
    auto count = db.tagCount(schema, QStringLiteral("mitgl"));
    if (!count)
        return count.error();
    if (*count != 8)
        return false;
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    for (const TagDef& t : mitgl_extra_tags())
        if (Status s = db.addTag(schema, QStringLiteral("mitgl"), t); !s)
            return s;
    if (Status s = tx.commit(); !s)
        return s;
    return true;
}

// ---- reconciliation -----------------------------------------------------------------------

Status reconcile_fields(Database& db, const QString& schema) {
    Status first;
    const SchemaTables tables(db, schema);
    for (const TableDef& t : targets())
        if (tables.has(t.name))
            keepFirst(first, reconcileFieldsOf(db, schema, t));
    return first;
}

Status reconcile_tags(Database& db, const QString& schema) {
    Status first;
    const SchemaTables tables(db, schema);
    for (const TableDef& t : targets())
        if (tables.has(t.name))
            keepFirst(first, reconcileTagsOf(db, schema, t));
    return first;
}

Status reconcile_tables(Database& db, const QString& schema) {
    Status first;
    // A table missing from the names read at first is asked for again: creating one table may
    // have created another with it.
    const SchemaTables tables(db, schema);
    for (const MakeTableEntry& e : make_table_registry()) {
        const TableDef* t = target_table(QString::fromLatin1(e.table));
        if (!t || tables.has(t->name) || db.hasTable(schema, t->name))
            continue;
        Status s = e.make(db, schema);
        if (s)
            s = reconcileFieldsOf(db, schema, *t);
        if (s)
            s = reconcileTagsOf(db, schema, *t);
        keepFirst(first, s);
    }
    return first;
}

Status reconcile_structure(Database& db, const QString& schema) {
    Status first;
    keepFirst(first, reconcile_tables(db, schema));
    keepFirst(first, reconcile_fields(db, schema));
    keepFirst(first, reconcile_tags(db, schema));
    return first;
}

// ---- PDF printer --------------------------------------------------------------------------

namespace {
PdfPrinterInstaller g_installer = nullptr;
}

void set_pdf_printer_installer(PdfPrinterInstaller installer) {
    g_installer = installer;
}

bool install_pdf_printer(const QString& printerName) {
    if (!g_installer)
        return false; // the print output is not there yet: the printer is not ready
    try {
        return g_installer(printerName);
    } catch (...) {
        return false;
    }
}

// ---- the steps ----------------------------------------------------------------------------

namespace detail {
AppAccess g_appAccess = nullptr;
}

MvUpdate::MvUpdate(Database& db, const QString& schema, bool* pdfFlag)
    : db_(&db), schema_(schema), pdfFlag_(pdfFlag) {}

Database* MvUpdate::database() const {
    Database* db = db_;
    if (useApp_)
        db = detail::g_appAccess ? detail::g_appAccess().db : nullptr;
    if (!db || !db->isOpen() || !db->hasSchema(schema_))
        return nullptr; // no area open: nothing to bring up to date
    return db;
}

std::optional<MvUpdate::Structure> MvUpdate::structure(Database& db) const {
    auto version = db.queryValue(QStringLiteral("PRAGMA %1.schema_version").arg(quoteIdent(schema_)));
    if (!version)
        return std::nullopt;
    return Structure{&db, db.schemaPath(schema_), version->toInt()};
}

Status MvUpdate::reconcileOnce(Database& db, std::optional<Structure>& done, Step step) {
    const std::optional<Structure> now = structure(db);
    if (now && done == now)
        return {};
    Status s = step(db, schema_);
    done = s ? structure(db) : std::nullopt;
    return s;
}

bool* MvUpdate::pdfFlag() const {
    if (useApp_)
        return detail::g_appAccess ? detail::g_appAccess().pdfFlag : nullptr;
    return pdfFlag_;
}

namespace {
bool sameView(const ViewDef& a, const ViewDef& b) {
    auto sameParams = [](const std::vector<ViewParam>& x, const std::vector<ViewParam>& y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const ViewParam& p, const ViewParam& q) {
            return p.name == q.name && p.condition == q.condition;
        });
    };
    return a.name.compare(b.name, Qt::CaseInsensitive) == 0 && a.select == b.select &&
           sameParams(a.params, b.params) && a.orderBy == b.orderBy && a.updatable == b.updatable &&
           a.updateTable == b.updateTable && a.keyFields == b.keyFields &&
           a.updatableFields == b.updatableFields;
}

// Whether the area holds the view as `v` defines it: its catalogue row and the SQLite view with the
// same select.
bool viewIsCurrent(const Database& db, const QString& schema, const ViewDef& v) {
    auto stored = db.viewDef(schema, v.name);
    if (!stored || !sameView(*stored, v))
        return false;
    auto sql = db.queryValue(
        QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'view' AND name = ? COLLATE NOCASE")
            .arg(quoteIdent(schema)),
        {Value(v.name)});
    return sql && sql->toText().endsWith(QStringLiteral(" AS ") + v.select);
}

// Renews a view from its definition; a view whose definition the program does not have yet is
// left alone. A view that is as defined already is not written again: renewing it would change
// the file (and the schema every prepared statement depends on) at every start for nothing.
void renewView(Database* db, const QString& schema, const QString& name) {
    if (!db)
        return;
    for (const ViewDef& v : area_views())
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            if (!viewIsCurrent(*db, schema, v))
                report(db->createView(schema, v), QStringLiteral("mv_update.m_update_view"));
            return;
        }
}
} // namespace

void MvUpdate::m_update_view_wkmitgl() {
    renewView(database(), schema_, QStringLiteral("v_wkmitgl"));
}

void MvUpdate::m_update_view_vevorstand() {
    renewView(database(), schema_, QStringLiteral("v_vevorstand"));
}

void MvUpdate::m_add_listen() {
    // The stock list definitions belong into the list wizard's table `tbllisten` of tblglb. Its
    // layout comes with the list wizard; until that exists there is no table to add them to, and
    // the step has nothing to do.
}

void MvUpdate::m_add_index(const QString&) {
    if (Database* db = database())
        report(reconcileOnce(*db, tagsDone_, reconcile_tags), QStringLiteral("mv_update.m_add_index"));
}

void MvUpdate::m_add_field(const QString&) {
    if (Database* db = database())
        report(reconcileOnce(*db, fieldsDone_, reconcile_fields), QStringLiteral("mv_update.m_add_field"));
}

void MvUpdate::m_add_table() {
    if (Database* db = database())
        report(reconcileOnce(*db, tablesDone_, reconcile_tables), QStringLiteral("mv_update.m_add_table"));
}

void MvUpdate::m_add_table_mitglbh() {
    Database* db = database();
    if (!db || db->hasTable(schema_, QStringLiteral("mitglbh")))
        return;
    report(MakeTable_MITGLBH(*db, schema_), QStringLiteral("mv_update.m_add_table_mitglbh"));
}

void MvUpdate::m_bereinige_status() {
    Database* db = database();
    if (!db)
        return;
    // A membership is "A" (member) or "L" (left): other spellings and missing states are read
    // from the exit date. A report without state is an open one. A posting without a stop flag
    // is not stopped.
    struct Fix {
        QString table, where, set;
    };
    const Fix fixes[] = {
        {QStringLiteral("mitglve"), QStringLiteral("status IS NULL OR status NOT IN ('A', 'L')"),
         QStringLiteral("status = CASE WHEN upper(trim(status)) IN ('A', 'L') THEN upper(trim(status))"
                        " WHEN coalesce(ausdat, '') <> '' THEN 'L' ELSE 'A' END")},
        {QStringLiteral("mldg"), QStringLiteral("status IS NULL"), QStringLiteral("status = 0")},
        {QStringLiteral("mitglbu"), QStringLiteral("stoplast IS NULL"), QStringLiteral("stoplast = 0")},
    };
    // Only rows that need it open a transaction: one over the attached files costs several syncs
    // even when it changes nothing.
    std::vector<const Fix*> due;
    for (const Fix& f : fixes) {
        if (!db->hasTable(schema_, f.table))
            continue;
        auto found = db->queryValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2)")
                                        .arg(qualified(schema_, f.table), f.where));
        if (!found)
            return report(found.status(), QStringLiteral("mv_update.m_bereinige_status"));
        if (found->toInt())
            due.push_back(&f);
    }
    if (due.empty())
        return;
    Transaction tx(*db);
    if (!tx.begun())
        return report(tx.begun(), QStringLiteral("mv_update.m_bereinige_status"));
    Status s;
    for (const Fix* f : due)
        if (s)
            s = db->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                             .arg(qualified(schema_, f->table), f->set, f->where));
    if (s)
        s = tx.commit();
    report(s, QStringLiteral("mv_update.m_bereinige_status"));
}

void MvUpdate::m_install_pdf_printer() {
    const bool ok = install_pdf_printer(QStringLiteral("ZORV-PDF"));
    if (bool* flag = pdfFlag())
        *flag = ok;
}

} // namespace datastore
