// A small member table with a status table in a throw-away database, for reading filter texts
// against rows.
#pragma once

#include "common/AppTest.h"
#include "engine/Database.h"
#include "engine/Filter.h"

#include <QList>

namespace ftest {

class FilterFixture : public vtest::AppTest {
protected:
    void SetUp() override;
    // The `mid`s of the members a WHERE condition selects, ascending.
    QList<qlonglong> mids(const QString& where, const std::vector<engine::Value>& params = {});
    QList<qlonglong> mids(const engine::Filter& f) { return mids(f.isEmpty() ? "1" : f.sql(), f.params()); }

    engine::Database db;
};

} // namespace ftest
