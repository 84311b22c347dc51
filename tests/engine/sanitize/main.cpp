// Main of the engine tests built with the address and undefined-behaviour sanitizers: the engine
// needs only Qt Core, so a core application stands in for the shared GUI test main.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
