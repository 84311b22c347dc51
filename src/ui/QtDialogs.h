// The program's dialogs: Qt message boxes, input boxes, file, folder, printer and font dialogs with
// German button texts, parented to the active window.
#pragma once

#include "ui/Dialogs.h"

namespace ui {

class QtDialogs : public Dialogs {
public:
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
};

} // namespace ui
