// The archive of a member who is about to be deleted: one folder per member in the area's archive
// folder, one XML file per member table in which the member has rows (UTF-8, root `mitglied`, an
// inline schema of the table's fields, then one element per row with one child per field). The
// archive holds all fields, personal and bank data included. Every file is written before the
// deletion is asked; when one fails, the member's folder is removed again.
#pragma once

#include "engine/Database.h"
#include "engine/Date.h"

#include <QString>

#include <cstdint>
#include <functional>

class QFile;

namespace members {

class daten_archivieren {
public:
    explicit daten_archivieren(engine::Database& db);

    int larchivflag = 0; // 1: archive a member before deleting it
    QString carchivverz; // archive folder; empty: "Archiv" in the area's data folder
    QString datenordner; // the area's data folder

    // Takes larchivflag, the archive folder and the data folder from the application object.
    void fromApp();

    // Archives the member; true when every file was written. Failures are told to the user.
    bool _main_archiviren(int64_t mid, const QString& mkqnr);

    // Creates the member's folder in the archive folder (never one that exists: the first free
    // of name, name_2, name_3, …); its path, or "" after telling the user why not.
    QString _createarchivverzeichnis(const QString& fname, const QString& vname, const engine::Date& geboren);

    // Writes the rows of `table` whose `keyField` equals `key` into `file`; the number of rows
    // written, -1 when the file could not be written.
    int _archivieren(const QString& table, const QString& keyField, const engine::Value& key,
                     const QString& file);

    // The folder name of a member: surname_firstname_day_month_year (numbers without leading
    // zeros, 0 for an empty birth date), before and after dropping every character other than
    // A to Z, a to z, digits and "_".
    static QString rawFolderName(const QString& fname, const QString& vname, const engine::Date& geboren);
    static QString folderName(const QString& fname, const QString& vname, const engine::Date& geboren);

    // A value as the archive writes it. A value with characters that XML cannot hold (controls
    // other than tab, line feed and carriage return; U+FFFE, U+FFFF) is written escaped, and its
    // element carries escaped="true": each such character as a backslash, the letter u and four
    // upper-case hex digits (a vertical tab as backslash u000B), each backslash doubled. Other
    // values are written as they are.
    static QString xmlText(const QString& value, bool* escaped = nullptr);

    // Opens a file for writing; tests put one in that fails.
    using Opener = std::function<bool(QFile&)>;
    static void setOpener(Opener opener);

private:
    engine::Database& db_;
};

} // namespace members
