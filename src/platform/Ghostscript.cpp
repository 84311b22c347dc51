/*
 * Finds the Ghostscript console program and runs it on a command file, either in one blocking call
 * or fed through standard input. Both ways start the process through startOn(), so they share the
 * same arguments and merged output. A Feed holds its process until end() has collected the exit
 * code and output; from then on write() refuses data, while finish() and abort() return the stored
 * result. The time limit applies to each single wait, not to the whole life of a Feed.
 */
#include "platform/Ghostscript.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace platform {
namespace {

bool isProgram(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The console program inside `folder`, the names compared without case.
std::optional<QString> programIn(const QString& folder) {
    // An empty path would make QDir stand for the current folder, which must not be searched by
    // accident.
    if (folder.isEmpty())
        return std::nullopt;
    const QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    const QStringList entries = dir.entryList(QDir::Files);
    // The program names form the outer loop, so their order decides: with both Windows programs in
    // the folder, gswin64c.exe wins whatever order the entries are listed in.
    for (const QString& name : Ghostscript::programNames()) {
        for (const QString& entry : entries) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0 && isProgram(dir.filePath(entry)))
                return QDir::cleanPath(dir.absoluteFilePath(entry));
        }
    }
    return std::nullopt;
}

} // namespace

QStringList Ghostscript::programNames() {
#ifdef Q_OS_WIN
    return {QStringLiteral("gswin64c.exe"), QStringLiteral("gswin32c.exe")};
#else
    return {QStringLiteral("gs")};
#endif
}

std::optional<QString> Ghostscript::find(const QString& gsFolder) {
    // A GS setting that leads to no program is not an error; the search goes on with the folder
    // and then PATH.
    const QString setting = QProcessEnvironment::systemEnvironment().value(QStringLiteral("GS")).trimmed();
    if (!setting.isEmpty()) {
        if (QFileInfo(setting).isDir()) {
            if (auto found = programIn(setting))
                return found;
        } else if (isProgram(setting)) {
            return QDir::cleanPath(QFileInfo(setting).absoluteFilePath());
        }
    }
    if (auto found = programIn(gsFolder))
        return found;
    for (const QString& name : programNames()) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return QDir::cleanPath(found);
    }
    return std::nullopt;
}

// For example, out/50%.pdf becomes "out/50%%.pdf", quotes included.
std::optional<QString> Ghostscript::commandFilePath(const QString& path) {
    if (path.contains(QLatin1Char('"')) || path.contains(QLatin1Char('\n')) ||
        path.contains(QLatin1Char('\r')))
        return std::nullopt;
    QString text = QDir::fromNativeSeparators(path);
    text.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

namespace {

// Starts the program on the command file; answers whether it runs.
bool startOn(QProcess& process, Ghostscript::Result& result, const QString& program,
             const QString& workingFolder, const QString& commandFileName) {
    process.setProgram(program);
    process.setArguments({QStringLiteral("-dSAFER"), QLatin1Char('@') + commandFileName});
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    // When the start fails, started stays false and exitCode -1, so ok() is false and errorCode
    // tells why.
    if (!process.waitForStarted()) {
        result.errorCode = int(process.error());
        return false;
    }
    result.started = true;
    return true;
}

// Ghostscript may lag this many bytes behind the writer before write() waits for it.
constexpr qint64 kMaxBehind = 4 * 1024 * 1024;

} // namespace

Ghostscript::Result Ghostscript::runCommandFile(const QString& program, const QString& workingFolder,
                                                const QString& commandFileName, int timeoutMs) {
    Result result;
    QProcess process;
    // Standard input is the null device, so a program that reads it meets the end of input at once
    // instead of waiting until the time limit.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!startOn(process, result, program, workingFolder, commandFileName))
        return result;
    if (!process.waitForFinished(timeoutMs)) {
        result.timedOut = true;
        process.kill();
        // Waits for the killed process to be gone, so that the output read next is complete and
        // the QProcess is not destroyed while running.
        process.waitForFinished();
        result.output = process.readAll();
        return result;
    }
    result.output = process.readAll();
    // A crash has no usable exit code and is reported as -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

Ghostscript::Feed::Feed(const QString& program, const QString& workingFolder, const QString& commandFileName,
                        int timeoutMs)
    : process_(std::make_unique<QProcess>()), timeoutMs_(timeoutMs) {
    if (!startOn(*process_, result_, program, workingFolder, commandFileName))
        process_.reset();
}

Ghostscript::Feed::~Feed() {
    if (process_)
        end(true);
}

bool Ghostscript::Feed::write(const char* data, qsizetype size) {
    // process_ is empty after a failed start or after end().
    if (!process_ || process_->state() != QProcess::Running)
        return false;
    if (process_->write(data, size) != size)
        return false;
    // QProcess buffers without limit, so this loop bounds the memory: after a 5 MiB block it waits
    // until at most 4 MiB are left. If the process ended by itself, process_ is kept and finish()
    // can still fetch its exit code and output.
    while (process_->bytesToWrite() > kMaxBehind) {
        if (!process_->waitForBytesWritten(timeoutMs_)) {
            // Ghostscript ended (it reads no more) or took nothing within the time limit.
            if (process_->state() == QProcess::Running) {
                result_.timedOut = true;
                end(true);
            }
            return false;
        }
    }
    return true;
}

Ghostscript::Result Ghostscript::Feed::finish() {
    if (!process_)
        return result_;
    process_->closeWriteChannel(); // what is still buffered is written first
    return end(false);
}

Ghostscript::Result Ghostscript::Feed::abort() {
    if (!process_)
        return result_;
    return end(true);
}

Ghostscript::Result Ghostscript::Feed::end(bool kill) {
    // waitForFinished() also returns false for a process that has already ended, so the state
    // decides whether this was a timeout.
    if (!kill && !process_->waitForFinished(timeoutMs_) && process_->state() != QProcess::NotRunning) {
        result_.timedOut = true;
        kill = true;
    }
    if (kill && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished();
    }
    // kill is also true after a timeout or abort(), so such a run never reports exit code 0.
    result_.exitCode = !kill && process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
    result_.output += process_->readAll();
    // Marks the run as over: later calls see the empty pointer and the destructor has nothing left
    // to end.
    process_.reset();
    return result_;
}

} // namespace platform
