/*
 * Runs a rich-text letter editor: toolbar and menu codes arrive in _do_function and act on the one
 * document held in the form's text control. document_, rowId_, _text_changed and _new_dokument
 * describe that document together, so loading, saving, taking over settings and clearing set them
 * as a group. newLetter, openLetter and closing first pass _checkdata, which may save and can stop
 * them. A new letter comes about in two steps: newLetter opens the settings window, and takeOver
 * then empties the text and enters the New state. Printing works on a laid-out copy, so the
 * document in the editor keeps its own layout.
 */
#include "lists/fs_editor.h"

#include "app/app.h"
#include "app/bars.h"
#include "app/mainwindow.h"
#include "frame/menu_builder.h"
#include "lists/frm_briefe.h"
#include "lists/frm_einstellungen.h"
#include "lists/frm_sbsort.h"
#include "lists/txteditor_window.h"
#include "platform/RtfCodec.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextList>
#include <QToolBar>

#include <memory>

namespace lists {

namespace {

const QString kSpeichern = QStringLiteral("Speichern");

// The toolbar's controls that work on a document; new, open and close are always enabled.
const char* const kDocumentControls[] = {"cmdSave",  "cmdDelete", "cmdPrint",     "cmdSPrint", "cmdFormat",
                                         "cmdBold",  "cmdItalic", "cmdUnderline", "cmdLeft",   "cmdCenter",
                                         "cmdRight", "cmdToLeft", "cmdToRight",   "cmdBullet"};

enum Toggle { Bold, Italic, Underline };

// Null without an application object; the constructor and closing test for that before they touch
// toolbars or menus.
QMainWindow* mainWindow() {
    return app::hasOApp() ? app::oApp().window() : nullptr;
}

} // namespace

// The job is returned by reference, so assigning to it replaces the function for the later prints
// of the whole process. It starts out as printLetter.
PrintJob& letterPrintJob() {
    static PrintJob job = printLetter;
    return job;
}

namespace {

// A copy of the letter laid out to the printer's page, so that it prints as the letter stands: a
// document without a page size would be laid out anew by the print with a frame of 2 cm and a
// page number under every page. The copy is laid out at 96 dpi, the resolution the editor's
// margins are measured in.
struct PageCopy {
    // The layout keeps a bare pointer to this image. Members are destroyed in reverse order, so
    // the document goes first and its layout does not outlive the device; keep the two in this
    // order.
    std::unique_ptr<QImage> resolution;
    std::unique_ptr<QTextDocument> page;
};

PageCopy pageCopy(const QTextDocument& document, const QPrinter& printer) {
    PageCopy copy{std::make_unique<QImage>(1, 1, QImage::Format_RGB32),
                  std::unique_ptr<QTextDocument>(document.clone())};
    // 96 dots per inch are 96 / 0.0254 = 3779.5 dots per metre, rounded to 3780. On this device a
    // 12 point font measures 12 * 96 / 72 = 16 units.
    copy.resolution->setDotsPerMeterX(3780);
    copy.resolution->setDotsPerMeterY(3780);
    copy.page->documentLayout()->setPaintDevice(copy.resolution.get());
    QTextFrameFormat frame = copy.page->rootFrame()->frameFormat();
    // The root frame's own margin would narrow the text inside the printable area, which already
    // leaves out the printer's margins.
    frame.setMargin(0);
    copy.page->rootFrame()->setFrameFormat(frame);
    // Printer dots become layout units of 1/96 inch: 4800 dots at 600 dpi give 4800 * 96 / 600 =
    // 768 units, which is 8 inches.
    copy.page->setPageSize(QSizeF(printer.width() * 96.0 / printer.logicalDpiX(),
                                  printer.height() * 96.0 / printer.logicalDpiY()));
    return copy;
}

} // namespace

void printLetter(QTextDocument& document, QPrinter& printer) {
    // The temporary copy lives to the end of this statement, so the document and its paint device
    // are still there while print runs.
    pageCopy(document, printer).page->print(&printer);
}

LetterSeries::LetterSeries(QPrinter& printer) : printer_(printer) {}

// Ends the job when the caller leaves early. After an explicit finish the painter is inactive and
// the second call does nothing.
LetterSeries::~LetterSeries() {
    finish();
}

bool LetterSeries::add(const QTextDocument& letter) {
    // The painter begins with the first letter, so a series without letters starts no job. Once a
    // page has been printed first_ is false, and an inactive painter then means the job has ended:
    // the letter is refused instead of a second job being started.
    if (!painter_.isActive() && (!first_ || !painter_.begin(&printer_)))
        return false;
    const PageCopy copy = pageCopy(letter, printer_);
    const QSizeF size = copy.page->pageSize();
    for (int p = 0; p < copy.page->pageCount(); ++p) {
        // begin has already opened the first page, so a new one is asked for before each page
        // except that one. Letters of two pages and one page call newPage twice.
        if (!first_ && !printer_.newPage())
            return false;
        first_ = false;
        painter_.save();
        // Takes the layout units back to printer dots, by 6.25 at 600 dpi. The scale comes before
        // the shift, so the shift below is measured in layout units.
        painter_.scale(printer_.logicalDpiX() / 96.0, printer_.logicalDpiY() / 96.0);
        // The pages lie one below the other in the document. With a page height of 1000, p = 2
        // moves the content up by 2000 and the rectangle lets through 2000 to 3000.
        painter_.translate(0, -p * size.height());
        copy.page->drawContents(&painter_, QRectF(QPointF(0, p * size.height()), size));
        painter_.restore();
    }
    return printer_.printerState() != QPrinter::Error;
}

// Also true when no letter was added, since there is no job that could have failed.
bool LetterSeries::finish() {
    if (!painter_.isActive())
        return true;
    return painter_.end() && printer_.printerState() != QPrinter::Error;
}

// The form owns the form set: FsEditor is made as a child of the form and goes with it. The text
// control is checked before that, so on failure there is just the form to delete.
MyForm* FsEditor::create() {
    auto* form = new MyForm;
    if (!form->oTextEditor()) {
        ui::messageBox(
            QStringLiteral("Fehlendes Steuerelement, bitte wenden Sie sich an den Systemverantwortlichen."),
            QStringLiteral("Fehler"), ui::Icon::Information);
        delete form;
        return nullptr;
    }
    auto* set = new FsEditor(form);
    form->setFormSet(set);
    return form;
}

// A failure to prepare the table is shown, but the editor is still built. clearDocument comes last
// because it works on the text control and the toolbar, and it leaves the editor without a
// document until a letter is created or opened.
FsEditor::FsEditor(MyForm* form) : QObject(form), form_(form) {
    setObjectName(QStringLiteral("fs_editor"));
    if (engine::Status s = ensure_briefe(app::oApp().db()); !s)
        ui::showErrorBox(s.error(), QStringLiteral("fs_editor"));
    QMainWindow* window = mainWindow();
    if (window) {
        // Remembered so that closing can show it again; the QPointer turns null should the toolbar
        // be destroyed in the meantime.
        modeToolbar_ = app::oApp().m_is_toolbar_loaded(app::oApp().c_akt_toolbar);
        if (modeToolbar_)
            modeToolbar_->hide();
        app::oApp().loadMenu(QStringLiteral("mv_editor"));
        frame::menus::setMark(QStringLiteral("ansicht"), 3, true);
        toolbar_ =
            app::Bars::createToolbar(window, QStringLiteral("tlb_txteditor"), QStringLiteral("tlb_editor"));
        window->addToolBar(Qt::TopToolBarArea, toolbar_);
        toolbar_->show();
        bindToolbar();
    }
    settings_ = new FrmEinstellungen(this, window);
    settings_->hide();
    setCaption();
    clearDocument();
}

FsEditor::~FsEditor() {
    // Both are QPointers: a toolbar that closing has already deleted reads as null here, and
    // deleting null does nothing.
    delete settings_;
    delete toolbar_;
}

// Null once the form is gone. The editing functions use the result without a test, so they may run
// only while the form exists.
QTextEdit* FsEditor::editor() const {
    return form_ ? form_->oTextEditor() : nullptr;
}

// Actions are found by object name and a missing one is skipped. Each connection captures its own
// copy of the code, because the loop variables are gone by the time the action is triggered.
void FsEditor::bindToolbar() {
    const std::pair<const char*, const char*> codes[] = {
        {"cmdNew", "11"},        {"cmdOpen", "12"},     {"cmdDelete", "14"},  {"cmdPrint", "16"},
        {"cmdSPrint", "17"},     {"cmdFormat", "21"},   {"cmdBold", "313"},   {"cmdItalic", "314"},
        {"cmdUnderline", "315"}, {"cmdLeft", "321"},    {"cmdCenter", "322"}, {"cmdRight", "323"},
        {"cmdToLeft", "325"},    {"cmdToRight", "326"}, {"cmdBullet", "328"}, {"cmdClose", "19"}};
    for (const auto& [name, code] : codes)
        if (auto* action = toolbar_->findChild<QAction*>(QLatin1String(name))) {
            const QString c = QLatin1String(code);
            connect(action, &QAction::triggered, this, [this, c] { _do_function(c); });
        }
    // The save button saves without the question.
    if (auto* save = toolbar_->findChild<QAction*>(QStringLiteral("cmdSave")))
        connect(save, &QAction::triggered, this, [this] {
            // This path does not go through _do_function, so it has to test for an open document
            // itself.
            if (document_ != Document::None)
                this->save();
        });
    auto* names = toolbar_->findChild<QComboBox*>(QStringLiteral("cboFontName"));
    auto* sizes = toolbar_->findChild<QComboBox*>(QStringLiteral("cboFontSize"));
    if (names) {
        names->addItems(QFontDatabase::families());
        names->setCurrentIndex(-1);
        // activated is sent for a choice by the user, not when code sets the index, so showing
        // another font in the box does not reformat the text.
        connect(names, &QComboBox::activated, this, [this, names] {
            const QString family = names->currentText();
            // A merge changes just the properties set on f, so size, weight and italics within the
            // selection stay as they are.
            QTextCharFormat f;
            f.setFontFamilies({family});
            editor()->textCursor().mergeCharFormat(f);
            editor()->mergeCurrentCharFormat(f);
            // The sizes on offer depend on the font, so the size box is refilled and shows no size
            // afterwards.
            _fillfontsize(family);
            markChanged();
        });
    }
    if (sizes)
        connect(sizes, &QComboBox::activated, this, [this, sizes] {
            // Text that is not a whole number, such as an empty entry or 10.5, leaves the format
            // alone.
            bool ok = false;
            const int size = sizes->currentText().toInt(&ok);
            if (!ok)
                return;
            QTextCharFormat f;
            f.setFontPointSize(size);
            editor()->mergeCurrentCharFormat(f);
            markChanged();
        });
}

void FsEditor::_fillfontsize(const QString& fontName) {
    auto* sizes = toolbar_ ? toolbar_->findChild<QComboBox*>(QStringLiteral("cboFontSize")) : nullptr;
    if (!sizes)
        return;
    // Emptying and refilling the box changes its index several times; the blocker keeps those
    // signals from listeners until the function returns.
    const QSignalBlocker block(sizes);
    sizes->clear();
    if (fontName.isEmpty())
        return;
    if (QFontDatabase::isScalable(fontName)) {
        for (int i = 1; i <= 24; ++i)
            sizes->addItem(QString::number(i));
    } else {
        for (int size : QFontDatabase::pointSizes(fontName))
            sizes->addItem(QString::number(size));
    }
    sizes->setCurrentIndex(-1);
}

// Switches the text control and the toolbar together, so that nothing can be typed while no
// document is open. The toolbar is absent when there was no main window.
void FsEditor::setDocumentControls(bool enabled) {
    if (QTextEdit* text = editor())
        text->setEnabled(enabled);
    if (!toolbar_)
        return;
    for (const char* name : kDocumentControls)
        if (auto* action = toolbar_->findChild<QAction*>(QLatin1String(name)))
            action->setEnabled(enabled);
    for (const char* name : {"cboFontName", "cboFontSize"})
        if (auto* box = toolbar_->findChild<QComboBox*>(QLatin1String(name)))
            box->setEnabled(enabled);
}

void FsEditor::setCaption() {
    if (form_)
        form_->setWindowTitle(QStringLiteral("Texteditor - ") + _bezeichn.trimmed());
}

// Returns to the state without a document. Form, sender and margins keep their old values here;
// takeOver and openLetter both set them before the next letter is worked on.
void FsEditor::clearDocument() {
    // The text control reports its emptying as a change; while loading_ is set, markChanged
    // ignores that.
    loading_ = true;
    if (QTextEdit* text = editor())
        text->clear();
    loading_ = false;
    document_ = Document::None;
    rowId_ = 0;
    _new_dokument = false;
    _text_changed = false;
    _bezeichn = QStringLiteral("Unbenannt");
    setCaption();
    setDocumentControls(false);
}

// Changes count only when they come from the user and a document is open.
void FsEditor::markChanged() {
    if (!loading_ && document_ != Document::None)
        _text_changed = true;
}

// ---- the functions ------------------------------------------------------------------------------

void FsEditor::_do_function(const QString& code) {
    // These codes work without a document: new, open, close and show or hide the toolbar. The
    // others are dropped silently, so the functions behind them can rely on an open document. An
    // unknown code does nothing.
    static const QStringList always = {"11", "12", "19", "23"};
    if (document_ == Document::None && !always.contains(code))
        return;
    if (code == QLatin1String("11"))
        newLetter();
    else if (code == QLatin1String("12"))
        openLetter();
    else if (code == QLatin1String("13"))
        askSave();
    else if (code == QLatin1String("14"))
        deleteLetter();
    else if (code == QLatin1String("16"))
        print();
    else if (code == QLatin1String("17"))
        mailMerge();
    else if (code == QLatin1String("19")) {
        if (form_) {
            // Inside an MDI frame the frame has to be closed, as closing just the form would leave
            // the frame standing.
            auto* sub = qobject_cast<QMdiSubWindow*>(form_->parentWidget());
            sub ? sub->close() : form_->close();
        }
    } else if (code == QLatin1String("21"))
        settings_->openFor(_new_dokument);
    else if (code == QLatin1String("23"))
        toggleToolbar();
    else if (code == QLatin1String("311"))
        fontDialog();
    else if (code == QLatin1String("313"))
        toggle(Bold);
    else if (code == QLatin1String("314"))
        toggle(Italic);
    else if (code == QLatin1String("315"))
        toggle(Underline);
    else if (code == QLatin1String("321"))
        align(Qt::AlignLeft);
    else if (code == QLatin1String("322"))
        align(Qt::AlignHCenter);
    else if (code == QLatin1String("323"))
        align(Qt::AlignRight);
    else if (code == QLatin1String("325"))
        indent(-kIndentStep);
    else if (code == QLatin1String("326"))
        indent(kIndentStep);
    else if (code == QLatin1String("328"))
        bullets();
}

// An unchanged letter passes without a question. Yes passes only if the save succeeds, No passes
// and leaves the change flag set, and Cancel stops the caller.
bool FsEditor::_checkdata() {
    if (!_text_changed)
        return true;
    const ui::Answer answer =
        ui::messageBox(QStringLiteral("Änderungen speichern?"), QStringLiteral("Schließen"),
                       ui::Icon::Question, ui::Buttons::YesNoCancel);
    if (answer == ui::Answer::Yes)
        return save();
    return answer == ui::Answer::No;
}

// Asks first like _checkdata and may therefore return true without writing; save is the one that
// writes at once.
bool FsEditor::_savedoc() {
    return _checkdata();
}

bool FsEditor::save() {
    Brief b;
    // Id 0 stands for a letter that has no row yet.
    b.id = document_ == Document::Stored ? rowId_ : 0;
    b.bezeichn = _bezeichn;
    b.vordruck = _vordruck;
    // The plain text is stored beside the RTF because openLetter falls back to it when the RTF
    // cannot be read.
    b.text = editor()->toPlainText();
    // Latin-1 maps each byte to the character of the same value, so the RTF bytes pass through the
    // string unchanged and openLetter gets them back with toLatin1.
    b.rtftext = QString::fromLatin1(platform::rtf::write(*editor()->document()));
    b.links = linksCm_;
    b.rechts = rechtsCm_;
    b.absender = _absender;
    if (!save_brief(app::oApp().db(), b)) {
        // The change flag stays: the text is still unsaved, and closing must still ask.
        ui::messageBox(QStringLiteral("Speichern fehlgeschlagen."), kSpeichern, ui::Icon::Information);
        return false;
    }
    ui::messageBox(QStringLiteral("Daten gespeichert."), kSpeichern, ui::Icon::Information);
    _text_changed = false;
    _new_dokument = false;
    document_ = Document::Stored;
    // For a new letter this is the id that save_brief has left in b. Later saves and the deletion
    // address the row by it.
    rowId_ = b.id;
    return true;
}

// A stored letter whose row cannot be loaded gets the defaults as well, without a message.
Brief FsEditor::settingsValues(bool forNew) const {
    if (!forNew && document_ == Document::Stored) {
        auto stored = load_brief(app::oApp().db(), rowId_);
        if (stored && stored.value())
            return *stored.value();
    }
    Brief defaults;
    defaults.bezeichn = QStringLiteral("Unbekannt");
    defaults.vordruck = QStringLiteral("Blanko A4");
    defaults.links = 2.0;
    defaults.rechts = 2.0;
    defaults.absender = QStringLiteral("Absender");
    return defaults;
}

void FsEditor::takeOver(bool forNew, const QString& name, const QString& vordruck, double linksCm,
                        double rechtsCm, const QString& absender) {
    _bezeichn = name;
    _vordruck = vordruck;
    _absender = absender;
    linksCm_ = linksCm;
    rechtsCm_ = rechtsCm;
    // The conversion cuts off fractions: 2.0 cm give 76 units, 2.54 cm give 96.52 and so 96. The
    // centimetre values are kept separately and are what save writes, so this loss does not reach
    // the row.
    _links = int(linksCm * kUnitsPerCm);
    _rechts = int(rechtsCm * kUnitsPerCm);
    setCaption();
    if (forNew || _new_dokument) {
        loading_ = true;
        editor()->clear();
        loading_ = false;
        document_ = Document::New;
        rowId_ = 0;
        _new_dokument = true;
        setDocumentControls(true);
        // The emptied text has a single paragraph, so formatting the one at the cursor is enough;
        // paragraphs typed after it inherit its margins.
        applyMargins(false);
    } else {
        applyMargins(true);
    }
    // Set directly and last: settings alone already count as something to save, even if no text
    // has been typed.
    _text_changed = true;
}

// Alignment and list membership survive the merge, but with wholeText each paragraph gets the same
// left margin, which also replaces what indent had added.
void FsEditor::applyMargins(bool wholeText) {
    QTextCursor cursor = editor()->textCursor();
    if (wholeText)
        cursor.select(QTextCursor::Document);
    QTextBlockFormat f;
    f.setLeftMargin(_links);
    f.setRightMargin(_rechts);
    loading_ = true;
    cursor.mergeBlockFormat(f);
    loading_ = false;
    form_->selectionMoved();
}

// The present letter stays in the editor until takeOver is called, so leaving the settings window
// without taking over loses nothing.
void FsEditor::newLetter() {
    if (!_checkdata())
        return;
    settings_->openFor(true);
}

// The editor is not touched until the row has been read, so a cancelled choice, a failed load or a
// missing row leaves the present letter as it was.
void FsEditor::openLetter() {
    if (!_checkdata())
        return;
    const auto id = FrmBriefe::pick(form_);
    if (!id)
        return;
    auto stored = load_brief(app::oApp().db(), *id);
    if (!stored) {
        ui::showErrorBox(stored.error(), QStringLiteral("fs_editor"));
        return;
    }
    if (!stored.value())
        return;
    const Brief& b = *stored.value();
    loading_ = true;
    if (!platform::rtf::read(b.rtftext.toLatin1(), *editor()->document()))
        editor()->setPlainText(b.text);
    loading_ = false;
    // textCursor returns a copy, so the move takes effect only when the cursor is set back.
    QTextCursor start = editor()->textCursor();
    start.movePosition(QTextCursor::Start);
    editor()->setTextCursor(start);
    editor()->setEnabled(true);
    _bezeichn = b.bezeichn.trimmed();
    _vordruck = b.vordruck.trimmed();
    _absender = b.absender.trimmed();
    linksCm_ = b.links;
    rechtsCm_ = b.rechts;
    _links = int(b.links * kUnitsPerCm);
    _rechts = int(b.rechts * kUnitsPerCm);
    setCaption();
    setDocumentControls(true);
    document_ = Document::Stored;
    rowId_ = b.id;
    _new_dokument = false;
    // A letter just loaded has nothing to save.
    _text_changed = false;
}

void FsEditor::askSave() {
    _checkdata();
}

void FsEditor::deleteLetter() {
    if (ui::messageBox(QStringLiteral("Aktuelles Dokument löschen?"), QStringLiteral("Löschen"),
                       ui::Icon::Question, ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    if (document_ == Document::Stored) {
        auto stored = stored_bezeichn(app::oApp().db(), rowId_);
        // The row is deleted only if its stored name still equals the name in the editor. After
        // renaming "Einladung" to "Absage" in the settings without saving, the row stays and just
        // the editor is emptied.
        if (stored && stored.value() && *stored.value() == engine::rtrimBlanks(_bezeichn.trimmed()))
            if (engine::Status s = delete_brief(app::oApp().db(), rowId_); !s)
                ui::showErrorBox(s.error(), QStringLiteral("fs_editor"));
    }
    clearDocument();
}

void FsEditor::print() {
    // The answer does not hold up the print: what is printed is the text in the editor, saved or
    // not.
    if (_text_changed)
        _checkdata();
    QPrinter printer(QPrinter::HighResolution);
    if (!ui::Dialogs::instance().choosePrinter(printer, QStringLiteral("Drucken"), ui::PrintPages::All))
        return;
    const QTextCursor cursor = editor()->textCursor();
    if (cursor.hasSelection()) {
        QTextDocument selection;
        // List indents are multiples of the document's indent width, so without this a printed
        // selection would use Qt's default width and not the editor's.
        selection.setIndentWidth(editor()->document()->indentWidth());
        QTextCursor(&selection).insertFragment(cursor.selection());
        letterPrintJob()(selection, printer);
    } else {
        letterPrintJob()(*editor()->document(), printer);
    }
    if (printer.printerState() == QPrinter::Error)
        ui::showErrorBox(1, __LINE__, QStringLiteral("fs_editor.print"), QString(),
                         QStringLiteral("Der Brief konnte nicht gedruckt werden."));
}

void FsEditor::mailMerge() {
    _sortstring = FrmSbsort::ask(form_);
    // "NoPrint", in upper or lower case, is the dialog's word for not printing; another value is
    // kept as the order for the run.
    if (_sortstring.compare(QStringLiteral("NoPrint"), Qt::CaseInsensitive) != 0)
        _text_merge();
}

void FsEditor::toggleToolbar() {
    // The menu mark holds the state and the toolbar follows it, so both agree after each call.
    const bool marked = frame::menus::isMarked(QStringLiteral("ansicht"), 3);
    frame::menus::setMark(QStringLiteral("ansicht"), 3, !marked);
    if (toolbar_)
        toolbar_->setVisible(!marked);
}

void FsEditor::fontDialog() {
    QTextCursor cursor = editor()->textCursor();
    const auto font =
        ui::Dialogs::instance().chooseFont(cursor.charFormat().font(), QStringLiteral("Schriftart"));
    if (!font)
        return;
    QTextCharFormat f;
    f.setFontFamilies({font->family()});
    // Sizes are cut to whole points: 10.5 becomes 10.
    f.setFontPointSize(int(font->pointSizeF()));
    f.setFontWeight(font->bold() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(font->italic());
    editor()->mergeCurrentCharFormat(f);
    markChanged();
    form_->selectionMoved();
}

void FsEditor::toggle(int what) {
    // The format at the cursor decides for the whole selection, so a mixed selection becomes
    // uniform. Weights above bold count as bold and go back to normal.
    const QTextCharFormat now = editor()->currentCharFormat();
    QTextCharFormat f;
    if (what == Bold)
        f.setFontWeight(now.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    else if (what == Italic)
        f.setFontItalic(!now.fontItalic());
    else
        f.setFontUnderline(!now.fontUnderline());
    editor()->mergeCurrentCharFormat(f);
    markChanged();
}

void FsEditor::align(Qt::Alignment alignment) {
    editor()->setAlignment(alignment);
    markChanged();
}

void FsEditor::indent(int step) {
    QTextCursor cursor = editor()->textCursor();
    const qreal now = cursor.blockFormat().leftMargin();
    // The left margin of the letter is the limit for stepping back. With _links at 76 a step right
    // gives 100, a step left returns to 76, and a further one is ignored.
    if (step < 0 && now <= _links)
        return;
    QTextBlockFormat f;
    f.setLeftMargin(now + step);
    cursor.mergeBlockFormat(f);
    form_->selectionMoved();
}

void FsEditor::bullets() {
    QTextCursor cursor = editor()->textCursor();
    if (QTextList* list = cursor.currentList()) {
        QTextDocument* doc = editor()->document();
        // selectionStart and selectionEnd are in text order whichever way the selection was made.
        // Without a selection both lie in the same paragraph and the loop runs once.
        QTextBlock block = doc->findBlock(cursor.selectionStart());
        const QTextBlock last = doc->findBlock(cursor.selectionEnd());
        for (; block.isValid(); block = block.next()) {
            if (block.textList())
                block.textList()->remove(block);
            if (block == last)
                break;
        }
        // Taking a block out of a list adds the list's indent to the block's own, so the indent
        // has to be reset for the text to return to the margin.
        QTextBlockFormat f;
        f.setIndent(0);
        cursor.mergeBlockFormat(f);
        Q_UNUSED(list);
    } else {
        QTextListFormat f;
        f.setStyle(QTextListFormat::ListDisc);
        f.setIndent(1); // one indent width: kBulletIndent
        cursor.createList(f);
    }
    markChanged();
}

bool FsEditor::closing() {
    // A second call neither asks again nor gives the frame back twice.
    if (released_)
        return true;
    if (!_checkdata())
        return false;
    released_ = true;
    if (settings_)
        settings_->hide();
    delete toolbar_;
    if (QMainWindow* window = mainWindow()) {
        if (modeToolbar_) {
            window->addToolBar(Qt::TopToolBarArea, modeToolbar_);
            modeToolbar_->show();
        }
        app::oApp().loadMenu(QStringLiteral("mv_menu"));
    }
    return true;
}

// The open window is looked up as "myForm", not under the name registered here. The factory
// returns null both when an editor is already open and when create fails, so null alone is no sign
// of an error.
void registerEditorForms() {
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_txteditor"), [](const QVariantList&) -> QWidget* {
            // One editor at a time: another "Schreiben" brings the open one to the front.
            if (QWidget* open = ui::FormRegistry::instance().find(QStringLiteral("myForm"))) {
                if (QWidget* frame = qobject_cast<QMdiSubWindow*>(open->parentWidget()))
                    frame->raise();
                open->setFocus();
                return nullptr;
            }
            return FsEditor::create();
        });
}

} // namespace lists
