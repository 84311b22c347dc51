// Statements in tests: running them and reading tables back, every row as "a|b|c" texts.
#pragma once

#include "engine/Database.h"

#include <QStringList>

namespace vtest {

// Every row of the statement as "a|b|c" texts (NULL as "NULL"); a failing statement fails the
// running test and gives no rows.
QStringList sqlRows(const engine::Database& db, const QString& statement,
                    const std::vector<engine::Value>& params = {});

// Runs the statement; a failure fails the running test (non-fatally) and answers false.
bool sqlExec(const engine::Database& db, const QString& statement,
             const std::vector<engine::Value>& params = {});
// The first column of the first row; NULL (after failing the running test) when the statement fails.
engine::Value sqlValue(const engine::Database& db, const QString& statement,
                       const std::vector<engine::Value>& params = {});

} // namespace vtest
