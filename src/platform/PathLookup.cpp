/*
 * Walks a path one component at a time and compares the names with what is on disk. A path is
 * first split into a start folder and a list of components; the walk then carries the folder
 * reached so far, and a directory is listed when the exact spelling is not there. Strict and
 * lenient lookups share this walk and differ in what a missing component does: one gives up, the
 * other keeps the rest as written. Nothing is cached, so an answer holds for the moment of the
 * call. The comparison of two folders at the end works on text alone and expects both paths to be
 * normalized beforehand.
 */
#include "platform/PathLookup.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace platform::paths {
namespace {

// QFileInfo follows links, so a link counts as the kind of its target, and one whose target is
// gone matches no kind.
bool hasKind(const QFileInfo& info, EntryKind kind) {
    switch (kind) {
    case EntryKind::Any:
        return info.exists();
    case EntryKind::File:
        return info.isFile();
    case EntryKind::Folder:
        return info.isDir();
    }
    return false;
}

// Both separators split on all platforms, and empty parts vanish: "a//b\c/" gives a, b, c.
QStringList components(const QString& relative) {
    QString normalized = relative;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return normalized.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// A root such as "/" or "C:/" already ends in a slash. A second one would turn "/data" into
// "//data", which splitRoot reads as a server name.
QString joined(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// Splits an absolute path into its root ("/", "C:/", "//server/share/") and the rest.
std::pair<QString, QString> splitRoot(const QString& path) {
    QString normalized = path;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Tested before the single slash, which would match as well. For "//server/share/a/b" the
    // slashes are found at 8 and 14, so the root is the first 15 characters and the rest is "a/b".
    if (normalized.startsWith(QLatin1String("//"))) {
        const qsizetype server = normalized.indexOf(QLatin1Char('/'), 2);
        const qsizetype share = server < 0 ? -1 : normalized.indexOf(QLatin1Char('/'), server + 1);
        // Without a slash after the share, the whole text is the root and no components remain.
        if (share < 0)
            return {normalized, QString()};
        return {normalized.left(share + 1), normalized.mid(share + 1)};
    }
    if (normalized.size() >= 2 && normalized[1] == QLatin1Char(':')) {
        // "C:/data" skips three characters and "C:data" two; both give the root "C:/" and the rest
        // "data".
        const qsizetype rootLength = normalized.size() >= 3 && normalized[2] == QLatin1Char('/') ? 3 : 2;
        return {normalized.left(2) + QLatin1Char('/'), normalized.mid(rootLength)};
    }
    if (normalized.startsWith(QLatin1Char('/')))
        return {QStringLiteral("/"), normalized.mid(1)};
    // An empty root tells the callers that the path is relative.
    return {QString(), normalized};
}

QString parentOf(const QString& path) {
    const QString cleaned = QDir::cleanPath(path);
    const qsizetype slash = cleaned.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return cleaned;
    // The slash belongs to the root here and has to stay: "/data" gives "/" and "C:/data" gives
    // "C:/", whereas "/a/b" gives "/a".
    if (slash == 0 || (slash == 2 && cleaned[1] == QLatin1Char(':')))
        return cleaned.left(slash + 1); // stays at the root
    return cleaned.left(slash);
}

// Start folder and components of a lookup.
std::pair<QString, QStringList> startOf(const QString& base, const QString& relative) {
    const auto [root, rest] = splitRoot(relative);
    if (!root.isEmpty())
        return {root, components(rest)};
    return {QDir::fromNativeSeparators(base), components(relative)};
}

} // namespace

std::optional<QString> findEntry(const QString& folder, const QString& name, EntryKind kind) {
    // With an empty name the joined path would be the folder itself, and with a separator it would
    // reach below it.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return std::nullopt;
    const QString exact = joined(folder, name);
    // Trying the exact spelling first gives it precedence over other spellings and saves listing
    // the folder.
    if (hasKind(QFileInfo(exact), kind))
        return exact;
    QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString candidate = joined(folder, entry);
        // A name match of the wrong kind does not end the search: asked for the folder "backup",
        // it passes over a file "Backup" and still finds a folder "BACKUP".
        if (hasKind(QFileInfo(candidate), kind))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> resolve(const QString& base, const QString& relative, EntryKind kind) {
    auto [current, parts] = startOf(base, relative);
    if (current.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // Goes up by text, from the path walked so far, so after a link it returns to the
            // folder holding the link, not to the parent of its target.
            current = parentOf(current);
            continue;
        }
        const bool last = i == parts.size() - 1;
        const auto found = findEntry(current, part, last ? kind : EntryKind::Folder);
        if (!found)
            return std::nullopt;
        current = *found;
    }
    // Needed when the loop has not tested the end of the path for its kind: "sub/." finds sub as a
    // folder, which must still fail if a file was asked for. An empty path tests the start folder
    // itself.
    if (!hasKind(QFileInfo(current), kind))
        return std::nullopt;
    return current;
}

// With "data" as the sole entry of "/srv", "DATA/New/File.txt" becomes "/srv/data/New/File.txt".
QString locate(const QString& base, const QString& relative) {
    auto [current, parts] = startOf(base, relative);
    bool missing = false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            current = parentOf(current);
            continue;
        }
        if (!missing) {
            const bool last = i == parts.size() - 1;
            if (const auto found = findEntry(current, part, last ? EntryKind::Any : EntryKind::Folder)) {
                current = *found;
                continue;
            }
            // Stays set for the rest of the walk, even after "..", so no later component is looked
            // up on disk.
            missing = true;
        }
        current = joined(current, part);
    }
    return current;
}

bool existsIgnoringCase(const QString& path, EntryKind kind) {
    if (splitRoot(path).first.isEmpty())
        return false; // a relative path names an entry of no known folder
    // The base can be empty because a path with a root never uses it.
    return resolve(QString(), path, kind).has_value();
}

QString comparablePath(const QString& path) {
    const QFileInfo info(QDir::fromNativeSeparators(path.trimmed()));
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty for an entry that does not exist; the absolute path, taken from
    // the working folder, then stands in with its links unresolved.
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

bool sameOrInside(const QString& inner, const QString& outer) {
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    if (inner.compare(outer, cs) == 0)
        return true;
    // The closing slash makes the match end at a component: "/data2" is not inside "/data", but
    // "/data/x" is. An outer root that already ends in a slash is used as it is.
    const QString prefix = outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/');
    return inner.startsWith(prefix, cs);
}

} // namespace platform::paths
