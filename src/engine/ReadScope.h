// RAII read scope (see Database::beginReadScope): the reads inside it share one read transaction.
// Outside a scope each statement locks and checks the files on its own.
#pragma once

#include "engine/Database.h"

namespace engine {

class ReadScope {
public:
    explicit ReadScope(Database& db) : db_(db), began_(db.beginReadScope()) {}
    ~ReadScope() {
        if (began_)
            db_.endReadScope();
    }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    Database& db_;
    bool began_;
};

} // namespace engine
