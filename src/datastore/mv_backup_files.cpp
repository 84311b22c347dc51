/*
 * Finds, tells apart and copies the files of a backup, and brings the log in MV.INI back in step
 * with the slot folders. filesIn and filesOfKind give a backup run its sources, and copyOne picks
 * the way each is copied: through the open connection, as a database file of its own, or as a
 * plain file. reconcile_backup_log works from what is on disk: it first clears up after an
 * interrupted swap, then carries slot records into the log. It has to run before the next slot
 * number is chosen.
 */
#include "datastore/mv_backup_files.h"

#include "engine/Backup.h"
#include "platform/IniFile.h"
#include "platform/PathLookup.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace datastore::backupfiles {

namespace {

// The first three are SQLite's side files, which belong to one database file and must not be
// copied as files of their own.
const QStringList& transientSuffixes() {
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"),
                                      QStringLiteral("-shm"), QStringLiteral(".part"),
                                      QStringLiteral(".lck")};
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
    // An empty name is turned away because QDir would take it for the current directory.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return out;
    // Hidden and system files must be asked for by name, as QDir::Files alone leaves them out.
    const QFileInfoList all = QDir(folder).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : all)
        if (!isTransient(info.fileName()))
            out << info;
    return out;
}

// `extension` carries its dot and is compared with the end of the name: ".dbc" takes MV.DBC but
// not mv.dbc-wal.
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
    // The length is given because the 16th byte is a zero, at which a plain string would end. A
    // shorter file yields fewer bytes and so does not match.
    static const QByteArray header("SQLite format 3\0", 16);
    return file.read(16) == header;
}

bool sameFile(const QString& a, const QString& b) {
    // Canonical paths resolve links and relative parts. They are empty for a missing file, so
    // without the test two missing files would count as the same.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

engine::Status copyOne(const engine::Database* db, const QString& source, const QString& target,
                       bool* copiedDatabase) {
    // Set before either database route returns, so it holds even when that copy fails; only the
    // plain copy turns it back.
    if (copiedDatabase)
        *copiedDatabase = true;
    if (db && db->isOpen()) {
        // A file that the connection has open is copied through that connection. sameFile
        // recognises it even when the two paths are written differently.
        for (const QString& schema : {engine::kMainSchema, engine::kSysSchema, engine::kAreaSchema})
            if (db->hasSchema(schema) && sameFile(db->schemaPath(schema), source))
                return engine::backupSchema(*db, schema, target);
    }
    if (isDatabaseFile(source))
        return engine::copyDatabaseFile(source, target);
    if (copiedDatabase)
        *copiedDatabase = false;
    // QFile::copy refuses an existing target, so an old one has to go first.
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

namespace datastore::backupfiles {

// When no entry is found the plain path comes back, so that a first write has a place to go.
QString mvIniOf(const QString& dataFolder) {
    return platform::paths::findEntry(dataFolder, QStringLiteral("MV.INI"), platform::paths::EntryKind::File)
        .value_or(QDir(dataFolder).filePath(QStringLiteral("MV.INI")));
}

// Returns the slot that the log now names as the last, or 0 when nothing differed or the log could
// not be written. mv_backup takes over only a number above 0.
int reconcile_backup_log(const QString& dataFolder) {
    if (dataFolder.isEmpty() || !QFileInfo(dataFolder).isDir())
        return 0;
    // "Backup3.alt" gives 3 and ".alt"; for a finished slot "Backup3" the second group is empty,
    // which is how the two loops divide the folders.
    const QRegularExpression slot(QStringLiteral("^backup(\\d+)(\\.alt|\\.neu)?$"),
                                  QRegularExpression::CaseInsensitiveOption);
    const QDir data(dataFolder);
    // Leftovers of a swap: an earlier slot moved aside whose successor never arrived goes back;
    // otherwise what is left aside or half-staged goes.
    for (const QString& name : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const auto m = slot.match(name);
        if (!m.hasMatch() || m.captured(2).isEmpty())
            continue;
        const QString final = data.filePath(slotName(m.captured(1).toInt()));
        // A run stopped between its two renames leaves Backup3.alt and Backup3.neu but no Backup3:
        // the first is renamed back, the second removed. If Backup3 exists, Backup3.alt is removed
        // as well.
        if (m.captured(2).compare(QLatin1String(".alt"), Qt::CaseInsensitive) == 0 &&
            !QFileInfo(final).isDir())
            QDir().rename(data.filePath(name), final);
        else
            QDir(data.filePath(name)).removeRecursively();
    }

    platform::IniFile log(mvIniOf(dataFolder));
    QList<platform::IniFile::Entry> entries;
    int newest = 0;
    QString newestStamp, newestDate;
    const QStringList keys{QStringLiteral("BackUpPfad"), QStringLiteral("BackUpDatum"),
                           QStringLiteral("BackUpZeit"), QStringLiteral("BackUpGrund")};
    // The folder is listed anew because the first loop may have put slots back.
    for (const QString& name : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const auto m = slot.match(name);
        if (!m.hasMatch() || !m.captured(2).isEmpty())
            continue;
        const auto recordPath =
            platform::paths::findEntry(data.filePath(name), kSlotRecord, platform::paths::EntryKind::File);
        if (!recordPath)
            continue;
        const platform::IniFile record(*recordPath);
        const int number = m.captured(1).toInt();
        const QString section = QStringLiteral("BackUp%1").arg(number);
        // A missing value counts as an empty one, so a key absent on one side and empty on the
        // other is no difference.
        bool differs = false;
        for (const QString& key : keys)
            differs = differs || record.value(section, key).value_or(QString()) !=
                                     log.value(section, key).value_or(QString());
        if (!differs)
            continue;
        for (const QString& key : keys)
            entries.push_back({section, key, record.value(section, key).value_or(QString())});
        const QString stamp =
            record.value(kSlotRecordSection, QStringLiteral("Geschrieben")).value_or(QString());
        // ISO stamps of one format sort as text by date and time. The test for 0 lets the first
        // differing slot in even when its stamp is empty.
        if (newest == 0 || stamp > newestStamp) {
            newest = number;
            newestStamp = stamp;
            newestDate =
                record.value(QStringLiteral("BackUp"), QStringLiteral("BackUpDatum")).value_or(QString());
        }
    }
    if (newest == 0)
        return 0;
    // The second push_front lands ahead of the first, so LastBackUp leads, then the date, then the
    // slot sections, the same order a normal backup writes.
    entries.push_front({QStringLiteral("BackUp"), QStringLiteral("BackUpDatum"), newestDate});
    entries.push_front({QStringLiteral("BackUp"), QStringLiteral("LastBackUp"), QString::number(newest)});
    return log.write(entries) ? newest : 0;
}

} // namespace datastore::backupfiles
