// The index rebuild: the second set of tags of the area tables and the procedure that replaces a
// table's tags by them. Every listed table loses all its tags and receives those of rebuild_tags(),
// primary key first. The whole drop-and-create runs in one transaction after a check of every new
// unique key for duplicates, so a rebuild that fails leaves every index as it was.
#pragma once

#include "engine/Database.h"
#include "engine/TableDef.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace datastore {

// The tags a table carries after a rebuild, in creation order (the primary key first). Empty for
// a table without tags and for a name the rebuild does not know.
std::vector<engine::TagDef> rebuild_tags(const QString& table);

// A key value that several rows of a table share under a unique tag of the rebuild.
struct DuplicateKey {
    QString table;
    QString tag;
    QString key; // the key as the tag's expression yields it, trailing blanks removed
    int count = 0;
};

// Every key that would break a unique tag of the rebuild in `tables`.
engine::Result<std::vector<DuplicateKey>>
find_rebuild_duplicates(const engine::Database& db, const QString& schema, const QStringList& tables);
// The German refusal that lists them (at most 20 keys, then a count of the rest).
QString duplicate_message(const std::vector<DuplicateKey>& duplicates);

struct RebuildOptions {
    // Called before each removal (phase 0) and each creation (phase 1) with the table's 1-based
    // position in `tables`, and once more after the commit (phase 2, position 0).
    std::function<void(int phase, int position, const QString& table)> progress;
    // Leave `mitglbh` out of the tag set (it then loses its tags like a table without a row).
    bool withoutMitglbh = false;
};

// Replaces the tags of `tables` (names as the catalogue has them, tables present in the container)
// by the rebuild's tags in one transaction; an engine error repeats the transaction once. The
// caller checks the duplicates first.
engine::Status rebuild_indexes(engine::Database& db, const QString& schema, const QStringList& tables,
                               const RebuildOptions& options = {});

// The tables of `mvtbls` (in the system schema) that the catalogue knows and the container holds,
// in list order; `unknown` receives the names the catalogue does not know.
engine::Result<QStringList> rebuild_table_list(const engine::Database& db, const QString& schema,
                                               QStringList* unknown = nullptr,
                                               const QString& sysSchema = engine::kSysSchema);

// The unattended rebuild of the reorganisation program: no backup, no progress, no message; the
// tag set without the row of `mitglbh`. False when a key is repeated or the rebuild failed.
bool build_new_index(engine::Database& db, const QString& schema = engine::kAreaSchema);

} // namespace datastore
