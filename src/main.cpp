// Start of the program: builds the application and enters the event loop.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ZORV Mitgliederverwaltung"));
    window.resize(1024, 768);
    window.show();
    if (qEnvironmentVariable("VARENO_HEADLESS") == QLatin1String("1"))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
