#include "app/sysbackup.h"

#include "app/procedures.h"
#include "engine/Backup.h"
#include "platform/PathLookup.h"
#include "platform/RenameOver.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include <filesystem>
#include <system_error>

namespace app::sysbackup {

namespace {

using platform::paths::EntryKind;

std::optional<QString> existingFolder(const QString& containerPath) {
    return platform::paths::findEntry(QFileInfo(containerPath).absolutePath(), kFolder, EntryKind::Folder);
}

// Files SQLite keeps beside a database while it writes, unfinished copies, damaged files kept
// aside and the area's presence file (its locks belong to the running programs): none of them
// belongs into the copy.
bool isTransient(const QString& name) {
    for (const char* suffix : {"-journal", "-wal", "-shm", ".part", ".tmp", ".neu", ".lck"})
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    return name.contains(QLatin1String(".defekt-"), Qt::CaseInsensitive);
}

// A name beside `target` of this program alone: several programs refresh one copy at the same
// time when they open the area together, and each renames only its own checked file into place.
QString ownTemp(const QString& target, const char* suffix) {
    return target + QStringLiteral(".%1").arg(QCoreApplication::applicationPid()) + QLatin1String(suffix);
}

// Puts a copy of `source` at `target` through a file beside the target, so a failed copy leaves
// the old one.
bool replaceFile(const QString& source, const QString& target) {
    const QString temp = ownTemp(target, ".tmp");
    QFile::remove(temp);
    if (!QFile::copy(source, temp))
        return false;
    if (!platform::renameOver(temp, target)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

// A fresh name "<container>.defekt-<date>" (with a counter when that day has one already).
QString asideName(const QString& containerPath) {
    const QString base = containerPath + QStringLiteral(".defekt-") +
                         QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + QStringLiteral("-journal")); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}

engine::EngineError fileError(const QString& path, const QString& message) {
    return {engine::ErrWrite, message, QDir::toNativeSeparators(path)};
}

} // namespace

Verdict inspect(const QString& containerPath) {
    Verdict v;
    const auto answer = Procedures::call(kCheckDatabaseFile, {containerPath});
    if (!answer) {
        v.error = {engine::ErrGeneric, QStringLiteral("Die Prüfung der Datenbank ist nicht verfügbar."),
                   QDir::toNativeSeparators(containerPath)};
        return v;
    }
    const QVariantMap m = answer->toMap();
    v.state = Verdict::State(m.value(QStringLiteral("state"), int(Verdict::State::Damaged)).toInt());
    v.error = {m.value(QStringLiteral("number")).toInt(), m.value(QStringLiteral("message")).toString(),
               m.value(QStringLiteral("detail")).toString()};
    return v;
}

std::optional<QString> copyOf(const QString& containerPath) {
    const auto folder = existingFolder(containerPath);
    if (!folder)
        return std::nullopt;
    return platform::paths::findEntry(*folder, QFileInfo(containerPath).fileName(), EntryKind::File);
}

Verdict inspectAndRefresh(const QString& containerPath, bool* refreshed, int busyWaitMs) {
    if (refreshed)
        *refreshed = false;
    const QFileInfo container(containerPath);
    const QDir folder = container.absoluteDir();
    const QString target = existingFolder(containerPath).value_or(folder.filePath(kFolder));
    // A missing container has nothing to copy (and gets no SysBackup folder for it).
    if (container.isFile() && (QFileInfo(target).isDir() || folder.mkdir(kFolder))) {
        const QString copy = copyOf(containerPath).value_or(QDir(target).filePath(container.fileName()));
        const QString fresh = ownTemp(copy, ".neu");
        if (engine::copyDatabaseFile(containerPath, fresh, busyWaitMs)) {
            if (const Verdict v = inspect(fresh); v.sound() && platform::renameOver(fresh, copy)) {
                bool ok = true;
                for (const QFileInfo& file :
                     folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
                    if (isTransient(file.fileName()) || file.fileName() == container.fileName())
                        continue;
                    ok = replaceFile(file.absoluteFilePath(), QDir(target).filePath(file.fileName())) && ok;
                }
                if (refreshed)
                    *refreshed = ok;
                return v;
            }
        }
        QFile::remove(fresh);
    }
    return inspect(containerPath);
}

Repair repair(const QString& containerPath) {
    Repair r;
    const auto copy = copyOf(containerPath);
    if (!copy) {
        r.result = Repair::Result::NoSoundCopy;
        r.error = {engine::ErrFileNotFound, QStringLiteral("Die Systemsicherung enthält keine Kopie."),
                   QDir::toNativeSeparators(containerPath)};
        return r;
    }
    if (const Verdict v = inspect(*copy); !v.sound()) {
        r.result = Repair::Result::NoSoundCopy;
        r.error = v.error;
        return r;
    }
    // The damaged file and a journal it left go aside together: the journal belongs to that file
    // and must not be rolled into the copy. A missing container has nothing to keep.
    const bool present = QFileInfo::exists(containerPath);
    const QString aside = present ? asideName(containerPath) : QString();
    const QString journal = containerPath + QStringLiteral("-journal");
    if (present && !QFile::rename(containerPath, aside)) {
        r.error =
            fileError(containerPath, QStringLiteral("Die beschädigte Datei kann nicht verschoben werden."));
        return r;
    }
    const bool journalMoved =
        present && QFileInfo::exists(journal) && QFile::rename(journal, aside + QStringLiteral("-journal"));
    auto putBack = [&] {
        QFile::remove(containerPath);
        if (!present)
            return;
        QFile::rename(aside, containerPath);
        if (journalMoved)
            QFile::rename(aside + QStringLiteral("-journal"), journal);
    };
    if (QFileInfo::exists(journal)) {
        putBack();
        r.error = fileError(journal, QStringLiteral("Die Datei kann nicht verschoben werden."));
        return r;
    }
    if (engine::Status s = engine::copyDatabaseFile(*copy, containerPath); !s) {
        putBack();
        r.error = s.error();
        return r;
    }
    if (const Verdict v = inspect(containerPath); !v.sound()) {
        putBack();
        r.error = v.error;
        return r;
    }
    r.result = Repair::Result::Repaired;
    r.aside = aside;
    return r;
}

} // namespace app::sysbackup
