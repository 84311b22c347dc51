// A data session: the cursors of one form (or run) by alias, and the selected alias.
// Aliases are case-insensitive ("MITGL" and "mitgl" name one cursor).
#pragma once

#include "engine/Cursor.h"
#include "engine/Lease.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace engine {

class Database;

class DataSession {
public:
    explicit DataSession(Database& db);
    ~DataSession();
    DataSession(const DataSession&) = delete;
    DataSession& operator=(const DataSession&) = delete;

    Database& database() const { return db_; }

    // Each opens a cursor under `alias` (the table or view name when empty) and selects it.
    // An alias that is taken is refused (ErrAliasInUse).
    Result<Cursor*> openTable(const QString& schema, const QString& table, const QString& alias = {},
                              Buffering buffering = Buffering::None);
    Result<Cursor*> openView(const QString& schema, const QString& view, const QString& alias = {},
                             const ViewParams& params = {}, bool noData = false,
                             Buffering buffering = Buffering::Table);
    Result<Cursor*> openQuery(const Query& q, const QString& alias, Buffering buffering = Buffering::None);
    // Takes a cursor opened elsewhere.
    Result<Cursor*> adopt(std::unique_ptr<Cursor> cursor);

    Cursor* cursor(const QString& alias) const; // nullptr when not open
    bool isOpen(const QString& alias) const { return cursor(alias) != nullptr; }
    QStringList aliases() const; // in opening order

    Status select(const QString& alias);
    QString selectedAlias() const { return selected_; }
    Cursor* selected() const { return cursor(selected_); }

    void close(const QString& alias);
    void closeAll();
    // Closes every cursor on that table (of any schema when `schema` is empty).
    void closeOn(const QString& schema, const QString& table);

    // Shared or exclusive use of a table by this session; a forced take-over by another holder
    // closes the session's cursors on that table.
    Status use(const QString& schema, const QString& table, LeaseMode mode, const QString& owner,
               const QString& refusalText = {}, LeaseRegistry* registry = nullptr);

private:
    Result<Cursor*> add(Result<std::unique_ptr<Cursor>> c);

    Database& db_;
    std::vector<std::unique_ptr<Cursor>> cursors_;
    std::vector<Lease> leases_;
    QString selected_;
};

} // namespace engine
