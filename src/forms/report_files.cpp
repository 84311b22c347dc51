/*
 * Turns report names and typed file names into paths. findLayout tries a name ending in .json as a
 * file first and then falls back to its bare name in the reports folder.
 */
#include "forms/report_files.h"

#include "app/app.h"
#include "platform/PathLookup.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace forms {

QString bareReportName(const QString& report) {
    QString name = report.trimmed();
    // Both separators are searched for, so backslash paths are cut on any platform; without either
    // the result is -1.
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (slash >= 0)
        name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot is no extension: ".json" stays whole, while "a.b.frx" becomes "a.b".
    if (dot > 0)
        name = name.left(dot);
    return name;
}

QString findLayout(const QString& report) {
    const QString name = report.trimmed();
    if (name.isEmpty())
        return {};
    const app::App& app = app::oApp();
    if (name.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)) {
        const auto found =
            platform::paths::resolve(app.paths().workingFolder(), name, platform::paths::EntryKind::File);
        if (found)
            return *found;
    }
    const QString bare = bareReportName(name);
    // A name that ends in a separator, such as "reports/", leaves nothing to look for.
    if (bare.isEmpty())
        return {};
    const auto found = platform::paths::findEntry(app.akt_report_dir, bare + QStringLiteral(".json"),
                                                  platform::paths::EntryKind::File);
    return found ? *found : QString();
}

QString absoluteUserPath(const QString& name) {
    const QString n = QDir::fromNativeSeparators(name.trimmed());
    // An empty name stays empty and does not turn into the working folder itself.
    if (n.isEmpty() || QDir::isAbsolutePath(n))
        return n;
    return QDir(app::oApp().paths().workingFolder()).absoluteFilePath(n);
}

} // namespace forms
