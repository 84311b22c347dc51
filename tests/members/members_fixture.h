// Fixture of the member records: the open club area of tests/common with its data set, and the
// neighbours the member forms talk to: a stand-in member account form, a spy on the print hook and
// the delivery of open reports.
#pragma once

#include "app/app.h"
#include "common/AreaTest.h"
#include "engine/Filter.h"

#include <QVariantList>
#include <QWidget>

#include <vector>

namespace mtest {

using vtest::Area;
using vtest::kAnna;
using vtest::kBernd;
using vtest::kCarl;
using vtest::kToday;

class MembersTest : public vtest::AreaTest {
protected:
    // Delivers every open report as the association report file does once the user confirms it:
    // status 1, gemeldet today, and the member snapshot.
    void deliverOpenReports();
};

// Stand-in of the member account form: registers in _omitglkonto while open and records the
// members it was opened or re-targeted with.
class KontoStub : public QWidget {
    Q_OBJECT
public:
    explicit KontoStub(const QVariantList& args);
    ~KontoStub() override;
    Q_INVOKABLE void Init(const QVariantList& args);

    std::vector<QVariantList> targets; // opening first, then every re-targeting

    // Registers the form under its name for the test; `opened` receives each new instance.
    static void registerForm(KontoStub** opened = nullptr);
};

// Records every report handed to the print hook of new forms.
struct PrintCall {
    QString report;
    QString filter;
};
class ReportSpy {
public:
    ReportSpy();
    ~ReportSpy();
    std::vector<PrintCall> calls;
};

} // namespace mtest
