// The sqlite3 shell as a benchmark's peer: one run of the shell on a file, with the program's
// German collation and functions loaded from the extension the benchmarks are built with (the
// indexes on names need them), timed from the start of the process to its end.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace bench {

// Runs `sqlite3 <file> <statements>` with the extension loaded; the milliseconds it took, or -1
// when the shell failed or its output was not `expected` (the output trimmed).
inline double timedShell(const QString& file, const QString& statements, const QString& expected) {
    QProcess shell;
    QElapsedTimer t;
    t.start();
    shell.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-bail"), QStringLiteral("-cmd"),
                 QStringLiteral(".load '%1' vareno_german_init").arg(QStringLiteral(VARENO_SHELL_GERMAN)),
                 file, statements});
    if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", shell.readAllStandardError().constData());
        return -1;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    const QString out = QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
    if (out != expected) {
        std::fprintf(stderr, "sqlite3 said: %s\n", qPrintable(out));
        return -1;
    }
    return ms;
}

} // namespace bench
