// Dialogs of a headless run (VARENO_HEADLESS=1): nothing is shown. Every dialog writes one line
// "caption | text" to standard error and takes the answer Enter would give at once:
//   message      the default button (the first of the set unless another is named)
//   input        the prefilled text
//   save file    the suggested path when it names a file (not an existing folder), else cancelled
//   open file    the suggested path when that file exists, else cancelled
//   folder       the start folder when it exists, else cancelled
//   printer      confirmed, printer left as it is
//   font         the initial font
// The text of a message or input box is its text or prompt; of a file or folder dialog the
// suggested path; of a printer dialog the printer name; of a font dialog the font family.
// Line breaks in the text (CR LF, LF or CR) are written as the two characters "\n", so every
// dialog stays one line.
#pragma once

#include "ui/Dialogs.h"

namespace ui {

class HeadlessDialogs : public Dialogs {
public:
    // The line written for a dialog (without the final line feed).
    static QString logLine(const QString& caption, const QString& text);

    Answer message(const QString& text, const QString& caption, Icon icon, Buttons buttons,
                   Answer defaultButton) override;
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
    static void write(const QString& caption, const QString& text);
};

} // namespace ui
