// The area table `user` in the global tables file: one row per data area with its folder and
// options. It lives in the main schema of the connection, so it is readable before any area opens.
#pragma once

#include "engine/Database.h"
#include "engine/Date.h"
#include "engine/TableDef.h"

#include <QString>

#include <optional>

namespace app {

// Layout of `user`, with its tag o_bid.
const engine::TableDef& user_table();

// One area row.
struct Bereich {
    qint64 rowid = 0; // identity of the row in the table (0: not stored)
    int o_bid = 0;
    QString o_bereich;
    QString o_nutzer;
    QString o_venr;
    QString o_vename;
    QString o_datendir;
    int o_login = 0;
    int o_fibu = 2;
    int o_etkabs = 1;
    int o_bkopf = 0;
    int o_kqdat = 0;
    int o_arch = 0;
    QString o_plz;
    int o_kqnr = 1;
    int o_used = 0;
    int o_intro = 1;
    QString o_archverz;
    int o_wkjahr = 0;
    int o_anzbak = 5;
    engine::Date o_abgldat = engine::Date::empty();
    QString o_impvers;
};

namespace user_rows {

bool tableExists(const engine::Database& db);
engine::Status create(engine::Database& db);
engine::Result<int> count(const engine::Database& db);
// The row opened at start: the first with o_used = 1, else the first row; nullopt when empty.
engine::Result<std::optional<Bereich>> usedOrFirst(const engine::Database& db);
// Appends the row; answers it with its rowid.
engine::Result<Bereich> append(engine::Database& db, Bereich row);
engine::Status setDatendir(engine::Database& db, qint64 rowid, const QString& datendir);

} // namespace user_rows

} // namespace app
