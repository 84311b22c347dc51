/*
 * Saves VARENO_HOME and points it at the temporary folder while the fixture is built, and puts the
 * earlier state back when it is destroyed, so SetUp, test body and TearDown share one folder.
 */
#include "common/AppTest.h"

#include "ui/Status.h"

namespace vtest {

AppTest::AppTest() {
    // An unset variable leaves m_previousHome empty, so the destructor unsets it again.
    if (qEnvironmentVariableIsSet("VARENO_HOME"))
        m_previousHome = qgetenv("VARENO_HOME");
    qputenv("VARENO_HOME", m_home.path().toLocal8Bit());
    ui::Status::reset();
}

AppTest::~AppTest() {
    if (m_previousHome)
        qputenv("VARENO_HOME", *m_previousHome);
    else
        qunsetenv("VARENO_HOME");
}

void AppTest::SetUp() {
    ASSERT_TRUE(m_home.isValid()) << "no temporary working folder: " << m_home.errorString().toStdString();
}

void AppTest::TearDown() {
    dialogs.verifyAllConsumed();
}

} // namespace vtest
