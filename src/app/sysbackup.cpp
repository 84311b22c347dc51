#include "app/sysbackup.h"

#include "engine/Sql.h"
#include "platform/PathLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace app::sysbackup {

namespace {

using platform::paths::EntryKind;

std::optional<QString> existingFolder(const QString& containerPath) {
    return platform::paths::findEntry(QFileInfo(containerPath).absolutePath(), kFolder, EntryKind::Folder);
}

// Files SQLite keeps beside a database while it writes; they belong to the open file, not the copy.
bool isJournal(const QString& name) {
    return name.endsWith(QLatin1String("-journal"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String("-wal"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String("-shm"), Qt::CaseInsensitive);
}

// Puts `source` at `target` through a file beside the target, so a failed copy leaves the old one.
bool replaceFile(const QString& source, const QString& target) {
    const QString temp = target + QStringLiteral(".tmp");
    QFile::remove(temp);
    if (!QFile::copy(source, temp))
        return false;
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

// Writes the attached database `schema` into the file `target` through the backup API.
bool backupTo(engine::Database& db, const QString& schema, const QString& target) {
    const QString temp = target + QStringLiteral(".tmp");
    QFile::remove(temp);
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(QDir::toNativeSeparators(temp).toUtf8().constData(), &dest,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(dest, "main", db.handle(), schema.toUtf8().constData());
        if (backup) {
            rc = sqlite3_backup_step(backup, -1);
            const int finish = sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE)
                rc = finish;
        } else {
            rc = sqlite3_errcode(dest);
        }
    }
    sqlite3_close(dest);
    if (rc != SQLITE_OK) {
        QFile::remove(temp);
        return false;
    }
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace

engine::Status check(engine::Database& db, const QString& containerPath, const QString& schema) {
    // Attaching a missing file would create an empty database in its place.
    if (!QFileInfo(containerPath).isFile())
        return engine::EngineError{
            engine::ErrFileNotFound,
            QStringLiteral("Die Datei %1 existiert nicht.").arg(QDir::toNativeSeparators(containerPath)),
            containerPath};
    if (engine::Status s = db.attachFile(containerPath, schema); !s)
        return s;
    auto rows = db.query(QStringLiteral("PRAGMA %1.quick_check").arg(engine::quoteIdent(schema)));
    engine::Status result;
    if (!rows) {
        result = rows.error();
    } else if (rows->size() != 1 || rows->front().empty() ||
               rows->front()[0].toText() != QLatin1String("ok")) {
        QStringList problems;
        for (const auto& row : *rows)
            if (!row.empty())
                problems << row[0].toText();
        result = engine::EngineError{
            engine::ErrNotATable,
            QStringLiteral("Die Datenbank %1 ist beschädigt.").arg(QDir::toNativeSeparators(containerPath)),
            problems.join('\n')};
    }
    if (!result)
        (void)db.detachFile(schema);
    return result;
}

bool refresh(engine::Database& db, const QString& schema, const QString& containerPath) {
    const QFileInfo container(containerPath);
    const QDir folder = container.absoluteDir();
    QString target = existingFolder(containerPath).value_or(folder.filePath(kFolder));
    if (!QFileInfo(target).isDir() && !folder.mkdir(kFolder))
        return false;
    bool ok = true;
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (isJournal(file.fileName()) || file.fileName().endsWith(QLatin1String(".tmp")))
            continue;
        const QString copy = QDir(target).filePath(file.fileName());
        if (file.fileName() == container.fileName())
            ok = backupTo(db, schema, copy) && ok;
        else
            ok = replaceFile(file.absoluteFilePath(), copy) && ok;
    }
    return ok;
}

bool restore(const QString& containerPath) {
    const auto folder = existingFolder(containerPath);
    if (!folder)
        return false;
    const QFileInfo container(containerPath);
    const auto copy = platform::paths::findEntry(*folder, container.fileName(), EntryKind::File);
    if (!copy)
        return false;
    // A journal left by the damaged file must not be rolled into the copy.
    QFile::remove(containerPath + QStringLiteral("-journal"));
    return replaceFile(*copy, containerPath);
}

} // namespace app::sysbackup
