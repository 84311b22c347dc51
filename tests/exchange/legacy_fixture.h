// Fixture of the legacy import tests: an open club area with its data set (the shared area
// fixture), then a fresh, empty area 4712 of the club 0815 opened with its row in `user`, and the
// ODBC stand-in of the predecessor's databases (fixtures/odbc/predecessor.sql served by the SQLite
// ODBC driver) in the folder Altdaten/DATEN07.
#pragma once

#include "common/AreaTest.h"
#include "datastore/OdbcConfigFixture.h"

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace xtest {

class LegacyTest : public vtest::AreaTest {
protected:
    static void SetUpTestSuite() { odbc.install(); }
    static void TearDownTestSuite() { odbc.restore(); }

    void SetUp() override;
    void TearDown() override;

    // The stand-in's file and SQL on it (a failure fails the test).
    QString source() const { return source_; }
    void sourceSql(const QString& statement);

    // The import called by name as the program wires it: kind "M" from the stand-in through the
    // SQLite ODBC driver unless `values` says otherwise.
    QVariant importAccess(const QVariantMap& values = {});
    // Every row of every area table, of the area's `user` row and of `ben`: what a refused or
    // failed run must leave as it was.
    QStringList snapshot();

    static inline vtest::OdbcConfig odbc;
    static constexpr int kBid = 4712;

private:
    QString source_;
};

} // namespace xtest
