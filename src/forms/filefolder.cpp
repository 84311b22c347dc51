/*
 * Creates a folder with its missing parents, alone or below a main folder, and answers whether it
 * exists afterwards.
 */
#include "forms/filefolder.h"

#include "forms/report_files.h"

#include <QDir>
#include <QFileInfo>

namespace forms {
namespace {

bool ensureFolder(const QString& path) {
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).isDir())
        return true;
    // The second isDir test decides, so a plain file at this path gives false.
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

} // namespace

bool Filefolder::createfolder(const std::optional<QString>& main, const std::optional<QString>& sub) const {
    if (!main || !sub || sub->trimmed().isEmpty())
        return false;
    // The text ".T." as main means that sub stands alone.
    if (*main == QStringLiteral(".T."))
        return ensureFolder(absoluteUserPath(*sub));
    const QString top = absoluteUserPath(*main);
    if (!ensureFolder(top))
        return false;
    return ensureFolder(QDir(top).filePath(sub->trimmed()));
}

} // namespace forms
