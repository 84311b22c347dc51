#include "app/mainwindow.h"

#include "app/app.h"
#include "app/constants.h"

#include <QCloseEvent>
#include <QMdiArea>

namespace app {

MainWindow::MainWindow() : area_(new QMdiArea(this)) {
    setObjectName(QStringLiteral("mainWindow"));
    area_->setObjectName(QStringLiteral("formArea"));
    setCentralWidget(area_);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (ending_) {
        event->accept();
        return;
    }
    // The run ends through AppQuit; the window closes only when it agrees.
    if (AppQuit(QUIT_ASK))
        event->accept();
    else
        event->ignore();
}

} // namespace app
