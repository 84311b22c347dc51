/*
 * Defines the protocol table and appends lines to it. A run takes the lease, makes sure the table
 * exists, empties it and then calls WriteProtokoll() once for each line. tbl_prot_def() serves
 * both the creation of the table and the fitting of each value to its column.
 */
#include "forms/tbl_prot.h"

#include "engine/Sql.h"

namespace forms {

using engine::Value;

namespace {

QString table() {
    return engine::qualified(engine::kSysSchema, kTblProt);
}

const QString kRefusal = QStringLiteral("Das Protokoll wird gerade von einem anderen Lauf geschrieben.");

} // namespace

const engine::TableDef& tbl_prot_def() {
    using namespace engine;
    // Built on the first call and shared from then on. The order of the fields matters:
    // WriteProtokoll() pairs them by position with its own values and with the column list of its
    // INSERT.
    static const TableDef def{kTblProt,
                              {C(QStringLiteral("mkqnr"), 12), C(QStringLiteral("fname"), 45),
                               C(QStringLiteral("vname"), 30), C(QStringLiteral("ptext"), 254),
                               N(QStringLiteral("oldwkj"), 4, 0)},
                              {tag(QStringLiteral("mkqnr"))}};
    return def;
}

engine::Status ensure_tbl_prot(engine::Database& db) {
    if (db.hasTable(engine::kSysSchema, kTblProt))
        return {};
    return db.createTable(engine::kSysSchema, tbl_prot_def());
}

engine::Result<engine::Lease> hold_tbl_prot(const QString& owner) {
    return engine::LeaseRegistry::instance().acquire(QStringLiteral("sys.") + kTblProt,
                                                     engine::LeaseMode::Exclusive, owner, kRefusal);
}

engine::Status clear_tbl_prot(engine::Database& db) {
    return db.zap(engine::kSysSchema, kTblProt);
}

engine::Status WriteProtokoll(engine::Database& db, const Value& mkqnr, const Value& fname,
                              const Value& vname, const std::optional<QString>& ptext,
                              std::optional<int> oldwkj) {
    const engine::TableDef& def = tbl_prot_def();
    // Same order as the fields of the definition. A missing oldwkj becomes an empty Value, not 0.
    const Value given[] = {mkqnr, fname, vname, Value(ptext.value_or(kProtokollUnbekannt)),
                           oldwkj ? Value(*oldwkj) : Value()};
    std::vector<Value> values;
    // All five values are converted before the statement is touched, so one that does not fit its
    // field ends the call with no line written.
    for (size_t i = 0; i < def.fields.size(); ++i) {
        auto v = engine::forField(def.fields[i], given[i]);
        if (!v)
            return v.error();
        values.push_back(*v);
    }
    // The statement comes from the database's cache because this runs once per line; bindAll()
    // gives it a full set of values each time.
    auto insert = db.cached(QStringLiteral("INSERT INTO %1 (mkqnr, fname, vname, ptext, oldwkj) "
                                           "VALUES (?, ?, ?, ?, ?)")
                                .arg(table()));
    if (!insert)
        return insert.error();
    if (engine::Status s = (*insert)->bindAll(values); !s)
        return s;
    return (*insert)->run();
}

} // namespace forms
