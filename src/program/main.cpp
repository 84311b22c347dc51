// Start of the program: builds the application and enters the event loop.
#include "program/start.h"
#include "ui/Dialogs.h"

#include <QApplication>

int main(int argc, char** argv) {
    // A headless run needs no display.
    if (ui::isHeadless() && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return program::run();
}
