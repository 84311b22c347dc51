// Fixture of the export form tests: the entries set opened through the menus, entries made as the
// take-over makes them, and the area's data folder.
#pragma once

#include "competitions/frm_daten.h"
#include "competitions/frm_wk_ergmldg.h"
#include "competitions/wk_fixture.h"
#include "competitions/wk_uebernahme.h"

#include <QFileInfo>

namespace ctest {

class ExportTest : public WkTest {
protected:
    void SetUp() override {
        WkTest::SetUp();
        ASSERT_NE(openFromMenu(), nullptr);
        dataFolder = QFileInfo(app().aktdb).absolutePath();
    }
    void make(const QString& mkqnr, const QString& dz, const QString& akprim, int result) {
        auto made = competitions::wk::m_move_to_meldungen(
            db(), {mkqnr, dz, akprim, "1234", "VE", 2024, result, false});
        ASSERT_TRUE(made.ok());
        ASSERT_TRUE(made->gemacht) << made->ablehnung.toStdString();
    }
    QString dataFolder;
};

} // namespace ctest
