// The letter editor `frm_txteditor`: the form set `fs_editor` with its editor window `myForm`
// (rich-text control `oTextEditor`, ruler, line and character status), the letter picker
// `frm_Briefe`, the settings dialog `frm_Einstellungen` and the toolbar `tlb_editor` of class
// `tlb_txteditor`. While it is open the main window carries the menu bar `mv_editor` and the
// editor's toolbar instead of the mode toolbar; closing it brings both back.
//
// The editor holds no document, a new letter (no row yet) or a stored letter (its own row of
// `briefe`). Editor functions run through `_do_function` by their code, reached from the toolbar
// directly and from the menu bar through the dispatcher m_txted.
//
// Editor units are the pixels of the editor window and its ruler (96 per inch): kUnitsPerCm to the
// centimetre. Margins are taken over in centimetres with four decimals and stored as entered; the
// editor indents the paragraphs by the margins converted to whole editor units.
#pragma once

#include "lists/briefe.h"
#include "lists/frm_einstellungen.h"
#include "lists/txteditor_window.h"

#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QToolBar>

#include <functional>

class QPrinter;
class QTextDocument;
class QTextEdit;
class QWidget;

namespace lists {

// 96 / 2.54, to the nearest whole unit.
inline constexpr int kUnitsPerCm = 38;
// One step of "Einzug verkleinern" and "Einzug vergrößern": a quarter of an inch.
inline constexpr int kIndentStep = 24;
// Width of the text area, also the text control's right edge.
inline constexpr int kMaxTextBreite = 750;
// Indent of a bulleted paragraph.
inline constexpr int kBulletIndent = 24;

// One print job: the document printed to the printer. The program prints through the document's
// own print; the hook exists so that the jobs of a run can be told apart.
using PrintJob = std::function<void(QTextDocument& document, QPrinter& printer)>;
PrintJob& letterPrintJob();
void printLetter(QTextDocument& document, QPrinter& printer);

// One print job of several letters, each beginning on a page of its own, laid out as printLetter
// lays out one.
class LetterSeries {
public:
    explicit LetterSeries(QPrinter& printer);
    ~LetterSeries();
    LetterSeries(const LetterSeries&) = delete;
    LetterSeries& operator=(const LetterSeries&) = delete;
    // Prints the letter's pages; false when the printer failed.
    bool add(const QTextDocument& letter);
    // Ends the job; false when the printer failed.
    bool finish();

private:
    QPrinter& printer_;
    QPainter painter_;
    bool first_ = true;
};

class FsEditor : public QObject {
    Q_OBJECT

public:
    enum class Document { None, New, Stored };

    // Builds the editor in the main window; nullptr after the message when the text control is
    // missing.
    static MyForm* create();
    ~FsEditor() override;

    Q_INVOKABLE void _do_function(const QString& code);
    // The save question: true = go on, false = stay.
    Q_INVOKABLE bool _checkdata();
    Q_INVOKABLE bool _savedoc();
    // The mail merge over the marked members in the order of _sortstring.
    Q_INVOKABLE bool _text_merge();
    // Fills the size box for the font: 1 to 24 for a scalable font, the font's sizes otherwise,
    // nothing for an empty name.
    void _fillfontsize(const QString& fontName);

    // The toolbar's save button: writes the open letter; false after "Speichern fehlgeschlagen.".
    bool save();

    // State, for the window and the dialogs.
    Document document() const { return document_; }
    bool textChanged() const { return _text_changed; }
    const QString& bezeichn() const { return _bezeichn; }
    const QString& absender() const { return _absender; }
    int links() const { return _links; }
    int rechts() const { return _rechts; }
    int64_t rowId() const { return rowId_; }
    const QString& sortString() const { return _sortstring; }
    QTextEdit* editor() const;
    MyForm* window() const { return form_; }
    QToolBar* toolbar() const { return toolbar_; }
    FrmEinstellungen* settings() const { return settings_; }

    // The settings dialog's "Übernehmen" (forNew: the dialog was opened for a new letter).
    void takeOver(bool forNew, const QString& name, const QString& vordruck, double linksCm, double rechtsCm,
                  const QString& absender);
    // The values the settings dialog shows: the defaults of a new letter or the stored row.
    Brief settingsValues(bool forNew) const;
    // The edit control's change notification.
    void markChanged();
    // Closing the window: the save question, then the frame is given back. False: stay open.
    bool closing();

private:
    explicit FsEditor(MyForm* form);
    void bindToolbar();
    void setDocumentControls(bool enabled);
    void setCaption();
    void clearDocument();

    void newLetter();
    void openLetter();
    void askSave();
    void deleteLetter();
    void print();
    void mailMerge();
    void toggleToolbar();
    void fontDialog();
    void toggle(int what);
    void align(Qt::Alignment alignment);
    void indent(int step);
    void bullets();
    void applyMargins(bool wholeText);

    QPointer<MyForm> form_;
    QPointer<QToolBar> toolbar_;
    QPointer<QToolBar> modeToolbar_;
    QPointer<FrmEinstellungen> settings_;
    Document document_ = Document::None;
    int64_t rowId_ = 0;
    bool loading_ = false; // text put in by the editor itself, not typed

    QString _bezeichn = QStringLiteral("Unbenannt");
    QString _vordruck;
    int _links = 0;
    int _rechts = 0;
    double linksCm_ = 0;
    double rechtsCm_ = 0;
    QString _absender = QStringLiteral("Absender");
    bool _text_changed = false;
    bool _new_dokument = false;
    QString _sortstring;
    const int _maxtextbreite = kMaxTextBreite;
    bool released_ = false;
};

void registerEditorForms();

} // namespace lists
