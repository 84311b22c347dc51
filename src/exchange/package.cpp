/*
 * Unpacks a data package beside its archive and loads its text tables into staging tables in the
 * temp schema. m_entpacke_zip has to run first, because the Package it returns carries the folder
 * and the entry list in which Package::file looks names up. LoadRemoteTable then handles one
 * `imptbl` row per call: the row's definition gives the table, Package::file the path, and
 * read_package_table hands parsed lines back to an INSERT. Drop, create and inserts share one
 * transaction, and the outcome is told by the status in LoadResult.
 */
#include "exchange/package.h"

#include "engine/Sql.h"
#include "engine/Transaction.h"
#include "exchange/package_reader.h"
#include "exchange/package_texts.h"
#include "platform/ZipArchive.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace exchange {

QString Package::relativePath(const QString& venr, const QString& fileName) {
    return QStringLiteral("downloads/_") + venr + u'/' + fileName;
}

QString Package::file(const QString& venr, const QString& fileName) const {
    const QString wanted = relativePath(venr, fileName);
    QString found;
    // The answer uses the archive's own spelling, so the unpacked file is also found on a
    // case-sensitive file system: an entry Downloads/_0815/EXP_INFO.TXT matches the wanted
    // downloads/_0815/exp_info.txt and is the name appended to the folder.
    for (const QString& e : entries)
        if (e.compare(wanted, Qt::CaseInsensitive) == 0)
            found = e; // the last one is the one unpacked last
    return found.isEmpty() ? QString() : folder + u'/' + found;
}

std::optional<Package> m_entpacke_zip(const QString& archivePath) {
    Package p;
    p.archive = QFileInfo(archivePath.trimmed()).absoluteFilePath();
    p.folder = QFileInfo(p.archive).absolutePath();
    platform::ZipExtractOptions o;
    o.archivePath = p.archive;
    o.masks = QStringLiteral("*.*");
    o.targetFolder = p.folder;
    o.existing = platform::ZipExisting::Overwrite;
    platform::ZipResult r = platform::ZipArchive::extract(o);
    std::vector<platform::ZipEntry> listed;
    // Listing runs only after a successful unpack, and both steps share `r`, so the message below
    // serves either failure.
    if (r.ok())
        r = platform::ZipArchive::list(p.archive, listed);
    if (!r.ok()) {
        QString text = r.message;
        if (!r.detail.isEmpty())
            text += u'\n' + r.detail;
        ui::messageBox(text, kHinweis, ui::Icon::Information);
        return std::nullopt;
    }
    // cleanPath brings names to the plain form relativePath builds, for example
    // ./downloads/_0815/a.txt to downloads/_0815/a.txt; otherwise the comparison in file() would
    // miss them.
    for (const platform::ZipEntry& e : listed)
        if (!e.isDir)
            p.entries << QDir::cleanPath(e.name);
    return p;
}

// The name built here has to stay the one createSql uses, or a table left from before would
// survive the drop.
void RemoveRemoteTable(engine::Database& db, const QString& dtable) {
    (void)db.exec(QStringLiteral("DROP TABLE IF EXISTS %1")
                      .arg(engine::qualified(QStringLiteral("temp"), QStringLiteral("r_") + dtable)));
}

LoadResult LoadRemoteTable(engine::Database& db, const ImptblRow& row, const Package& package,
                           const QString& venr) {
    // The status starts as Failed, so the returns below that set only `error` already carry the
    // right status.
    LoadResult result;
    result.def = parse_cur_def(row.cur_def, row.dtable);
    if (!result.def) {
        result.status = LoadStatus::NoCursor;
        result.text = texts::tabellenFehler(row.dtable);
        return result;
    }
    const CursorDef& def = *result.def;
    engine::Transaction tx(db);
    if (!tx.begun()) {
        result.error = tx.begun().error();
        return result;
    }
    RemoveRemoteTable(db, row.dtable);
    if (engine::Status s = db.exec(def.createSql()); !s) {
        result.error = s.error();
        return result;
    }
    const QString fileName = row.dtable + QStringLiteral(".txt");
    const QString path = package.file(venr, fileName);
    if (path.isEmpty()) {
        // A missing file still commits, so that the empty table is there when the caller gets
        // Missing.
        if (engine::Status s = tx.commit(); !s) {
            result.error = s.error();
            return result;
        }
        result.status = LoadStatus::Missing;
        result.text = texts::unvollstaendig(fileName);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = {
            engine::ErrFileNotFound,
            QStringLiteral("Die Datei %1 konnte nicht gelesen werden.").arg(QDir::toNativeSeparators(path)),
            path};
        return result;
    }
    const QByteArray bytes = file.readAll();
    QStringList marks;
    // One placeholder per column: three columns give ?,?,?. The INSERT names no columns, so values
    // must come in the order of def.columns.
    for (size_t i = 0; i < def.columns.size(); ++i)
        marks << QStringLiteral("?");
    auto insert = db.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                 .arg(engine::qualified(QStringLiteral("temp"), def.name), marks.join(u',')));
    if (!insert) {
        result.error = insert.error();
        return result;
    }
    // One prepared statement serves all rows and is reset before new values are bound; a failed
    // bind or run goes back as the status that stops the reader.
    const TableRead read =
        read_package_table(bytes, fileName, def, [&](const std::vector<engine::Value>& values) {
            insert->reset();
            if (engine::Status s = insert->bindAll(values); !s)
                return s;
            return insert->run();
        });
    if (!read.status.ok()) {
        result.error = read.status.error();
        return result;
    }
    // Rows ahead of the faulty line have already been inserted by now, so this return must not
    // commit.
    if (!read.refusal.isEmpty()) {
        result.status = LoadStatus::Refused;
        result.text = read.refusal;
        return result;
    }
    if (engine::Status s = tx.commit(); !s) {
        result.error = s.error();
        return result;
    }
    result.status = LoadStatus::Loaded;
    result.rows = read.rows;
    return result;
}

} // namespace exchange
