/*
 * Chooses which Dialogs object answers the program's dialogs and holds the shared rules for
 * buttons and their names. messageBox and inputBox go through Dialogs::instance, which takes the
 * installed object first, then the headless or the Qt one. The button helpers rest on buttonsOf,
 * whose order also decides the fallback default. The installed pointer is one for the whole
 * process.
 */
#include "ui/Dialogs.h"

#include "ui/HeadlessDialogs.h"
#include "ui/QtDialogs.h"

#include <algorithm>

namespace ui {

namespace {
// Not owned: whoever installs an object keeps it alive until another, or nullptr, is installed.
Dialogs* g_installed = nullptr;
} // namespace

std::vector<Answer> buttonsOf(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return {Answer::Ok};
    case Buttons::OkCancel:
        return {Answer::Ok, Answer::Cancel};
    case Buttons::YesNo:
        return {Answer::Yes, Answer::No};
    case Buttons::YesNoCancel:
        return {Answer::Yes, Answer::No, Answer::Cancel};
    }
    // Reached only by a value outside the enum.
    return {Answer::Ok};
}

bool offers(Buttons buttons, Answer answer) {
    const auto all = buttonsOf(buttons);
    return std::find(all.begin(), all.end(), answer) != all.end();
}

Answer effectiveDefault(Buttons buttons, Answer defaultButton) {
    // Answer::None is in no set, so leaving the default out picks the first button: YesNo with
    // None gives Yes, OkCancel with Cancel keeps Cancel.
    return offers(buttons, defaultButton) ? defaultButton : buttonsOf(buttons).front();
}

QString buttonText(Answer answer) {
    switch (answer) {
    case Answer::Ok:
        return QStringLiteral("OK");
    case Answer::Cancel:
        return QStringLiteral("Abbrechen");
    case Answer::Yes:
        return QStringLiteral("Ja");
    case Answer::No:
        return QStringLiteral("Nein");
    case Answer::None:
        break;
    }
    return {};
}

QString toString(DialogKind kind) {
    switch (kind) {
    case DialogKind::Message:
        return QStringLiteral("Message");
    case DialogKind::Input:
        return QStringLiteral("Input");
    case DialogKind::SaveFile:
        return QStringLiteral("SaveFile");
    case DialogKind::OpenFile:
        return QStringLiteral("OpenFile");
    case DialogKind::Folder:
        return QStringLiteral("Folder");
    case DialogKind::Printer:
        return QStringLiteral("Printer");
    case DialogKind::Font:
        return QStringLiteral("Font");
    }
    return {};
}

QString toString(Icon icon) {
    switch (icon) {
    case Icon::None:
        return QStringLiteral("None");
    case Icon::Information:
        return QStringLiteral("Information");
    case Icon::Question:
        return QStringLiteral("Question");
    case Icon::Warning:
        return QStringLiteral("Warning");
    case Icon::Critical:
        return QStringLiteral("Critical");
    }
    return {};
}

QString toString(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return QStringLiteral("Ok");
    case Buttons::OkCancel:
        return QStringLiteral("OkCancel");
    case Buttons::YesNo:
        return QStringLiteral("YesNo");
    case Buttons::YesNoCancel:
        return QStringLiteral("YesNoCancel");
    }
    return {};
}

// English identifiers, unlike the German labels of buttonText: Answer::Yes is "Yes" here and "Ja"
// on the button.
QString toString(Answer answer) {
    switch (answer) {
    case Answer::None:
        return QStringLiteral("None");
    case Answer::Ok:
        return QStringLiteral("Ok");
    case Answer::Cancel:
        return QStringLiteral("Cancel");
    case Answer::Yes:
        return QStringLiteral("Yes");
    case Answer::No:
        return QStringLiteral("No");
    }
    return {};
}

bool isHeadless() {
    // Only the exact text "1" counts; an unset variable reads as empty and gives false.
    return qEnvironmentVariable("VARENO_HEADLESS") == QLatin1String("1");
}

Dialogs& Dialogs::instance() {
    // Checked first, so an installed object wins even in a headless run.
    if (g_installed)
        return *g_installed;
    // The program's own instances live for the whole run; the choice follows the switch at each
    // call so that a test may turn headless mode on and off.
    static HeadlessDialogs headless;
    static QtDialogs qt;
    if (isHeadless())
        return headless;
    return qt;
}

Dialogs* Dialogs::setInstance(Dialogs* dialogs) {
    // Handing back the former object lets a caller put it back afterwards, so installations can be
    // nested.
    Dialogs* before = g_installed;
    g_installed = dialogs;
    return before;
}

Answer messageBox(const QString& text, const QString& caption, Icon icon, Buttons buttons,
                  Answer defaultButton) {
    // The default goes on unresolved, Answer::None included.
    return Dialogs::instance().message(text, caption, icon, buttons, defaultButton);
}

std::optional<QString> inputBox(const QString& prompt, const QString& caption, const QString& initial) {
    return Dialogs::instance().input(prompt, caption, initial);
}

} // namespace ui
