/*
 * Keeps the wait text, message, date and progress in one state for the whole process and mirrors
 * them into the widgets of the attached main window. Setters store first and then update the
 * widgets that exist, so the values can be set and read without a window. Attaching finds or makes
 * the panels and fills them from the state. The state has no lock and touches widgets, so calls
 * belong on the GUI thread.
 */
#include "ui/Status.h"

#include "ui/Dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace ui {

namespace {

// The widgets belong to their Qt parents. The guarded pointers turn null when a window takes its
// children with it, while the texts and the progress outlive it.
struct State {
    QPointer<QMainWindow> window;
    QPointer<QLabel> messageLabel;
    QPointer<QLabel> dateLabel;
    QPointer<QProgressBar> progressBar;
    QPointer<QLabel> waitLabel;
    QPointer<QTimer> waitTimer;
    QString waitText;
    QString message;
    QString date;
    Status::Progress progress;
    std::function<void(const QString&)> waitObserver;
};

// Built on first use, so it does not depend on the order in which static objects are set up.
State& state() {
    static State s;
    return s;
}

// In a headless run the wait text is still stored and reported to the observer; only the label is
// left out.
bool showing() {
    return state().window && !isHeadless();
}

// The wait window: a framed label in the top right corner of the main window's client area.
void showWaitLabel() {
    State& s = state();
    if (!showing())
        return;
    // A direct child of the window outside any layout, so it can be placed freely over the
    // content.
    if (!s.waitLabel) {
        s.waitLabel = new QLabel(s.window);
        s.waitLabel->setObjectName(QStringLiteral("waitWindow"));
        s.waitLabel->setFrameShape(QFrame::Box);
        s.waitLabel->setMargin(6);
        s.waitLabel->setAutoFillBackground(true);
        s.waitLabel->setTextFormat(Qt::PlainText);
    }
    if (s.waitText.isEmpty()) {
        s.waitLabel->hide();
        return;
    }
    s.waitLabel->setText(s.waitText);
    s.waitLabel->adjustSize();
    // Needs the width from adjustSize: a window of 800 and a label of 150 give x = 642. A label
    // wider than the window starts at 0.
    const int x = std::max(0, s.window->width() - s.waitLabel->width() - 8);
    s.waitLabel->move(x, 8);
    s.waitLabel->raise();
    s.waitLabel->show();
}

void applyProgress() {
    State& s = state();
    if (!s.progressBar)
        return;
    // The range goes first, because the bar ignores a value outside its current range.
    s.progressBar->setRange(s.progress.minimum, s.progress.maximum);
    // A position outside the range shows an empty or a full bar.
    const int low = std::min(s.progress.minimum, s.progress.maximum);
    // std::clamp needs low <= high, whichever way round the range was given. In 0 to 100 a value
    // of 130 shows as 100; the stored 130 is kept and shows in full once the range reaches 200.
    const int high = std::max(s.progress.minimum, s.progress.maximum);
    s.progressBar->setValue(std::clamp(s.progress.value, low, high));
    s.progressBar->setVisible(s.progress.visible && !isHeadless());
}

} // namespace

void Status::attach(QMainWindow* window) {
    State& s = state();
    s.window = window;
    // Dropped before the null test, so after attach(nullptr) the setters only store.
    s.messageLabel = nullptr;
    s.dateLabel = nullptr;
    s.progressBar = nullptr;
    s.waitLabel = nullptr;
    if (!window)
        return;
    QStatusBar* bar = window->statusBar();
    bar->show(); // a bar added to a window already shown stays hidden otherwise
    // A second attach to the same window takes the panels it made the first time.
    s.messageLabel = bar->findChild<QLabel*>(QStringLiteral("lblStatusMessage"));
    s.progressBar = bar->findChild<QProgressBar*>(QStringLiteral("pbStatus"));
    s.dateLabel = bar->findChild<QLabel*>(QStringLiteral("lblStatusDate"));
    s.waitLabel = window->findChild<QLabel*>(QStringLiteral("waitWindow"), Qt::FindDirectChildrenOnly);
    if (!s.messageLabel) {
        s.messageLabel = new QLabel(bar);
        s.messageLabel->setObjectName(QStringLiteral("lblStatusMessage"));
        s.messageLabel->setTextFormat(Qt::PlainText);
        bar->addWidget(s.messageLabel, 1);
    }
    s.messageLabel->setText(s.message);
    if (!s.progressBar) {
        s.progressBar = new QProgressBar(bar);
        s.progressBar->setObjectName(QStringLiteral("pbStatus"));
        s.progressBar->setMaximumWidth(200);
        bar->addPermanentWidget(s.progressBar);
    }
    if (!s.dateLabel) {
        s.dateLabel = new QLabel(bar);
        s.dateLabel->setObjectName(QStringLiteral("lblStatusDate"));
        bar->addPermanentWidget(s.dateLabel);
    }
    // Today's date replaces any date set before attaching, unlike the message and the progress,
    // which are taken over.
    setDate(QDate::currentDate());
    applyProgress();
    showWaitLabel();
}

void Status::setWaitObserver(std::function<void(const QString&)> observer) {
    state().waitObserver = std::move(observer);
}

void Status::wait(const QString& text, int timeoutMs) {
    State& s = state();
    s.waitText = text;
    // Told of every non-empty text, even a repeated one, but not of clearing.
    if (s.waitObserver && !text.isEmpty())
        s.waitObserver(text);
    // Stops the previous text's timeout, which would otherwise clear the new text too early.
    if (s.waitTimer)
        s.waitTimer->stop();
    // With a timeout of 0 or less the text stays until it is replaced or cleared. The timer needs
    // an application object to own it.
    if (!text.isEmpty() && timeoutMs > 0 && QCoreApplication::instance()) {
        if (!s.waitTimer) {
            // Owned by the application so that it goes with the event loop's objects.
            s.waitTimer = new QTimer(QCoreApplication::instance());
            s.waitTimer->setSingleShot(true);
            QObject::connect(s.waitTimer, &QTimer::timeout, [] { Status::clearWait(); });
        }
        s.waitTimer->start(timeoutMs);
    }
    showWaitLabel();
}

void Status::clearWait() {
    // An empty text stops the timer and hides the label without calling the observer.
    wait(QString());
}

QString Status::waitText() {
    return state().waitText;
}

void Status::message(const QString& text) {
    State& s = state();
    s.message = text;
    if (s.messageLabel)
        s.messageLabel->setText(text);
}

QString Status::messageText() {
    return state().message;
}

void Status::setDate(const QDate& date) {
    State& s = state();
    // The locale is fixed, so the text does not follow the system's language.
    s.date = QLocale(QLocale::German, QLocale::Germany).toString(date, QLocale::LongFormat);
    if (s.dateLabel)
        s.dateLabel->setText(s.date);
}

QString Status::dateText() {
    return state().date;
}

void Status::setProgressVisible(bool visible) {
    state().progress.visible = visible;
    applyProgress();
}

void Status::setProgressRange(int minimum, int maximum) {
    Progress& p = state().progress;
    // Both ends are stored before the bar is updated, so it never gets a new end paired with an
    // old one.
    p.maximum = maximum;
    p.minimum = minimum;
    applyProgress();
}

void Status::setProgressValue(int value) {
    state().progress.value = value;
    applyProgress();
}

Status::Progress Status::progress() {
    return state().progress;
}

// The window stays attached, and the stopped timer is kept for the next wait.
void Status::reset() {
    State& s = state();
    if (s.waitTimer)
        s.waitTimer->stop();
    s.waitText.clear();
    s.message.clear();
    s.date.clear();
    s.progress = Progress{};
    s.waitObserver = {};
    if (s.messageLabel)
        s.messageLabel->clear();
    applyProgress();
    showWaitLabel();
}

} // namespace ui
