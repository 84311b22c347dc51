// The dialog service. Every message box, question, input box, file and folder dialog, printer and
// font dialog of the program goes through the current `ui::Dialogs` instance, so that the program
// shows Qt dialogs, a headless run (VARENO_HEADLESS=1) logs them and takes their default answers,
// and tests answer them from a script.
#pragma once

#include <QFont>
#include <QString>
#include <optional>
#include <vector>

class QPrinter;

namespace ui {

enum class DialogKind { Message, Input, SaveFile, OpenFile, Folder, Printer, Font };

// Whether the printer dialog lets the user choose the pages (from, to) or prints them all.
enum class PrintPages { Choosable, All };

enum class Icon { None, Information, Question, Warning, Critical };

// The button sets of a message box. The first button is the default unless another is named.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };

// Answers of a message box, numbered like the classic message box results so that codes built
// on them (6 saved, 7 not saved, ...) keep their values. None: no answer (also "default button
// not given").
enum class Answer { None = 0, Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// Buttons of a set, in the order they are shown.
std::vector<Answer> buttonsOf(Buttons buttons);
// Whether the set offers the answer.
bool offers(Buttons buttons, Answer answer);
// The answer Enter gives: `defaultButton` when the set offers it, else the first button.
Answer effectiveDefault(Buttons buttons, Answer defaultButton);
// German button text: "OK", "Abbrechen", "Ja", "Nein".
QString buttonText(Answer answer);

// Names for messages and logs ("Message", "Question"...; "Ja", "Nein"...).
QString toString(DialogKind kind);
QString toString(Icon icon);
QString toString(Buttons buttons);
QString toString(Answer answer);

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The current instance: the one installed with setInstance, otherwise the program's own
    // (headless when VARENO_HEADLESS=1 at the time of the call, else the Qt dialogs).
    static Dialogs& instance();
    // Installs `dialogs` as the current instance (nullptr: back to the program's own) and
    // returns the instance installed before (nullptr when none was).
    static Dialogs* setInstance(Dialogs* dialogs);

    // A message box. Returns the button chosen; closing the box counts as Cancel where the set
    // offers it and as No for Yes/No.
    virtual Answer message(const QString& text, const QString& caption, Icon icon, Buttons buttons,
                           Answer defaultButton) = 0;
    // A one-line input box prefilled with `initial`; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& caption,
                                         const QString& initial) = 0;
    // File save and file open dialogs. `path` is the suggested file (or folder to start in);
    // `filter` is in Qt's form, e.g. "PDF-Dateien (*.pdf)". nullopt when cancelled.
    virtual std::optional<QString> saveFile(const QString& caption, const QString& path,
                                            const QString& filter) = 0;
    virtual std::optional<QString> openFile(const QString& caption, const QString& path,
                                            const QString& filter) = 0;
    // Folder pick starting in `path`; nullopt when cancelled.
    virtual std::optional<QString> pickFolder(const QString& caption, const QString& path) = 0;
    // Printer dialog on `printer`; true when the user confirmed (the printer is then set up).
    // With PrintPages::All the dialog offers no page range and every page is printed.
    virtual bool choosePrinter(QPrinter& printer, const QString& caption, PrintPages pages) = 0;
    // Font dialog starting with `initial`; nullopt when cancelled.
    virtual std::optional<QFont> chooseFont(const QFont& initial, const QString& caption) = 0;
};

// True when VARENO_HEADLESS is "1".
bool isHeadless();

// Shortcuts on the current instance.
Answer messageBox(const QString& text, const QString& caption, Icon icon = Icon::Information,
                  Buttons buttons = Buttons::Ok, Answer defaultButton = Answer::None);
std::optional<QString> inputBox(const QString& prompt, const QString& caption, const QString& initial = {});

} // namespace ui
