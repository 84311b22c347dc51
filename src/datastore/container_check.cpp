#include "datastore/container_check.h"

#include "datastore/area_schema.h"
#include "engine/Sql.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace datastore {

using namespace engine;

namespace {

// The schema name a file is attached under while it is checked.
const QString kCheckSchema = QStringLiteral("pruefung");

FileCheck damaged(int number, const QString& message, const QString& path, const QString& detail = {}) {
    FileCheck c;
    c.state = FileCheck::State::Damaged;
    c.error = EngineError{number, message,
                          detail.isEmpty() ? QDir::toNativeSeparators(path)
                                           : QDir::toNativeSeparators(path) + QStringLiteral(" | ") + detail};
    return c;
}

// A file another program holds locked is in use, not damaged: it is not judged at all.
FileCheck busy(const QString& path, const QString& detail) {
    FileCheck c;
    c.state = FileCheck::State::Busy;
    c.error =
        EngineError{ErrFileInUse, QStringLiteral("Die Datei wird von einem anderen Benutzer verwendet."),
                    QDir::toNativeSeparators(path) + QStringLiteral(" | ") + detail};
    return c;
}

// The tables of `mvtbls` by their catalogue names; names the catalogue does not know are left to
// the reorganisation, which reports them.
QStringList listedTables(const Database& db) {
    QStringList out;
    if (!db.hasTable(kSysSchema, QStringLiteral("mvtbls")))
        return out;
    auto rows = db.query(QStringLiteral("SELECT tblname FROM %1 ORDER BY rowid")
                             .arg(qualified(kSysSchema, QStringLiteral("mvtbls"))));
    if (!rows)
        return out;
    for (const Row& r : *rows)
        if (const TableDef* def = area_table(r[0].toText().trimmed()))
            out << def->name;
    return out;
}

QStringList requiredTables(const Database& db, DbFileKind kind) {
    switch (kind) {
    case DbFileKind::Area:
        return listedTables(db);
    case DbFileKind::Global:
        return {QStringLiteral("user")};
    case DbFileKind::System:
        return {QStringLiteral("mvtbls")};
    case DbFileKind::Other:
        break;
    }
    return {};
}

// The check on the attached file.
FileCheck checkAttached(Database& db, const QString& path, DbFileKind kind) {
    auto rows = db.query(QStringLiteral("PRAGMA %1.quick_check").arg(quoteIdent(kCheckSchema)));
    if (!rows && rows.error().number == ErrFileInUse)
        return busy(path, rows.error().detail);
    if (!rows)
        return damaged(ErrNotATable, QStringLiteral("Die Datei ist keine Datenbank oder beschädigt."), path,
                       rows.error().detail);
    if (rows->size() != 1 || rows->front().empty() || rows->front()[0].toText() != QLatin1String("ok")) {
        QStringList problems;
        for (const Row& r : *rows)
            if (!r.empty())
                problems << r[0].toText();
        return damaged(ErrNotATable, QStringLiteral("Die Datenbank ist beschädigt."), path,
                       problems.mid(0, 3).join(QStringLiteral("; ")));
    }
    // A lock taken after the check must not make the catalogue look empty.
    auto names = db.query(QStringLiteral("SELECT lower(name) FROM %1.sqlite_master WHERE type = 'table'")
                              .arg(quoteIdent(kCheckSchema)));
    if (!names && names.error().number == ErrFileInUse)
        return busy(path, names.error().detail);
    if (!names)
        return damaged(ErrNotATable, QStringLiteral("Die Datei ist keine Datenbank oder beschädigt."), path,
                       names.error().detail);
    QSet<QString> tables;
    for (const Row& r : *names)
        tables.insert(r[0].toText());
    for (const QString& catalogue : {QStringLiteral("_fields"), QStringLiteral("_tags")})
        if (!tables.contains(catalogue))
            return damaged(ErrNotATable,
                           QStringLiteral("Die Datei ist keine Datenbank des Programms (ohne Katalog)."),
                           path);
    FileCheck c;
    for (const QString& table : requiredTables(db, kind))
        if (!tables.contains(table.toLower()))
            c.missing << table;
    if (c.missing.isEmpty()) {
        c.state = FileCheck::State::Sound;
        return c;
    }
    c.state = FileCheck::State::Incomplete;
    c.error = EngineError{
        ErrNotFound,
        QStringLiteral("In der Datenbank fehlen Tabellen: %1.").arg(c.missing.join(QStringLiteral(", "))),
        QDir::toNativeSeparators(path)};
    return c;
}

} // namespace

FileCheck check_database_file(Database& db, const QString& path, DbFileKind kind) {
    // Attaching a missing file would create an empty database in its place.
    if (!QFileInfo(path).isFile())
        return damaged(ErrFileNotFound, QStringLiteral("Die Datei existiert nicht."), path);
    if (Status s = db.attachFile(path, kCheckSchema); !s && s.number() == ErrFileInUse)
        return busy(path, s.error().detail);
    else if (!s)
        return damaged(s.number() == ErrGeneric ? int(ErrNotATable) : s.number(),
                       QStringLiteral("Die Datei ist keine Datenbank oder beschädigt."), path,
                       s.error().detail.section(QStringLiteral(" | "), 1));
    FileCheck c = checkAttached(db, path, kind);
    (void)db.detachFile(kCheckSchema);
    return c;
}

Status verify_database_file(Database& db, const QString& path, DbFileKind kind) {
    FileCheck c = check_database_file(db, path, kind);
    if (c.sound())
        return {};
    return c.error;
}

QVariantMap check_result_map(const FileCheck& check) {
    return {{QStringLiteral("state"), int(check.state)},
            {QStringLiteral("number"), check.error.number},
            {QStringLiteral("message"), check.error.message},
            {QStringLiteral("detail"), check.error.detail}};
}

DbFileKind kind_of_file(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (name.compare(QLatin1String("tblglb.db"), Qt::CaseInsensitive) == 0)
        return DbFileKind::Global;
    if (name.compare(QLatin1String("tblsys.db"), Qt::CaseInsensitive) == 0)
        return DbFileKind::System;
    if (name.endsWith(QLatin1String(".dbc"), Qt::CaseInsensitive))
        return DbFileKind::Area;
    return DbFileKind::Other;
}

} // namespace datastore
