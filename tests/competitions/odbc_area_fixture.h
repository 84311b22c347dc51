// Fixture of the competition tests that reach Access databases: the open club area of
// tests/common with the program's wiring, and a temporary ODBC configuration whose stand-in
// databases (fixtures/odbc) the SQLite ODBC driver serves.
#pragma once

#include "common/AreaTest.h"
#include "common/ProgramWiring.h"
#include "datastore/OdbcConfigFixture.h"

namespace ctest {

class OdbcAreaTest : public vtest::AreaTest {
protected:
    static void SetUpTestSuite() { odbc.install(); }
    static void TearDownTestSuite() { odbc.restore(); }

    void SetUp() override {
        AreaTest::SetUp();
        ASSERT_FALSE(odbc.sqliteDriver().isEmpty()) << "SQLite ODBC driver (libsqliteodbc) not installed";
        vtest::wireProgram();
    }

    static inline vtest::OdbcConfig odbc;
};

} // namespace ctest
