// The users table `ben` in the global tables file: one row per user, each belonging to one area.
// Passwords are kept in their stored form (password_hash.h). The default user "zorv" is added for
// an area that has no user yet; its initial password is an installation setting.
#pragma once

#include "engine/Database.h"
#include "engine/TableDef.h"

#include <QString>

namespace frame {

// Layout of `ben`: o_bid I, b_name C(30), b_kwort C(128); tag o_bid.
const engine::TableDef& ben_table();

// Name of the default user of an area.
inline const QString kDefaultUserName = QStringLiteral("zorv");

// Where the installation keeps the initial password of the default user: key `Startkennwort` of
// section [Benutzer] in vareno.ini in the working folder. A value in the stored form is taken over
// as it stands, so an installation need not keep the password itself in the file.
inline const QString kSettingsFile = QStringLiteral("vareno.ini");
inline const QString kSettingsSection = QStringLiteral("Benutzer");
inline const QString kInitialPasswordKey = QStringLiteral("Startkennwort");
// The initial password when the setting is missing.
inline const QString kInitialPasswordDefault = QStringLiteral("zorv");

// The initial password of the default user as the setting in `workingFolder` gives it.
QString initialPassword(const QString& workingFolder);

namespace ben_rows {

// Creates the table when it is missing.
engine::Status ensure(engine::Database& db);
// Whether the area has a user.
engine::Result<bool> hasUser(const engine::Database& db, int bid);
// Adds the default user for the area when it has none, with the initial password in its stored
// form; answers whether it was added.
engine::Result<bool> ensureDefaultUser(engine::Database& db, int bid, const QString& initialPassword);

// A login attempt for the area: the typed name and password are trimmed and compared exactly and
// case-sensitively; empty ones never match. A matching plain password is replaced by its hash.
struct LoginResult {
    bool ok = false;
    bool rehashed = false; // a plain password was replaced by its hash
    engine::Status rehash; // why the replacement failed (the login still counts)
};
engine::Result<LoginResult> login(engine::Database& db, int bid, const QString& name,
                                  const QString& password);

// Removes every user of the area.
engine::Status deleteArea(engine::Database& db, int bid);

} // namespace ben_rows

} // namespace frame
