/*
 * Owns a set of cursors and hands out plain pointers to them, which stay valid until the cursor is
 * closed. Each opening method ends in add, which refuses a taken alias, stores the cursor and
 * selects it. The selection is kept as an alias and looked up on demand, so it cannot dangle.
 * Leases taken through use are held until closeAll, not until a single cursor closes.
 */
#include "engine/DataSession.h"

#include "engine/Database.h"

namespace engine {

DataSession::DataSession(Database& db) : db_(db) {}

// Without this call the members would be destroyed in reverse order, the leases before the
// cursors.
DataSession::~DataSession() {
    closeAll();
}

// Passes an opening error through. The alias check is repeated here on the cursor's own alias,
// which also covers adopt; a refused cursor is destroyed with the parameter.
Result<Cursor*> DataSession::add(Result<std::unique_ptr<Cursor>> c) {
    if (!c)
        return c.error();
    if (cursor(c.value()->alias()))
        return EngineError{ErrAliasInUse,
                           QStringLiteral("Aliasname %1 wird bereits verwendet.").arg(c.value()->alias()),
                           {}};
    cursors_.push_back(std::move(c.value()));
    selected_ = cursors_.back()->alias();
    return cursors_.back().get();
}

Result<Cursor*> DataSession::openTable(const QString& schema, const QString& table, const QString& alias,
                                       Buffering buffering) {
    // Checked before opening, so a taken alias costs no database work.
    if (cursor(alias.isEmpty() ? table : alias))
        return EngineError{
            ErrAliasInUse,
            QStringLiteral("Aliasname %1 wird bereits verwendet.").arg(alias.isEmpty() ? table : alias),
            {}};
    return add(Cursor::openTable(db_, schema, table, alias, buffering));
}

Result<Cursor*> DataSession::openView(const QString& schema, const QString& view, const QString& alias,
                                      const ViewParams& params, bool noData, Buffering buffering) {
    if (cursor(alias.isEmpty() ? view : alias))
        return EngineError{
            ErrAliasInUse,
            QStringLiteral("Aliasname %1 wird bereits verwendet.").arg(alias.isEmpty() ? view : alias),
            {}};
    return add(Cursor::openView(db_, schema, view, alias, params, noData, buffering));
}

Result<Cursor*> DataSession::openQuery(const Query& q, const QString& alias, Buffering buffering) {
    // A query has no table name to fall back on, so an empty alias is refused too.
    if (alias.isEmpty() || cursor(alias))
        return EngineError{
            ErrAliasInUse, QStringLiteral("Aliasname %1 wird bereits verwendet.").arg(alias), {}};
    return add(Cursor::openQuery(db_, q, alias, buffering));
}

Result<Cursor*> DataSession::adopt(std::unique_ptr<Cursor> c) {
    return add(Result<std::unique_ptr<Cursor>>(std::move(c)));
}

Cursor* DataSession::cursor(const QString& alias) const {
    for (const auto& c : cursors_)
        if (c->alias().compare(alias, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

QStringList DataSession::aliases() const {
    QStringList names;
    for (const auto& c : cursors_)
        names << c->alias();
    return names;
}

// An unknown alias leaves the previous selection in place.
Status DataSession::select(const QString& alias) {
    Cursor* c = cursor(alias);
    if (!c)
        return EngineError{ErrAliasNotFound, QStringLiteral("Alias %1 ist nicht gefunden.").arg(alias), {}};
    selected_ = c->alias();
    return {};
}

// Aliases are unique, so the search ends at the first match; erase has also invalidated the
// iterator. Closing the selected cursor leaves nothing selected, and an unknown alias does
// nothing.
void DataSession::close(const QString& alias) {
    for (auto it = cursors_.begin(); it != cursors_.end(); ++it)
        if ((*it)->alias().compare(alias, Qt::CaseInsensitive) == 0) {
            if (selected_.compare(alias, Qt::CaseInsensitive) == 0)
                selected_.clear();
            cursors_.erase(it);
            return;
        }
}

void DataSession::closeAll() {
    // Children first would not matter: closing unlinks both ways.
    cursors_.clear();
    leases_.clear();
    selected_.clear();
}

void DataSession::closeOn(const QString& schema, const QString& table) {
    // The aliases are collected first because close erases from cursors_, which must not happen
    // while looping over it. Views and queries that read the table stay open.
    QStringList names;
    for (const auto& c : cursors_)
        if (c->sourceKind() == SourceKind::Table && c->tableName().compare(table, Qt::CaseInsensitive) == 0 &&
            (schema.isEmpty() || c->schema().compare(schema, Qt::CaseInsensitive) == 0))
            names << c->alias();
    for (const QString& n : names)
        close(n);
}

Status DataSession::use(const QString& schema, const QString& table, LeaseMode mode, const QString& owner,
                        const QString& refusalText, LeaseRegistry* registry) {
    LeaseRegistry& reg = registry ? *registry : LeaseRegistry::instance();
    // The table part of the key is lower-cased: main and MITGL give main.mitgl. The callback
    // captures this session, which therefore must not be moved or copied while the lease lives.
    auto lease = reg.acquire(schema + u'.' + table.toLower(), mode, owner, refusalText,
                             [this, schema, table] { closeOn(schema, table); });
    if (!lease)
        return lease.error();
    leases_.push_back(std::move(lease.value()));
    return {};
}

} // namespace engine
