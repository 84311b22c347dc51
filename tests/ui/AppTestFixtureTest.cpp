// The shared fixture: each test works in its own empty working folder.
#include "common/AppTest.h"

#include <QDir>

namespace {

class AppTestFixture : public vtest::AppTest {};

TEST_F(AppTestFixture, WorkingFolderIsFreshAndNamedByVarenoHome) {
    EXPECT_EQ(qEnvironmentVariable("VARENO_HOME"), home());
    const QDir dir(home());
    ASSERT_TRUE(dir.exists());
    EXPECT_TRUE(dir.isEmpty());
    EXPECT_NE(QDir(home()).canonicalPath(), QDir::current().canonicalPath());
    EXPECT_EQ(homeFile("tblglb/user.db"), home() + "/tblglb/user.db");
}

} // namespace
