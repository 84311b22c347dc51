// Status output on the main window: the small wait window, the status bar's message area, its
// date panel and its progress bar. Every call works without a main window (in tests, and before
// the frame attaches one): then nothing is shown, but the current texts and progress values are
// kept and can be read back. Headless runs show nothing either.
#pragma once

#include <QDate>
#include <QString>

#include <functional>

class QMainWindow;

namespace ui {

class Status {
public:
    struct Progress {
        int minimum = 0;
        int maximum = 100;
        int value = 0;
        bool visible = false;
    };

    // Gives the main window a status bar with message area, date panel (today, long German date)
    // and progress bar (object names "lblStatusMessage", "lblStatusDate", "pbStatus") and uses it
    // from now on; nullptr lets go of the window (its widgets stay with it).
    static void attach(QMainWindow* window);

    // Shows `text` in the wait window without waiting: it stays until the next wait text, until
    // clearWait, or `timeoutMs` milliseconds when that is above 0. An empty text clears it.
    static void wait(const QString& text, int timeoutMs = 0);
    static void clearWait();
    // Called with every wait text shown (tests follow the order of the texts); empty: none.
    static void setWaitObserver(std::function<void(const QString&)> observer);
    // The text the wait window shows now ("" when it is closed).
    static QString waitText();

    // The status bar's message area.
    static void message(const QString& text);
    static QString messageText();

    // The date panel, in the long German date form ("Montag, 3. März 2025").
    static void setDate(const QDate& date);
    static QString dateText();

    // The progress bar: setRange sets the maximum, then the minimum.
    static void setProgressVisible(bool visible);
    static void setProgressRange(int minimum, int maximum);
    static void setProgressValue(int value);
    static Progress progress();

    // Forgets the texts and progress values (a test's clean start); the window stays attached.
    static void reset();
};

} // namespace ui
