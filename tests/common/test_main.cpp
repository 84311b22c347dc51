// Shared main of every test executable: one offscreen QApplication for the whole run, on one
// screen of 1366 x 768 pixels (the smallest screen the forms are made for).
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + VARENO_TEST_SCREEN);
    qputenv("VARENO_UPDATE_URL", "");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
