// The start sequence of the program, from the working folder to the event loop and back.
#pragma once

#include <QMetaObject>

#include <memory>

namespace app {
class App;
}

namespace program {

// The structure update of the open area in its fixed order; `answer` is what openbereich gave
// (the view of the club board is brought up to date only for an open area).
void run_structure_update(int answer);
// Registers the procedures the application object runs while it opens an area (the creation of
// the area database, the start-up reorganisation); part of register_program_parts.
void register_area_procedures();
// Registers the forms, procedures and hooks of the subsystems (once, before the application object exists).
void register_program_parts();

// Opens the area and, when it opened, runs the structure update and shows the start screen.
// Answers openbereich's answer; the event loop may run when it is DB_OK or 0.
int start_program(app::App& app);

// One run of the program from its working folder to the release of oApp, as run() walks it; tests
// start the program through it, restart it with a second one after the first is gone, and run or
// skip its event loop.
class Session {
public:
    Session();
    ~Session(); // releases oApp (closing its database and forms) and puts the one before back
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Makes the working folder good, creates oApp and runs the start sequence. Answers the answer
    // of the opening (DB_OK or 0 once the event loop may run), 1 when the working folder or the
    // connection could not be set up; a failed opening has been ended through AppQuit.
    int start();
    // True once start() reached the point where the event loop may run.
    bool running() const { return running_; }
    // The application object (nullptr before start() or when it could not be created).
    app::App* app() const { return app_.get(); }

private:
    std::unique_ptr<app::App> app_;
    app::App* before_ = nullptr;
    bool installed_ = false;
    bool running_ = false;
    QMetaObject::Connection shutdown_;
};

// The whole run inside an existing QApplication: makes the working folder good, creates oApp,
// starts, runs the event loop and releases everything. Answers the exit code: 0 after a normal
// end, the answer of openbereich after a failed start, 1 when the working folder or the
// connection could not be set up. A headless run ends as soon as the start reached the idle
// main window.
int run();

} // namespace program
