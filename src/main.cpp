// Start of the program: builds the application and enters the event loop.
#include "ui/Dialogs.h"
#include "ui/Status.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
    const bool headless = ui::isHeadless();
    // A headless run needs no display.
    if (headless && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ZORV Mitgliederverwaltung"));
    window.resize(1024, 768);
    ui::Status::attach(&window);
    window.show();
    // Headless: end with 0 once the event loop has nothing left to do with the window shown.
    if (headless)
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    const int code = app.exec();
    ui::Status::attach(nullptr);
    return code;
}
