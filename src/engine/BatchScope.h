// A batch run that writes through (import, synchronisation, reorganisation): its unbuffered
// writes share one transaction per step, committed at the step's end, so 100 000 rows take
// seconds. Inside an outer transaction a step is a savepoint.
#pragma once

#include "engine/EngineError.h"
#include "engine/Transaction.h"

#include <memory>

namespace engine {

class Database;

class BatchScope {
public:
    explicit BatchScope(Database& db); // begins the first step
    ~BatchScope();                     // an unfinished step is rolled back
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

    Status begun() const;
    Status endStep(); // commits the step's writes and begins the next step
    Status finish();  // commits the last step; the scope is done
    void abandon();   // rolls the open step back; the scope is done
    int steps() const { return steps_; }
    bool active() const { return tx_ != nullptr; }

private:
    Database& db_;
    std::unique_ptr<Transaction> tx_;
    int steps_ = 0;
};

} // namespace engine
