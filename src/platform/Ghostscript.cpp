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
    if (folder.isEmpty())
        return std::nullopt;
    const QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    const QStringList entries = dir.entryList(QDir::Files);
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

std::optional<QString> Ghostscript::commandFilePath(const QString& path) {
    if (path.contains(QLatin1Char('"')) || path.contains(QLatin1Char('\n')) ||
        path.contains(QLatin1Char('\r')))
        return std::nullopt;
    QString text = QDir::fromNativeSeparators(path);
    text.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

Ghostscript::Result Ghostscript::runCommandFile(const QString& program, const QString& workingFolder,
                                                const QString& commandFileName, int timeoutMs) {
    Result result;
    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("-dSAFER"), QLatin1Char('@') + commandFileName});
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted()) {
        result.errorCode = int(process.error());
        return result;
    }
    result.started = true;
    if (!process.waitForFinished(timeoutMs)) {
        result.timedOut = true;
        process.kill();
        process.waitForFinished();
        result.output = process.readAll();
        return result;
    }
    result.output = process.readAll();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

} // namespace platform
