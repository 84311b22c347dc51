/*
 * Classifies a trimmed path by testing for an existing folder first and looking at its drive
 * letter only when that fails.
 */
#include "datastore/validdirectory.h"

#include <QDir>
#include <QFileInfo>

namespace datastore {

namespace {

// The length test guards both index accesses; the limit of 128 excludes letters such as Ä, which
// isLetter() accepts.
bool hasDriveLetter(const QString& path) {
    return path.size() >= 2 && path[1] == u':' && path[0].isLetter() && path[0].unicode() < 128;
}

bool driveExists(QChar letter) {
#ifdef Q_OS_WIN
    return QDir(QString(letter) + QStringLiteral(":/")).exists();
#else
    Q_UNUSED(letter);
    return false;
#endif
}

} // namespace

int validdirectory(const QString& tcdir) {
    const QString folder = tcdir.trimmed();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return 0;
    if (hasDriveLetter(folder) && !driveExists(folder[0]))
        return 2;
    return 1;
}

} // namespace datastore
