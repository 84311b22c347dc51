#include "datastore/mv_backup_files.h"

#include "engine/Backup.h"

#include <QDir>
#include <QFile>

namespace datastore::backupfiles {

namespace {

const QStringList& transientSuffixes() {
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"),
                                      QStringLiteral("-shm"), QStringLiteral(".part")};
    return suffixes;
}

bool isTransient(const QString& name) {
    for (const QString& suffix : transientSuffixes())
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

QString slotName(int n) {
    return QStringLiteral("Backup%1").arg(n);
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QFileInfoList filesIn(const QString& folder) {
    QFileInfoList out;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return out;
    const QFileInfoList all = QDir(folder).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : all)
        if (!isTransient(info.fileName()))
            out << info;
    return out;
}

QFileInfoList filesOfKind(const QString& folder, const QString& extension) {
    QFileInfoList out;
    for (const QFileInfo& info : filesIn(folder))
        if (info.fileName().endsWith(extension, Qt::CaseInsensitive))
            out << info;
    return out;
}

QStringList journalsOf(const QString& databasePath) {
    QStringList out;
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFileInfo::exists(databasePath + suffix))
            out << databasePath + suffix;
    return out;
}

bool isDatabaseFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray header("SQLite format 3\0", 16);
    return file.read(16) == header;
}

bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

engine::Status copyOne(const engine::Database* db, const QString& source, const QString& target,
                       bool* copiedDatabase) {
    if (copiedDatabase)
        *copiedDatabase = true;
    if (db && db->isOpen()) {
        for (const QString& schema : {engine::kMainSchema, engine::kSysSchema, engine::kAreaSchema})
            if (db->hasSchema(schema) && sameFile(db->schemaPath(schema), source))
                return engine::backupSchema(*db, schema, target);
    }
    if (isDatabaseFile(source))
        return engine::copyDatabaseFile(source, target);
    if (copiedDatabase)
        *copiedDatabase = false;
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return fileError(target);
    if (!QFile::copy(source, target))
        return fileError(target);
    return {};
}

engine::EngineError fileError(const QString& path, const QString& message) {
    return {engine::ErrWrite, message, native(path)};
}

} // namespace datastore::backupfiles
