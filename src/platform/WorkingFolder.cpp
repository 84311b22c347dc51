/*
 * Brings the working folder up to the shipped state at start, folder by folder after a fixed table
 * of rules. ensure() drives one Run object, whose steps add what they did to a shared result and
 * answer false on the first failure, which ends the run. For each folder the files flow from
 * shippedFiles() through copy(), which decides whether a file is needed, to writeCopy(), which
 * replaces it in one step. The version marker is copied after the other files, so an interrupted
 * refresh is repeated at the next start.
 */
#include "platform/WorkingFolder.h"

#include "platform/PathLookup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace platform {
namespace {

enum class Policy {
    CopyMissing,      // shipped files only fill gaps
    RefreshWhenNewer, // seed files: replaced when the shipped seed version is newer
    CreateOnly,       // nothing is shipped
};

struct FolderRule {
    QLatin1String name;
    Policy policy;
};

// Worked through from first to last; a failure in one folder leaves the later ones untouched.
constexpr FolderRule kFolders[] = {
    {folder::tblglb, Policy::CopyMissing},  {folder::tblsys, Policy::RefreshWhenNewer},
    {folder::reports, Policy::CopyMissing}, {folder::graphics, Policy::CopyMissing},
    {folder::help, Policy::CopyMissing},    {folder::res, Policy::CopyMissing},
    {folder::temp, Policy::CreateOnly},     {folder::driver, Policy::CopyMissing},
};

// State of one ensure() call. It keeps references to the paths and options, so both must outlive
// it; on failure the lists in result still name what was done before.
class Run {
public:
    Run(const AppPaths& paths, const EnsureOptions& options) : paths_(paths), options_(options) {}

    EnsureResult result;

    // Records only folders that were missing. mkpath also makes missing parents, but just the path
    // asked for is listed.
    bool makeFolder(const QString& path) {
        if (QFileInfo(path).isDir())
            return true;
        if (!QDir().mkpath(path))
            return fail(QStringLiteral("Der Ordner \"%1\" konnte nicht angelegt werden.")
                            .arg(QDir::toNativeSeparators(path)));
        result.createdFolders.append(path);
        return true;
    }

    bool makeUserTemp() {
        const QString path = paths_.userTempFolder();
        // Checked before anything is made: a link, even a dangling one, or a plain file in this
        // place is refused rather than followed or replaced.
        const QFileInfo info(path);
        if (info.isSymLink() || (info.exists() && !info.isDir()))
            return failTemp(path);
        if (!makeFolder(path))
            return false;
#ifdef Q_OS_UNIX
        // A folder that was already there may belong to another user, who could then read or swap
        // the temporary files; only the own one is accepted before its rights are narrowed to the
        // owner.
        if (QFileInfo(path).ownerId() != ::getuid())
            return failTemp(path);
#endif
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return true;
    }

    // Copies the shipped folder `name` into the working folder by its rule.
    bool apply(const FolderRule& rule) {
        const QString target = paths_.inWorkingFolder(rule.name);
        if (!makeFolder(target))
            return false;
        if (rule.policy == Policy::CreateOnly)
            return true;
        const auto source = paths::resolve(paths_.programFolder(), rule.name, paths::EntryKind::Folder);
        if (!source)
            return true; // nothing shipped for it
        // Worked out before any copying, because copying the marker changes the target's version.
        // Shipped 3 against a missing marker (0) refreshes; 3 against 3 only fills gaps.
        const bool refresh = rule.policy == Policy::RefreshWhenNewer &&
                             WorkingFolder::seedVersion(*source) > WorkingFolder::seedVersion(target);
        const QStringList files = shippedFiles(*source);
        for (const QString& relative : files) {
            // Only a marker directly in the folder is held back; "sub/VERSION" is copied like the
            // other files. Were the marker written first and a later copy to fail, the next start
            // would see equal versions and keep the old seed files.
            if (relative.compare(WorkingFolder::kVersionFile, Qt::CaseInsensitive) == 0)
                continue; // the marker goes last
            if (!copy(*source, target, relative, refresh, rule.name == folder::reports))
                return false;
        }
        if (files.contains(WorkingFolder::kVersionFile, Qt::CaseInsensitive)) {
            const QString marker =
                paths::resolve(*source, WorkingFolder::kVersionFile, paths::EntryKind::File)
                    .value_or(QString());
            if (!copy(*source, target, QFileInfo(marker).fileName(), refresh, false))
                return false;
        }
        // Also reached on a first start, when the files were missing and are therefore listed as
        // copied, not as refreshed.
        if (refresh)
            result.refreshedFolders.append(rule.name);
        return true;
    }

private:
    // Answers false so that a caller can record the message and leave in one statement.
    bool fail(const QString& message) {
        result.ok = false;
        result.error = message;
        return false;
    }

    bool failTemp(const QString& path) {
        return fail(QStringLiteral(
                        "Der temporäre Ordner \"%1\" kann nicht verwendet werden: er ist kein eigener Ordner "
                        "des angemeldeten Benutzers.")
                        .arg(QDir::toNativeSeparators(path)));
    }

    // Shipped files below `source`, relative, sorted; the folder's own README.md left out.
    static QStringList shippedFiles(const QString& source) {
        QStringList files;
        const QDir base(source);
        QDirIterator it(source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = base.relativeFilePath(it.next());
            if (relative.compare(QLatin1String("README.md"), Qt::CaseInsensitive) == 0)
                continue;
            files.append(relative);
        }
        // The iterator gives no fixed order; sorting makes the copying order and the result lists
        // repeatable.
        files.sort();
        return files;
    }

    // Copies one file unless the target has it and overwrite is off. An existing file is written
    // back under the path it was found at, a new one under the path locate() gives.
    bool copy(const QString& source, const QString& target, const QString& relative, bool overwrite,
              bool isLayoutFolder) {
        const QString from = source + QLatin1Char('/') + relative;
        const auto existing = paths::resolve(target, relative, paths::EntryKind::File);
        if (existing && !overwrite)
            return true;
        const QString to = existing.value_or(paths::locate(target, relative));
        // During a refresh an identical file is neither rewritten nor listed, so refreshedFiles
        // names real changes only.
        if (existing && sameContent(from, *existing))
            return true;
        if (!makeFolder(QFileInfo(to).path()))
            return false;
        if (!writeCopy(from, to))
            return false;
        if (existing) {
            result.refreshedFiles.append(to);
        } else {
            result.copiedFiles.append(to);
            // Called for new layouts only and after the commit, so the callback finds the complete
            // file under its final name.
            if (isLayoutFolder && options_.reapplyPrintMargins &&
                to.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
                options_.reapplyPrintMargins(to);
        }
        return true;
    }

    // Compares sizes first, then blocks of 64 KiB. A file that cannot be opened counts as
    // different, which leaves it to writeCopy() to report the error.
    static bool sameContent(const QString& a, const QString& b) {
        QFile fa(a);
        QFile fb(b);
        if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
            return false;
        while (!fa.atEnd()) {
            if (fa.read(1 << 16) != fb.read(1 << 16))
                return false;
        }
        return true;
    }

    bool writeCopy(const QString& from, const QString& to) {
        QFile in(from);
        if (!in.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2")
                            .arg(QDir::toNativeSeparators(from), in.errorString()));
        // The data go to a temporary file that takes the target's name at commit(). Each return
        // before that drops it and leaves the old target in place.
        QSaveFile out(to);
        if (!out.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                            .arg(QDir::toNativeSeparators(to), out.errorString()));
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 16);
            if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
                return fail(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2")
                                .arg(QDir::toNativeSeparators(from), in.errorString()));
            if (out.write(chunk) != chunk.size()) {
                out.cancelWriting();
                return fail(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                                .arg(QDir::toNativeSeparators(to), out.errorString()));
            }
        }
        if (!out.commit())
            return fail(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                            .arg(QDir::toNativeSeparators(to), out.errorString()));
        return true;
    }

    const AppPaths& paths_;
    const EnsureOptions& options_;
};

} // namespace

// Without the program folder nothing is created at all. The user temp folder comes last, so a
// failure there does not keep the shipped files from being copied.
EnsureResult WorkingFolder::ensure(const AppPaths& paths, const EnsureOptions& options) {
    Run run(paths, options);
    if (!QFileInfo(paths.programFolder()).isDir()) {
        run.result.ok = false;
        run.result.error = QStringLiteral("Der Programmordner \"%1\" wurde nicht gefunden.")
                               .arg(QDir::toNativeSeparators(paths.programFolder()));
        return run.result;
    }
    if (!run.makeFolder(paths.workingFolder()))
        return run.result;
    for (const FolderRule& rule : kFolders) {
        if (!run.apply(rule))
            return run.result;
    }
    run.makeUserTemp(); // a failure is recorded in the result
    return run.result;
}

int WorkingFolder::seedVersion(const QString& folderPath) {
    const auto marker = paths::resolve(folderPath, kVersionFile, paths::EntryKind::File);
    if (!marker)
        return 0;
    QFile file(*marker);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        bool ok = false;
        const int version = line.toInt(&ok);
        // The first line that is neither blank nor a comment decides alone: "12" gives 12, while
        // "1.2", "-3" or text gives 0, and later lines are not tried.
        return ok && version > 0 ? version : 0;
    }
    return 0;
}

} // namespace platform
