// The association's data package: a ZIP archive holding, below downloads/_<venr>/, the info file
// exp_info.txt and one text table <dtable>.txt per row of `imptbl`. Both exchange forms unpack it
// beside the archive and read the unpacked files; a file counts only when this archive holds it,
// so files left there by an earlier package are never read.
#pragma once

#include "engine/Database.h"
#include "exchange/cur_def.h"
#include "exchange/imptbl.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace exchange {

class Package {
public:
    QString archive;     // full path of the archive
    QString folder;      // the folder that holds it, where it was unpacked
    QStringList entries; // the files the archive holds, relative, "/" separated

    // "downloads/_<venr>/<fileName>"
    static QString relativePath(const QString& venr, const QString& fileName);
    // The unpacked file of the package folder of club `venr` when this archive holds it (names
    // compared without regard to case); empty otherwise.
    QString file(const QString& venr, const QString& fileName) const;
};

// m_entpacke_zip of both exchange forms: unpacks every entry of the archive into its own folder
// (existing files overwritten, no password) and answers what it holds. When the unpacking fails
// the ZIP layer's message is shown (caption "Hinweis") and the answer is nullopt; success shows
// nothing.
std::optional<Package> m_entpacke_zip(const QString& archivePath);

enum class LoadStatus {
    Loaded,   // the staging table is made and filled
    NoCursor, // the definition is refused: no staging table
    Missing,  // the archive lacks the file: the staging table is made and empty
    Refused,  // the file is faulty: `text` says why
    Failed,   // the engine failed: `error`
};

struct LoadResult {
    LoadStatus status = LoadStatus::Failed;
    QString text;
    engine::EngineError error;
    int rows = 0;
    std::optional<CursorDef> def;
};

// The staging table temp.r_<dtable> made from the row's definition (one left from before is
// dropped first) and filled with the data lines of <dtable>.txt of the package folder of club
// `venr`, when this archive holds it. The header line never becomes a row.
LoadResult LoadRemoteTable(engine::Database& db, const ImptblRow& row, const Package& package,
                           const QString& venr);
// Drops temp.r_<dtable> when it exists.
void RemoveRemoteTable(engine::Database& db, const QString& dtable);

} // namespace exchange
