// The program's named constants, shared by every subsystem.
#pragma once

#include <QString>

namespace app {

// Answers of openbereich: the area is open, or why it is not.
inline constexpr int DB_OK = 9;
inline constexpr int CANCEL_PROG = 10;  // area table, first area, folders or container missing
inline constexpr int CANCEL_LOGIN = 11; // login refused or cancelled
inline constexpr int CANCEL_NO = 12;    // container cannot be opened after the login

// Codes of AppQuit besides the failure answers of openbereich.
inline constexpr int QUIT_ASK = 2;       // ask before ending
inline constexpr int QUIT_ANNOUNCE = 3;  // announce the end
inline constexpr int QUIT_UPDATE = 9999; // the start screen ends the run before an update installer

// Answers of the save-or-discard check of the edit forms.
inline constexpr int CHECKDATA_SAVED = 6;
inline constexpr int CHECKDATA_NOT_SAVED = 7;
inline constexpr int CHECKDATA_ABORT = 3;
inline constexpr int CHECKDATA_ERROR = 9;
inline constexpr int CHECKDATA_NOT_MODIFIED = 0;

// First part of the main window caption and title of the boxes of AppQuit.
inline const QString APPTITLE = QStringLiteral("ZORV Mitgliederverwaltung");

// Name of an area's default data folder below the working folder: DATADIR + area number.
inline const QString DATADIR = QStringLiteral("Daten");

} // namespace app
