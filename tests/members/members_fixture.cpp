/*
 * Simulates the neighbours of the member forms, so tests can check what is passed to them. Open
 * reports are delivered by one SQL update in place of the report file. The account stub announces
 * itself in the shared _omitglkonto pointer and logs its arguments from both the constructor and
 * Init(). The report spy takes over the default print hook, which is shared as well, for as long
 * as it lives.
 */
#include "members/members_fixture.h"

#include "forms/printhook.h"
#include "members/texts.h"
#include "ui/FormRegistry.h"

namespace mtest {

using engine::Value;

// Only rows with status 0 are touched, so reports delivered earlier keep their snapshot. Values
// are converted to text on the way: a birth date of 1990-04-01 becomes 01.04.1990, an empty one
// stays empty, and a flag of 1 becomes '-1', anything else '0'.
void MembersTest::deliverOpenReports() {
    sql(QStringLiteral(
            "UPDATE area.mldg SET status = 1, gemeldet = ?, "
            "titel = (SELECT coalesce(m.titel, '') FROM area.mitgl m WHERE m.mid = mldg.mid), "
            "fname = (SELECT m.fname FROM area.mitgl m WHERE m.mid = mldg.mid), "
            "vname = (SELECT m.vname FROM area.mitgl m WHERE m.mid = mldg.mid), "
            "\"straße\" = (SELECT m.\"straße\" FROM area.mitgl m WHERE m.mid = mldg.mid), "
            "land = (SELECT m.land FROM area.mitgl m WHERE m.mid = mldg.mid), "
            "plz = (SELECT m.plz FROM area.mitgl m WHERE m.mid = mldg.mid), "
            "ort = (SELECT m.ort FROM area.mitgl m WHERE m.mid = mldg.mid), "
            "geboren = (SELECT CASE WHEN m.geboren = '' THEN '' ELSE substr(m.geboren, 9, 2) || '.' || "
            "substr(m.geboren, 6, 2) || '.' || substr(m.geboren, 1, 4) END FROM area.mitgl m WHERE m.mid = "
            "mldg.mid), "
            "geschlecht = (SELECT m.geschlecht FROM area.mitgl m WHERE m.mid = mldg.mid), "
            "nation = (SELECT m.nation FROM area.mitgl m WHERE m.mid = mldg.mid), "
            "mkqnr = (SELECT m.mkqnr FROM area.mitgl m WHERE m.mid = mldg.mid), "
            "aktiv = (SELECT CASE WHEN m.wk_pass = 1 THEN '-1' ELSE '0' END FROM area.mitgl m WHERE m.mid = "
            "mldg.mid), "
            "wkpass = (SELECT CASE WHEN m.wk_pass = 1 THEN '-1' ELSE '0' END FROM area.mitgl m WHERE m.mid = "
            "mldg.mid), "
            "mitglbuch = (SELECT CASE WHEN m.mitgl_buch = 1 THEN '-1' ELSE '0' END FROM area.mitgl m "
            "WHERE m.mid = mldg.mid) "
            "WHERE status = 0"),
        {Value(forms::today())});
}

KontoStub::KontoStub(const QVariantList& args) {
    setObjectName(members::text::kKontoForm);
    targets.push_back(args);
    if (app::hasOApp())
        app::oApp()._omitglkonto = this;
}

KontoStub::~KontoStub() {
    // Clears the pointer only if it still refers to this instance, so a form that registered later
    // is not dropped.
    if (app::hasOApp() && app::oApp()._omitglkonto == this)
        app::oApp()._omitglkonto = nullptr;
}

void KontoStub::Init(const QVariantList& args) {
    targets.push_back(args);
}

void KontoStub::registerForm(KontoStub** opened) {
    // The factory keeps the `opened` pointer itself, so the variable behind it must live as long
    // as the form can be opened. Each new instance overwrites it.
    ui::FormRegistry::instance().registerForm(members::text::kKontoForm, [opened](const QVariantList& args) {
        auto* form = new KontoStub(args);
        if (opened)
            *opened = form;
        return form;
    });
}

ReportSpy::ReportSpy() {
    // The hook captures this spy, so the destructor has to remove it before the object is gone.
    // Returning true reports the call as handled.
    forms::setDefaultPrintHook([this](const QString& report, const engine::Filter& filter) {
        calls.push_back({report, filter.display()});
        return true;
    });
}

ReportSpy::~ReportSpy() {
    forms::setDefaultPrintHook({});
}

} // namespace mtest
