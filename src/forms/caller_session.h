// The tables of the form that opened a dialog: the sort and filter dialogs work on the caller's
// data session, its checked aliases and its selected alias.
#pragma once

#include <QString>
#include <QStringList>

class QObject;

namespace engine {
class DataSession;
}

namespace forms {

struct CallerTables {
    engine::DataSession* session = nullptr; // nullptr: the object is no form with tables
    QStringList aliases;                    // its _acheckAlias
};

// The data session and alias list of an edit form or a list form.
CallerTables callerTables(QObject* form);

// The data session that holds `alias`: the given form's, else that of the form with the focus,
// of the active window, then of the open forms, newest first. nullptr when none holds it.
engine::DataSession* sessionHolding(const QString& alias, QObject* form);

} // namespace forms
