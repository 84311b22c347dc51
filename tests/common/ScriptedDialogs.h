// Dialogs answered from a script, for tests. A ScriptedDialogs installs itself as the current
// ui::Dialogs instance while it lives and puts the one before back when it goes.
//
//   vtest::ScriptedDialogs dialogs;
//   dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes)
//       .withIcon(ui::Icon::Question)
//       .withButtons(ui::Buttons::YesNoCancel);
//   dialogs.expectSaveFile("Speichern unter", "/tmp/liste.pdf");
//   ... run the code under test ...
//   dialogs.verifyAllConsumed();   // also done by the destructor
//
// Dialogs are matched in order. Kind and caption are always compared exactly; the text exactly
// for messages and input boxes, and for the other kinds only when withText names it. A dialog
// that no expectation awaits, one that does not match the next expectation, or a scripted answer
// that the box does not offer makes the running test fail (non-fatally) and is answered with
// Cancel (an empty optional or false for the other kinds). Every dialog shown is recorded.
#pragma once

#include "common/QtPrinters.h"
#include "ui/Dialogs.h"

#include <deque>
#include <source_location>
#include <vector>

namespace vtest {

struct ShownDialog {
    ui::DialogKind kind = ui::DialogKind::Message;
    QString caption;
    QString text;
    ui::Icon icon = ui::Icon::None;        // messages only
    ui::Buttons buttons = ui::Buttons::Ok; // messages only
    QString answer;                        // the answer given: "Yes", "Cancel", a path, ...
    QString proposed;                      // input boxes: the text proposed in the box
};

class Expectation {
public:
    Expectation& withIcon(ui::Icon icon);
    Expectation& withButtons(ui::Buttons buttons);
    // The exact text: the suggested path of a file or folder dialog, the printer name, the font
    // family (messages and inputs name their text when they are expected).
    Expectation& withText(const QString& text);
    // Only a part of the text is checked (for messages that carry a system's error text).
    Expectation& textContaining(const QString& part);
    // Input boxes: the exact text proposed in the box.
    Expectation& withProposed(const QString& proposed);

private:
    friend class ScriptedDialogs;
    ui::DialogKind m_kind = ui::DialogKind::Message;
    QString m_caption;
    std::optional<QString> m_text;
    bool m_containing = false;
    std::optional<ui::Icon> m_icon;
    std::optional<ui::Buttons> m_buttons;
    ui::Answer m_answer = ui::Answer::Ok;
    std::optional<QString> m_value; // answer of non-message dialogs; nullopt = cancelled
    std::optional<QString> m_proposed;
    std::source_location m_where;
};

class ScriptedDialogs : public ui::Dialogs {
public:
    using Where = std::source_location;

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    Expectation& expectMessage(const QString& text, const QString& caption,
                               ui::Answer answer = ui::Answer::Ok, Where where = Where::current());
    Expectation& expectInput(const QString& prompt, const QString& caption, std::optional<QString> value,
                             Where where = Where::current());
    Expectation& expectSaveFile(const QString& caption, std::optional<QString> path,
                                Where where = Where::current());
    Expectation& expectOpenFile(const QString& caption, std::optional<QString> path,
                                Where where = Where::current());
    Expectation& expectFolder(const QString& caption, std::optional<QString> path,
                              Where where = Where::current());
    Expectation& expectPrinter(const QString& caption, bool accept = true, Where where = Where::current());
    // `font` in QFont::toString form or just a family ("Arial", "Arial,12").
    Expectation& expectFont(const QString& caption, std::optional<QString> font,
                            Where where = Where::current());

    // Every dialog shown so far, in order.
    const std::vector<ShownDialog>& shown() const { return m_shown; }
    // What the last printer dialog offered: a page range or all pages only.
    std::optional<ui::PrintPages> lastPrintPages() const { return m_printPages; }
    // Expectations not yet consumed.
    size_t pending() const { return m_expected.size(); }
    // Fails the running test once for every expectation not consumed, then forgets them.
    void verifyAllConsumed();

    ui::Answer message(const QString& text, const QString& caption, ui::Icon icon, ui::Buttons buttons,
                       ui::Answer defaultButton) override;
    std::optional<QString> input(const QString& prompt, const QString& caption,
                                 const QString& initial) override;
    std::optional<QString> saveFile(const QString& caption, const QString& path,
                                    const QString& filter) override;
    std::optional<QString> openFile(const QString& caption, const QString& path,
                                    const QString& filter) override;
    std::optional<QString> pickFolder(const QString& caption, const QString& path) override;
    bool choosePrinter(QPrinter& printer, const QString& caption, ui::PrintPages pages) override;
    std::optional<QFont> chooseFont(const QFont& initial, const QString& caption) override;

private:
    Expectation& push(ui::DialogKind kind, const QString& caption, Where where);
    // Records the dialog and takes the next expectation when it matches; reports and gives
    // nullopt otherwise.
    std::optional<Expectation> take(const ShownDialog& dialog);
    std::optional<QString> answerValue(ui::DialogKind kind, const QString& caption, const QString& text,
                                       const QString& proposed = {});

    std::deque<Expectation> m_expected;
    std::vector<ShownDialog> m_shown;
    ui::Dialogs* m_previous = nullptr;
    std::optional<ui::PrintPages> m_printPages;
};

// Scripted dialogs whose printer dialog points the printer at PDF output (into `file` when one is
// given; else the caller names the file of each job).
class PdfPrinterDialogs : public ScriptedDialogs {
public:
    explicit PdfPrinterDialogs(QString file = QString()) : file_(std::move(file)) {}
    bool choosePrinter(QPrinter& printer, const QString& caption, ui::PrintPages pages) override;

private:
    QString file_;
};

} // namespace vtest
