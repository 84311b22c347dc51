// The program's main window: the modeless forms live in its central area, closing it asks
// AppQuit with 2 (and stays open when the ending is refused).
#pragma once

#include <QMainWindow>

class QMdiArea;

namespace app {

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow();

    QMdiArea* formArea() const { return area_; }
    // Once set, closing the window is accepted without asking (the run is ending).
    void setEnding(bool ending) { ending_ = ending; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QMdiArea* area_;
    bool ending_ = false;
};

} // namespace app
