// Fixture of the exchange tests: the open club area of tests/common as a new area (club 9999, no
// rows in its tables) with its row in `user`, the shipped system tables and the program's own
// wiring, and helpers to read the area back.
#pragma once

#include "common/AreaTest.h"

#include <QStringList>

namespace xtest {

class ExchangeTest : public vtest::AreaTest {
protected:
    void SetUp() override;

    // Every row of every area table and of `user`: the state a refused or failed run leaves.
    QStringList snapshot();
    // Every file below the folder, relative, sorted.
    static QStringList filesBelow(const QString& folder);
};

} // namespace xtest
