/*
 * Builds each dialog on the stack, runs it modally and turns the result into the program's own
 * types. Cancelled input, file, folder and font dialogs come back as an empty optional, the
 * printer dialog as false, and a message box as one of its answers. The file and folder methods
 * differ only in mode and labels and share one run helper. Parents are looked up at each call, so
 * a dialog opened from another dialog belongs to that one.
 */
#include "ui/QtDialogs.h"

#include "ui/Status.h"
#include "ui/WindowFit.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpacerItem>

namespace ui {

namespace {

// The modal widget comes first, so that a nested dialog stays above the one that opened it. The
// result may be null, and the dialog then has no parent.
QWidget* dialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// Without a default label a compiler can warn when a new icon is not handled; the last return
// covers values outside the enumeration.
QMessageBox::Icon toQt(Icon icon) {
    switch (icon) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// None becomes NoButton, which stands for no button at all.
QMessageBox::StandardButton toQt(Answer answer) {
    switch (answer) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::None:
        break;
    }
    return QMessageBox::NoButton;
}

// A button's German text with its first letter as access key ("&Ja", "&Nein", "&OK", "&Abbrechen").
QString withAccessKey(Answer answer) {
    return QLatin1Char('&') + buttonText(answer);
}

// German labels of the Qt file dialog (used where Qt draws the dialog itself).
void labelFileDialog(QFileDialog& dialog, const QString& acceptText) {
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    dialog.setLabelText(QFileDialog::Accept, acceptText);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
}

// A dialog without a caption of its own would show the toolkit's; it gets a German one.
QString captionOr(const QString& caption, const QString& fallback) {
    // A caption of blanks counts as missing; any other is used as it is, untrimmed.
    return caption.trimmed().isEmpty() ? fallback : caption;
}

// The modes set by the callers allow one choice at most, so the first entry is the whole result.
std::optional<QString> runFileDialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

Answer QtDialogs::message(const QString& text, const QString& caption, Icon icon, Buttons buttons,
                          Answer defaultButton) {
    Status::clearWait(); // a status text stays until the next status text or message
    QMessageBox box(dialogParent());
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText); // message texts may hold "<" and ">"
    box.setText(text);
    box.setIcon(toQt(icon));
    const auto answers = buttonsOf(buttons);
    for (Answer answer : answers) {
        // Adding by standard button fixes the role and the identity; only the text is then
        // replaced. The default, the escape button and the answer below are all found by that
        // identity.
        QPushButton* button = box.addButton(toQt(answer));
        button->setText(withAccessKey(answer));
    }
    // Default and escape button are looked up among the buttons already in the box, so both calls
    // must follow the loop above.
    box.setDefaultButton(toQt(effectiveDefault(buttons, defaultButton)));
    // Escape and the close box: Cancel when offered, else No, else OK.
    const Answer escape = offers(buttons, Answer::Cancel)
                              ? Answer::Cancel
                              : (offers(buttons, Answer::No) ? Answer::No : Answer::Ok);
    box.setEscapeButton(toQt(escape));
    // The box sizes itself from its text; a spacer as wide as the title bar needs keeps a short
    // text from cutting off the caption.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    // The result of exec is not needed: the clicked button is compared with the box's button for
    // each offered answer.
    for (Answer answer : answers) {
        if (box.clickedButton() == box.button(toQt(answer)))
            return answer;
    }
    // Reached when the clicked button is none of those offered; the caller then gets the same
    // answer as for Escape.
    return escape;
}

std::optional<QString> QtDialogs::input(const QString& prompt, const QString& caption,
                                        const QString& initial) {
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    dialog.setOkButtonText(withAccessKey(Answer::Ok));
    dialog.setCancelButtonText(withAccessKey(Answer::Cancel));
    // Comes after the prompt, the initial text and the button texts, so that the dialog is fitted
    // with them in it.
    fitToContents(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // An empty text confirmed with OK is returned as an empty string, which callers can tell from
    // a cancel.
    return dialog.textValue();
}

std::optional<QString> QtDialogs::saveFile(const QString& caption, const QString& path,
                                           const QString& filter) {
    // A file name at the end of the path is preselected as the suggested name.
    QFileDialog dialog(dialogParent(), captionOr(caption, QStringLiteral("Speichern unter")), path, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile admits a name that does not exist yet, which ExistingFile in openFile refuses.
    dialog.setFileMode(QFileDialog::AnyFile);
    labelFileDialog(dialog, QStringLiteral("Speichern"));
    return runFileDialog(dialog);
}

std::optional<QString> QtDialogs::openFile(const QString& caption, const QString& path,
                                           const QString& filter) {
    QFileDialog dialog(dialogParent(), captionOr(caption, QStringLiteral("Datei öffnen")), path, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    labelFileDialog(dialog, QStringLiteral("Öffnen"));
    return runFileDialog(dialog);
}

std::optional<QString> QtDialogs::pickFolder(const QString& caption, const QString& path) {
    QFileDialog dialog(dialogParent(), captionOr(caption, QStringLiteral("Verzeichnis wählen")), path);
    dialog.setFileMode(QFileDialog::Directory);
    // This option takes effect only in Directory mode, set just above.
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    labelFileDialog(dialog, QStringLiteral("Auswählen"));
    return runFileDialog(dialog);
}

bool QtDialogs::choosePrinter(QPrinter& printer, const QString& caption, PrintPages pages) {
    // The dialog works on the caller's printer, so the user's choices arrive there and only the
    // confirmation is returned.
    QPrintDialog dialog(&printer, dialogParent());
    dialog.setWindowTitle(caption);
    // For All the range is reset and its choice switched off, so a range left from an earlier
    // print cannot carry over. Otherwise the printer's range stays as it came.
    if (pages == PrintPages::All) {
        printer.setPrintRange(QPrinter::AllPages);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    }
    return dialog.exec() == QDialog::Accepted;
}

std::optional<QFont> QtDialogs::chooseFont(const QFont& initial, const QString& caption) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, dialogParent(), caption);
    // On cancel getFont returns the initial font, so only the flag tells a cancel from confirming
    // that font unchanged.
    if (!ok)
        return std::nullopt;
    return font;
}

} // namespace ui
