/*
 * Drives a helper process with one-line commands on its standard input and one-line replies on its
 * standard output.
 */
#include "common/OtherProgram.h"

namespace vtest {

OtherProgram::OtherProgram() {
    process_.setProgram(QStringLiteral(VARENO_PRESENCE_HELPER));
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    process_.waitForStarted(10000);
}

OtherProgram::~OtherProgram() {
    if (ok()) {
        process_.write("quit\n");
        // A helper that ignores the request to quit is killed after five seconds.
        if (!process_.waitForFinished(5000))
            kill();
    }
}

QString OtherProgram::send(const QString& command) {
    post(command);
    return answer();
}

void OtherProgram::post(const QString& command) {
    if (!ok())
        return;
    process_.write((command + u'\n').toUtf8());
    process_.waitForBytesWritten(5000);
}

QString OtherProgram::answer(int timeoutMs) {
    // A line already buffered is returned even if the helper has ended. The limit applies to each
    // wait, not to their sum.
    while (!process_.canReadLine())
        if (!ok() || !process_.waitForReadyRead(timeoutMs))
            return ok() ? QStringLiteral("timeout") : QStringLiteral("not running");
    return QString::fromUtf8(process_.readLine()).trimmed();
}

void OtherProgram::kill() {
    process_.kill();
    process_.waitForFinished(5000);
}

} // namespace vtest
