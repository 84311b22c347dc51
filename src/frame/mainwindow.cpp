#include "frame/mainwindow.h"

#include "frame/app.h"
#include "frame/constants.h"

#include <QCloseEvent>
#include <QMdiArea>

namespace frame {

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

} // namespace frame
