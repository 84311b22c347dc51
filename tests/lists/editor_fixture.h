// Fixture of the letter editor tests: the first area open, the editor opened with the main
// toolbar's "Schreiben", and helpers to run its functions through the dispatcher m_txted, to
// answer its own dialogs (settings, picker, sort) and to read the letter store.
#pragma once

#include "lists/fs_editor.h"
#include "lists/lists_fixture.h"

#include <QTextEdit>

class QPrinter;

#include <functional>

namespace ltest {

class EditorTest : public ListsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The editor as "Schreiben" on the main toolbar opens it.
    lists::MyForm* openEditor();
    // Runs an editor function through m_txted, as the menu bar does.
    void code(const QString& c);
    // Acts on the modal form of that name as soon as it shows (it must show before the next call
    // returns to the test).
    void onModal(const QString& name, std::function<void(QWidget*)> act);
    // "Neu..." with the settings taken over ("Übernehmen", then "OK").
    void newLetter(const QString& name, const QString& links = "2,00", const QString& rechts = "2,00",
                   const QString& absender = QString());
    // "Öffnen": chooses the row with the name in the picker and clicks "Öffnen...".
    void openLetter(const QString& name);
    // Types at the end of the text.
    void type(const QString& text);
    // The toolbar's save button.
    void saveButton();

    lists::FsEditor* fs() const { return form_ ? form_->formSet() : nullptr; }
    QTextEdit* text() const { return form_ ? form_->oTextEditor() : nullptr; }
    lists::MyForm* form() const { return form_; }
    QWidget* settingsField(const QString& name) const;

    QPointer<lists::MyForm> form_;
};

using vtest::PdfPrinterDialogs;

// Runs the posted events, deferred deletions included.
void settle();
// The text of a PDF file as pdftotext reads it.
QString pdfText(const QString& pdf);

// Fills and clicks in the settings dialog.
void setField(QWidget* dialog, const QString& name, const QString& value);
void click(QWidget* root, const QString& button);

} // namespace ltest
