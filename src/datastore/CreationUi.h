// What the database creation shows the user: status texts, messages, one OK/Cancel question and the
// standard error box. The program's instance hands them to the dialog service; tests install their
// own instance and answer from a script.
#pragma once

#include "engine/EngineError.h"

#include <QString>

namespace datastore {

class CreationUi {
public:
    virtual ~CreationUi() = default;

    // The current instance: the one installed with setInstance, else the program's own.
    static CreationUi& instance();
    // Installs `ui` (nullptr: back to the program's own); returns the instance installed before.
    static CreationUi* setInstance(CreationUi* ui);

    // The small wait window, without waiting: the text stays until the next status or message.
    virtual void status(const QString& text) = 0;
    // A message box with the information icon and the button OK.
    virtual void information(const QString& text, const QString& caption) = 0;
    // A question with the question icon and the buttons OK and Cancel; true when OK was chosen.
    virtual bool askOkCancel(const QString& text, const QString& caption) = 0;
    // The standard error box (caption "Fehler") for an error in `procedure` at source `line`.
    virtual void errorBox(const engine::EngineError& error, const QString& procedure, int line) = 0;
};

} // namespace datastore
