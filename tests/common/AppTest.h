// Fixture for tests that run program code: a fresh temporary working folder (VARENO_HOME points
// at it for the test) and scripted dialogs installed for the test. Every expected dialog must
// have been shown when the test ends.
//
//   class MyTest : public vtest::AppTest {};
//   TEST_F(MyTest, AsksBeforeSaving) {
//       dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::No);
//       ...
//       EXPECT_TRUE(QFile::exists(homeFile("tblglb/tblglb.db")));
//   }
#pragma once

#include "common/ScriptedDialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vtest {

class AppTest : public ::testing::Test {
protected:
    AppTest();
    ~AppTest() override;
    void SetUp() override;
    void TearDown() override;

    // The working folder of this test, and a path inside it.
    QString home() const { return m_home.path(); }
    QString homeFile(const QString& relative) const { return m_home.filePath(relative); }

private:
    QTemporaryDir m_home;
    std::optional<QByteArray> m_previousHome;

protected:
    ScriptedDialogs dialogs;
};

} // namespace vtest
