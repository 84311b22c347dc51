// The tables a schema of the connection holds, read in one query: for the steps that ask of every
// area table whether it exists, where one catalogue scan per table would cost more than the step.
#pragma once

#include "engine/Database.h"

#include <QSet>
#include <QString>

namespace datastore {

class SchemaTables {
public:
    // Reads the table names of `schema` (none when it is not attached or cannot be read).
    SchemaTables(const engine::Database& db, const QString& schema);

    // Whether the table existed when the names were read; names compare ignoring case.
    bool has(const QString& table) const;

private:
    QSet<QString> names_;
};

} // namespace datastore
