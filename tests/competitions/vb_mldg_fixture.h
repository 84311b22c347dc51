// Fixture of the association report tests: the open club area of tests/common with the program's
// wiring and main menu, open reports added per test, the report form opened through "Datenbank" >
// "Export" > "Verbandsmeldungen", and the report file read back with the test's own reader.
#pragma once

#include "common/AreaTest.h"
#include "competitions/vm_reader.h"

#include <QString>

namespace competitions {
class frm_vb_mldg;
}

namespace ctest {

class VbMldgTest : public vtest::AreaTest {
protected:
    void SetUp() override;

    // An open report of the member (status 0, raised today); answers its mldg.
    int64_t addReport(int64_t mid, const QString& grund = QStringLiteral("Änderung (KA 43)"),
                      int grund_kz = 43, const QString& vermerk = QStringLiteral("*kein Vermerk*"));
    // The form as the menu opens it (nullptr when it did not open).
    competitions::frm_vb_mldg* openFromMenu();
    // Sets the report file of the form and runs "Meldedatei erstellen...".
    void create(competitions::frm_vb_mldg* form, const QString& target);
    // The file read back.
    VmDatei readFile(const QString& path) const;
    // mldg ids with status 0.
    QStringList openReports();

    QString target; // the report file of the test, in a folder of its own
};

} // namespace ctest
