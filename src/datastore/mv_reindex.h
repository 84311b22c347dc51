// Start-up reorganisation of the open area: re-creates missing tables, removes orphan rows,
// packs (or, with lzap, empties) and re-indexes every table listed in `mvtbls`.
#pragma once

#include "engine/Database.h"

#include <QString>
#include <functional>

namespace datastore {

// Runs on the area database of oApp. False when refused before anything changed, when a missing
// table could not be re-created, and after an error of the run (the error box has been shown).
// After a run that was not refused, the structure additions (missing tables, fields, tags) follow.
bool mv_reindex(bool lzap = false);

struct ReindexOptions {
    QString schema = engine::kAreaSchema;   // the area container
    QString sysSchema = engine::kSysSchema; // holds `mvtbls`
    // Status bar text; ui::Status::message when empty.
    std::function<void(const QString&)> status;
};

struct ReindexResult {
    bool ok = false;      // what mv_reindex answers
    bool refused = false; // nothing was changed (list missing, a table not re-created)
};

// The run on `db` without the application object's checks.
ReindexResult mv_reindex_run(engine::Database& db, bool lzap, const ReindexOptions& options = {});

// Checks that every table of `mvtbls` exists in the container and re-creates a missing one empty
// (with a message). `lcmvpath` is not used; `lcdbcpath` is the container's path, for the texts.
// False at the first table that cannot be re-created (errors are shown in the error box).
// `recreated` (may be null) tells whether a table was re-created.
bool AllFilesFound(engine::Database& db, const QString& lcmvpath, const QString& lcdbcpath,
                   const ReindexOptions& options = {}, bool* recreated = nullptr);

// Closes the table open under the alias. The reorganisation works through the connection and keeps
// no table open, so there is nothing to close.
void CloseTabelle(const QString& lctabelle);

// The message boxes' texts.
QString reindex_missing_file_text(const QString& path, bool created);

} // namespace datastore
