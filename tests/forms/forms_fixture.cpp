/*
 * Builds small report layouts, switches environment variables for a limited time, writes shell
 * scripts and reads PDFs through the external programs pdfinfo and pdftotext. Failures come back
 * as false, -1 or an empty text, so the calling test has to check them. The environment belongs to
 * the whole process: while a NoGhostscript object lives, PATH points to its folder, so the PDF
 * helpers, which are started by bare name, belong outside its lifetime.
 */
#include "forms/forms_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace ftest {

report::Layout listLayout(const QString& title, double hpos) {
    report::Layout layout;
    // A reference, so the records appended below land in the layout itself.
    auto& r = layout.records();
    report::Record header;
    header.objtype = report::ObjType::Header;
    header.objcode = report::HeaderCode;
    header.hpos = hpos;
    header.topmargin = 5000;
    header.bottommargin = 5000;
    r << header;

    report::Record pageHeader;
    pageHeader.objtype = report::ObjType::Band;
    pageHeader.objcode = int(report::BandCode::PageHeader);
    pageHeader.height = 4000;
    r << pageHeader;
    report::Record detail;
    detail.objtype = report::ObjType::Band;
    detail.objcode = int(report::BandCode::Detail);
    detail.height = 2500;
    r << detail;

    report::Record text;
    text.objtype = report::ObjType::Text;
    text.expr = title;
    text.vpos = 500;
    text.width = 40000;
    text.height = 2500;
    text.fontsize = 14;
    r << text;
    report::Record field;
    // The page header is 4000 high and the detail band 2500. The title spans 500 to 3000, inside
    // the header; this field spans 4200 to 6200, inside the detail band that ends at 6500.
    field.objtype = report::ObjType::Field;
    field.expr = QStringLiteral("name");
    field.vpos = 4200;
    field.width = 40000;
    field.height = 2000;
    r << field;
    return layout;
}

bool saveListLayout(const QString& path, const QString& title, double hpos) {
    return listLayout(title, hpos).save(path).ok();
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<QByteArray>& value) : name_(name) {
    // previous_ stays empty for a variable that was not set, so the destructor removes it again
    // instead of leaving it set to an empty value.
    if (qEnvironmentVariableIsSet(name))
        previous_ = qgetenv(name);
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (previous_)
        qputenv(name_.constData(), *previous_);
    else
        qunsetenv(name_.constData());
}

NoGhostscript::NoGhostscript(const QString& emptyFolder)
    : gs_("GS", std::nullopt), path_("PATH", QDir::toNativeSeparators(emptyFolder).toLocal8Bit()) {}

bool writeScript(const QString& path, const QByteArray& body) {
#ifdef Q_OS_WIN
    (void)path;
    (void)body;
    return false;
#else
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
}

int pdfPages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    // A program that cannot be started also ends here, as waitForFinished() then returns false.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        // A line such as "Pages:   3" loses its six-character label and the blanks, which leaves
        // 3.
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList filesIn(const QString& folder) {
    // Hidden files are listed too, so leftovers with a leading dot show up; sorting by name makes
    // the result comparable with a fixed list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace ftest
