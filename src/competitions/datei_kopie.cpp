/*
 * Checks and copies files through two side names: the new bytes gather in `.neu`, the old target
 * waits in `.alt`, and renames swap them.
 */
#include "competitions/datei_kopie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace competitions {

bool fileWithContent(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

bool copyWhole(const QString& source, const QString& target) {
    if (!fileWithContent(source))
        return false;
    const QString temporary = target + QStringLiteral(".neu");
    // QFile::copy does not overwrite, so a `.neu` left by an interrupted run would make this copy
    // fail.
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary))
        return false;
    // A short copy is caught by its length; the contents are not compared.
    if (QFileInfo(temporary).size() != QFileInfo(source).size()) {
        QFile::remove(temporary);
        return false;
    }
    // The old target goes aside first and comes back when the new one cannot take its place.
    const QString aside = target + QStringLiteral(".alt");
    // QFile::rename also refuses an existing name, so a leftover `.alt` has to go first.
    QFile::remove(aside);
    const bool hadTarget = QFileInfo::exists(target);
    if (hadTarget && !QFile::rename(target, aside)) {
        QFile::remove(temporary);
        return false;
    }
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        if (hadTarget)
            QFile::rename(aside, target);
        return false;
    }
    QFile::remove(aside);
    return true;
}

} // namespace competitions
