// Ghostscript's console program: finding it and running it on a command file.
//
// The program comes from the installation; nothing is unpacked. It is looked up, in this order:
//   1. the environment setting GS: the program itself or the folder that holds it;
//   2. the program's Ghostscript folder (GS in the working folder), where a Windows installation may
//      keep a copy;
//   3. the folders of PATH.
// On Windows the console program is gswin64c.exe or gswin32c.exe, elsewhere gs.
//
// Ghostscript always runs with -dSAFER and an argument list (no shell line); the rest of its
// arguments stand in a command file ("@file") whose paths are written with commandFilePath(). Its
// input is a file named there, or standard input ("-_"), fed by a Feed while it is being made.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QProcess;

namespace platform {

class Ghostscript {
public:
    // How long a conversion may take before it counts as failed (and the process is ended).
    static constexpr int kDefaultTimeoutMs = 120000;

    // File names of the console program on this system, in the order they are tried.
    static QStringList programNames();

    // The console program's full path; nullopt when it is nowhere to be found. `gsFolder` is the
    // program's Ghostscript folder (may be empty or missing).
    static std::optional<QString> find(const QString& gsFolder = QString());

    // A path as it stands in a command file: forward slashes, '%' doubled (Ghostscript reads a single
    // '%' in a file name as a format or device prefix), in double quotes. nullopt for a path that
    // cannot be written there (a double quote or a line break in it).
    static std::optional<QString> commandFilePath(const QString& path);

    struct Result {
        bool started = false;
        bool timedOut = false;
        int exitCode = -1;
        int errorCode = 0; // QProcess::ProcessError when it could not be started
        QByteArray output; // standard output and error together
        bool ok() const { return started && !timedOut && exitCode == 0; }
    };

    // Runs `program -dSAFER @<commandFileName>` in `workingFolder` and waits for its end, at most
    // `timeoutMs`; a process still running then is killed and the run counts as timed out.
    static Result runCommandFile(const QString& program, const QString& workingFolder,
                                 const QString& commandFileName, int timeoutMs = kDefaultTimeoutMs);

    // `program -dSAFER @<commandFileName>` in `workingFolder`, reading its standard input from
    // write() while the caller makes it. Ghostscript works on the first pages while later ones are
    // still being written; write() waits only while it lags a few megabytes behind.
    class Feed {
    public:
        Feed(const QString& program, const QString& workingFolder, const QString& commandFileName,
             int timeoutMs = kDefaultTimeoutMs);
        ~Feed(); // ends a process still running
        Feed(const Feed&) = delete;
        Feed& operator=(const Feed&) = delete;

        bool started() const { return result_.started; }
        // false once Ghostscript takes no more input: it ended, or it took nothing for timeoutMs
        // (then it is ended and the run counts as timed out).
        bool write(const char* data, qsizetype size);
        // Closes the input and waits for the end, at most timeoutMs.
        Result finish();
        // Ends Ghostscript with its input incomplete.
        Result abort();

    private:
        Result end(bool kill);
        std::unique_ptr<QProcess> process_;
        Result result_;
        int timeoutMs_;
    };
};

} // namespace platform
