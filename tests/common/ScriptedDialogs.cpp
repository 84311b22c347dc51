/*
 * Answers the dialogs opened by the code under test from a queue of expectations and reports
 * differences as test failures. The expect functions append entries through push, and the caller
 * may refine the returned entry until its dialog opens. The overrides describe what was shown and
 * pass it to take, which records it, removes the front entry and returns that entry only if
 * everything agrees. The override then derives its return value from the entry and completes the
 * record. Because the constructor saves the previous instance and the destructor restores it,
 * nested objects must be destroyed in reverse order of creation.
 */
#include "common/ScriptedDialogs.h"

#include <QPrinter>
#include <gtest/gtest.h>

namespace vtest {

namespace {

// Makes line breaks visible in failure messages, so that texts differing only in "\r\n" and "\n"
// can be told apart.
QString oneLine(const QString& text) {
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    flat.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return flat;
}

std::string describe(const ShownDialog& d) {
    QString s = ui::toString(d.kind) + QLatin1String(" \"") + oneLine(d.caption) + QLatin1String("\" | \"") +
                oneLine(d.text) + QLatin1Char('"');
    if (d.kind == ui::DialogKind::Message)
        s += QLatin1String(" (icon ") + ui::toString(d.icon) + QLatin1String(", buttons ") +
             ui::toString(d.buttons) + QLatin1Char(')');
    return s.toStdString();
}

// Describes the expected side, leaving out the text when the expectation doesn't check it.
std::string describe(ui::DialogKind kind, const QString& caption, const std::optional<QString>& text,
                     bool containing) {
    QString s = ui::toString(kind) + QLatin1String(" \"") + oneLine(caption) + QLatin1Char('"');
    if (text)
        s += QLatin1String(containing ? " | containing \"" : " | \"") + oneLine(*text) + QLatin1Char('"');
    return s.toStdString();
}

} // namespace

Expectation& Expectation::withIcon(ui::Icon icon) {
    m_icon = icon;
    return *this;
}

Expectation& Expectation::withButtons(ui::Buttons buttons) {
    m_buttons = buttons;
    return *this;
}

Expectation& Expectation::withText(const QString& text) {
    m_text = text;
    // Clears the partial match, so the later of withText and textContaining decides how the text
    // is compared.
    m_containing = false;
    return *this;
}

Expectation& Expectation::textContaining(const QString& part) {
    m_text = part;
    m_containing = true;
    return *this;
}

Expectation& Expectation::withProposed(const QString& proposed) {
    m_proposed = proposed;
    return *this;
}

ScriptedDialogs::ScriptedDialogs() {
    m_previous = ui::Dialogs::setInstance(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    verifyAllConsumed();
    ui::Dialogs::setInstance(m_previous);
}

Expectation& ScriptedDialogs::push(ui::DialogKind kind, const QString& caption, Where where) {
    // Appending to a deque leaves references to its elements valid, so earlier returned
    // expectations can still be refined after further ones are added. The reference dies when take
    // or verifyAllConsumed removes the entry.
    Expectation& e = m_expected.emplace_back();
    e.m_kind = kind;
    e.m_caption = caption;
    e.m_where = where;
    return e;
}

Expectation& ScriptedDialogs::expectMessage(const QString& text, const QString& caption, ui::Answer answer,
                                            Where where) {
    Expectation& e = push(ui::DialogKind::Message, caption, where);
    e.m_text = text;
    e.m_answer = answer;
    return e;
}

Expectation& ScriptedDialogs::expectInput(const QString& prompt, const QString& caption,
                                          std::optional<QString> value, Where where) {
    Expectation& e = push(ui::DialogKind::Input, caption, where);
    e.m_text = prompt;
    e.m_value = std::move(value);
    return e;
}

Expectation& ScriptedDialogs::expectSaveFile(const QString& caption, std::optional<QString> path,
                                             Where where) {
    Expectation& e = push(ui::DialogKind::SaveFile, caption, where);
    e.m_value = std::move(path);
    return e;
}

Expectation& ScriptedDialogs::expectOpenFile(const QString& caption, std::optional<QString> path,
                                             Where where) {
    Expectation& e = push(ui::DialogKind::OpenFile, caption, where);
    e.m_value = std::move(path);
    return e;
}

Expectation& ScriptedDialogs::expectFolder(const QString& caption, std::optional<QString> path, Where where) {
    Expectation& e = push(ui::DialogKind::Folder, caption, where);
    e.m_value = std::move(path);
    return e;
}

Expectation& ScriptedDialogs::expectPrinter(const QString& caption, bool accept, Where where) {
    Expectation& e = push(ui::DialogKind::Printer, caption, where);
    // A value that is present but empty stands for acceptance, and no value for cancelling;
    // choosePrinter looks only at whether there is one.
    if (accept)
        e.m_value = QString();
    return e;
}

Expectation& ScriptedDialogs::expectFont(const QString& caption, std::optional<QString> font, Where where) {
    Expectation& e = push(ui::DialogKind::Font, caption, where);
    e.m_value = std::move(font);
    return e;
}

void ScriptedDialogs::verifyAllConsumed() {
    for (const Expectation& e : m_expected) {
        // Reported at the place where the expectation was written, not here.
        ADD_FAILURE_AT(e.m_where.file_name(), static_cast<int>(e.m_where.line()))
            << "Expected dialog was not shown: " << describe(e.m_kind, e.m_caption, e.m_text, e.m_containing);
    }
    // Keeps the destructor's check from reporting the same entries again after an explicit call.
    m_expected.clear();
}

std::optional<Expectation> ScriptedDialogs::take(const ShownDialog& dialog) {
    m_shown.push_back(dialog);
    // Preset for the paths that end without an answer: nothing expected, a mismatch, or a scripted
    // cancel. The callers overwrite it when there is an answer.
    m_shown.back().answer = QStringLiteral("Cancel");
    if (m_expected.empty()) {
        ADD_FAILURE() << "Unexpected dialog: " << describe(dialog);
        return std::nullopt;
    }
    // Copied because removing the entry destroys it. It is used up even on a mismatch: with A and
    // B expected, showing X and then B fails once for X, and B still matches. If only B is shown,
    // it is compared with A and B stays pending.
    Expectation e = m_expected.front();
    m_expected.pop_front();

    std::string mismatch;
    if (e.m_kind != dialog.kind)
        mismatch += "\n  kind differs";
    if (e.m_caption != dialog.caption)
        mismatch += "\n  caption differs";
    // An expectation without a text accepts any text here; this is how file, folder, printer and
    // font dialogs pass unless a text was named.
    if (e.m_text && (e.m_containing ? !dialog.text.contains(*e.m_text) : *e.m_text != dialog.text))
        mismatch += "\n  text differs";
    if (e.m_proposed && *e.m_proposed != dialog.proposed)
        mismatch += "\n  proposed text differs: expected \"" + e.m_proposed->toStdString() + "\", shown \"" +
                    dialog.proposed.toStdString() + "\"";
    if (e.m_icon && *e.m_icon != dialog.icon)
        mismatch += "\n  icon differs: expected " + ui::toString(*e.m_icon).toStdString();
    if (e.m_buttons && *e.m_buttons != dialog.buttons)
        mismatch += "\n  buttons differ: expected " + ui::toString(*e.m_buttons).toStdString();
    // Checked only when everything else agrees, so that a wrong box isn't also reported for its
    // buttons.
    if (mismatch.empty() && dialog.kind == ui::DialogKind::Message && !ui::offers(dialog.buttons, e.m_answer))
        mismatch +=
            "\n  scripted answer " + ui::toString(e.m_answer).toStdString() + " is not a button of the box";
    if (!mismatch.empty()) {
        ADD_FAILURE_AT(e.m_where.file_name(), static_cast<int>(e.m_where.line()))
            << "Dialog does not match the expectation:" << mismatch
            << "\n  expected: " << describe(e.m_kind, e.m_caption, e.m_text, e.m_containing)
            << "\n  shown:    " << describe(dialog);
        return std::nullopt;
    }
    return e;
}

ui::Answer ScriptedDialogs::message(const QString& text, const QString& caption, ui::Icon icon,
                                    ui::Buttons buttons, ui::Answer) {
    ShownDialog shown{ui::DialogKind::Message, caption, text, icon, buttons, {}, {}};
    const auto e = take(shown);
    if (!e)
        return ui::Answer::Cancel;
    m_shown.back().answer = ui::toString(e->m_answer);
    return e->m_answer;
}

std::optional<QString> ScriptedDialogs::answerValue(ui::DialogKind kind, const QString& caption,
                                                    const QString& text, const QString& proposed) {
    // The icon and buttons are placeholders, since these kinds of dialog have none to compare.
    ShownDialog shown{kind, caption, text, ui::Icon::None, ui::Buttons::Ok, {}, proposed};
    const auto e = take(shown);
    // Both a failed match and a scripted cancel reach the caller as an empty optional.
    if (!e || !e->m_value)
        return std::nullopt;
    m_shown.back().answer = *e->m_value;
    return e->m_value;
}

std::optional<QString> ScriptedDialogs::input(const QString& prompt, const QString& caption,
                                              const QString& initial) {
    return answerValue(ui::DialogKind::Input, caption, prompt, initial);
}

std::optional<QString> ScriptedDialogs::saveFile(const QString& caption, const QString& path,
                                                 const QString&) {
    return answerValue(ui::DialogKind::SaveFile, caption, path);
}

std::optional<QString> ScriptedDialogs::openFile(const QString& caption, const QString& path,
                                                 const QString&) {
    return answerValue(ui::DialogKind::OpenFile, caption, path);
}

std::optional<QString> ScriptedDialogs::pickFolder(const QString& caption, const QString& path) {
    return answerValue(ui::DialogKind::Folder, caption, path);
}

bool ScriptedDialogs::choosePrinter(QPrinter& printer, const QString& caption, ui::PrintPages pages) {
    // Stored before matching, so lastPrintPages also reflects a dialog that was unexpected or
    // cancelled.
    m_printPages = pages;
    const auto value = answerValue(ui::DialogKind::Printer, caption, printer.printerName());
    if (value)
        m_shown.back().answer = QStringLiteral("Ok");
    return value.has_value();
}

std::optional<QFont> ScriptedDialogs::chooseFont(const QFont& initial, const QString& caption) {
    const auto value = answerValue(ui::DialogKind::Font, caption, initial.family());
    if (!value)
        return std::nullopt;
    // Starts from the font the caller offered and applies the scripted string to that copy. A
    // string that can't be parsed fails the test, but a font is still returned.
    QFont font = initial;
    if (!font.fromString(*value))
        ADD_FAILURE() << "Scripted font answer is not a font: " << value->toStdString();
    return font;
}

bool PdfPrinterDialogs::choosePrinter(QPrinter& printer, const QString& caption, ui::PrintPages pages) {
    // Runs before the printer is changed, so the name compared and recorded is the one the
    // caller's printer had. The switch to PDF below happens even when the answer is a cancel.
    const bool ok = ScriptedDialogs::choosePrinter(printer, caption, pages);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Without a file, the output name set by the caller is left alone.
    if (!file_.isEmpty())
        printer.setOutputFileName(file_);
    return ok;
}

} // namespace vtest
