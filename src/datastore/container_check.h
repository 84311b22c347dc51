// Whether a database file of the program is sound: it opens, passes PRAGMA quick_check and holds
// the program's schema catalogue and the tables a file of its kind must hold. An emptied file opens
// as an empty database and passes quick_check, so only the catalogue and the tables tell it from a
// good one. The start, the system copy, the backup and the restore all take this one check.
#pragma once

#include "engine/Database.h"
#include "engine/EngineError.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace datastore {

// What a file is meant to be.
enum class DbFileKind {
    Area,   // an area container: catalogue and the tables listed in `mvtbls`
    Global, // tblglb.db: catalogue and the area table `user`
    System, // tblsys.db: catalogue and `mvtbls`
    Other,  // any other database file of the program: the catalogue
};

struct FileCheck {
    enum class State {
        Sound,      // opens, passes the check, holds everything of its kind
        Incomplete, // sound and with its catalogue, but tables of its kind are missing
        Damaged,    // missing, does not open, fails quick_check, or is no database of the program
        Busy,       // another program holds the file locked (SQLite's BUSY or LOCKED): not judged
    };
    State state = State::Damaged;
    engine::EngineError error; // what is wrong (not Sound)
    QStringList missing;       // the missing tables (Incomplete)

    bool sound() const { return state == State::Sound; }
    bool busy() const { return state == State::Busy; }
};

// Checks the file on `db` under a schema of its own, attached for the check only (a journal left
// by an interrupted write is rolled back there, as on any opening). `db` must not be inside a
// transaction. The tables of `mvtbls` are those listed in `db`'s system tables; without the list
// an area container needs its catalogue only.
FileCheck check_database_file(engine::Database& db, const QString& path, DbFileKind kind);

// The same as a Status: success only for a sound file; Incomplete counts as a failure.
engine::Status verify_database_file(engine::Database& db, const QString& path, DbFileKind kind);

// The check as the procedure registry carries it to the application object (app/procedures.h):
// "state" 0 sound, 1 incomplete, 2 damaged, 3 busy; "number", "message" and "detail" of what is wrong.
QVariantMap check_result_map(const FileCheck& check);

// The kind of a file of a backup set or a system copy by its name.
DbFileKind kind_of_file(const QString& path);

} // namespace datastore
