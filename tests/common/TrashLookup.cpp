/*
 * Finds where a deleted entry went by searching the information files of the candidate trash
 * folders. trashedPath brings the wanted path and each recorded path to the same form before
 * comparing them, and returns the first match whose entry is still there.
 */
#include "common/TrashLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringList>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace vtest {
namespace {

// The path with its folder resolved, so that two spellings of one place compare equal.
QString resolvedFolder(const QString& path) {
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // Only the folder is resolved, because the entry itself is gone from there or may be a link
    // that must not be followed.
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    return (folder.isEmpty() ? info.path() : folder) + QLatin1Char('/') + info.fileName();
}

QString pathOfInfoFile(const QString& infoFile) {
    QFile file(infoFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The path is percent-encoded: "Path=/tmp/a%20b" gives "/tmp/a b".
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("Path="))
            return QFile::decodeName(QByteArray::fromPercentEncoding(line.mid(5).trimmed()));
    return {};
}

} // namespace

QStringList trashFoldersFor(const QString& folder) {
    QStringList folders;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset or relative value falls back to the default below the home folder.
    if (!QDir::isAbsolutePath(data))
        data = qEnvironmentVariable("HOME") + QStringLiteral("/.local/share");
    folders << QDir::cleanPath(data + QStringLiteral("/Trash"));
#ifdef Q_OS_UNIX
    const QString top = QStorageInfo(folder).rootPath();
    const QString uid = QString::number(::getuid());
    folders << QDir::cleanPath(top + QStringLiteral("/.Trash-") + uid)
            << QDir::cleanPath(top + QStringLiteral("/.Trash/") + uid);
#endif
    return folders;
}

QString trashedPath(const QString& original) {
    const QString wanted = resolvedFolder(original);
    for (const QString& trash : trashFoldersFor(QFileInfo(wanted).path())) {
        const QDir info(trash + QStringLiteral("/info"));
        for (const QString& name :
             info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files | QDir::Hidden)) {
            if (resolvedFolder(pathOfInfoFile(info.filePath(name))) != wanted)
                continue;
            // Drops the ten characters of ".trashinfo", so "a.txt.trashinfo" leads to
            // "files/a.txt".
            const QString inTrash = trash + QStringLiteral("/files/") + name.chopped(10);
            const QFileInfo entry(inTrash);
            // exists() follows links, so a trashed link with a missing target needs the second
            // test.
            if (entry.exists() || entry.isSymLink())
                return inTrash;
        }
    }
    return {};
}

} // namespace vtest
