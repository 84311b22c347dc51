// The text of a PDF file as pdftotext reads it (-layout); empty when it cannot be read.
#pragma once

#include <QProcess>
#include <QString>

namespace ctest {

inline QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace ctest
