// Another program on the same area, as a second workstation: the test helper process
// (tests/helpers/presence_helper.cpp) driven by one command line at a time.
#pragma once

#include <QProcess>
#include <QString>

namespace vtest {

class OtherProgram {
public:
    OtherProgram(); // started; ok() tells whether it runs
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool ok() const { return process_.state() == QProcess::Running; }
    // Sends one command and answers the helper's line ("ok", "busy …", "error …"); "timeout"
    // when none comes within ten seconds.
    QString send(const QString& command);
    // The same in two halves, so that several programs can be at work at once.
    void post(const QString& command);
    QString answer(int timeoutMs = 10000);
    // Ends the program as a crash does (SIGKILL), without its own clean-up.
    void kill();

private:
    QProcess process_;
};

} // namespace vtest
