/*
 * Checks that a report name leads to a layout file, asks for an output mode, and runs the report
 * once OK is pressed. PrintReport::create makes the checks before a dialog exists; ok then sends
 * control to one handler per mode. Preview and printer share buildDocument, which loads the layout
 * and paginates it over the selected cursor, while PDF goes through erstellepdf and the text
 * outputs read the cursor directly. The selected cursor is shared with the caller, so a run that
 * narrows it must put its filter and row back before returning.
 */
#include "forms/print_report.h"

#include "app/app.h"
#include "engine/DataSession.h"
#include "forms/pdf_output.h"
#include "forms/report_direct.h"
#include "forms/report_files.h"
#include "report/CursorSource.h"
#include "report/Layout.h"
#include "report/Paginator.h"
#include "report/PainterBackend.h"
#include "report/ReportPreview.h"
#include "report/TextWriter.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace forms {
namespace {

const QString kDrucken = QStringLiteral("Drucken");
const QString kHinweis = QStringLiteral("Hinweis");

// Restricts a cursor by a further condition for the length of a report run, then gives it back its
// own filter and its row.
class ScopedCondition {
public:
    // A null cursor is accepted: apply then changes nothing, applied_ stays false and the
    // destructor returns before it touches the pointer.
    explicit ScopedCondition(engine::Cursor* cursor) : cursor_(cursor) {}
    ~ScopedCondition() {
        if (!applied_)
            return;
        (void)cursor_->setFilter(saved_);
        // The filter goes back first and the row second, so a move caused by the run or by
        // setFilter is undone last. A saved record number of 0 is not restored.
        if (recNo_ != 0 && cursor_->recNo() != recNo_)
            (void)cursor_->goTo(recNo_);
    }
    // A copy would give the filter and row back a second time, possibly after someone else had
    // changed them.
    ScopedCondition(const ScopedCondition&) = delete;
    ScopedCondition& operator=(const ScopedCondition&) = delete;

    // Answers success without touching the cursor when there is no cursor or no condition.
    // Otherwise filter and row are saved before the new filter is set, because the destructor can
    // only give back what was read beforehand.
    engine::Status apply(const engine::Filter& condition) {
        if (!cursor_ || condition.isEmpty())
            return {};
        saved_ = cursor_->filter();
        recNo_ = cursor_->recNo();
        // The condition is joined to the cursor's own filter, so a run can narrow the visible rows
        // but never widen them: with 10 rows visible and 3 of them meeting the condition, 3 are
        // reported.
        engine::Status s = cursor_->setFilter(saved_ && condition);
        applied_ = s.ok();
        return s;
    }

private:
    engine::Cursor* cursor_;
    engine::Filter saved_;
    int64_t recNo_ = 0;
    bool applied_ = false;
};

void showReportError(const report::Status& s) {
    ui::showErrorBox(0, 0, QStringLiteral("print_report"), s.detail, s.message);
}

struct Preset {
    QString file;
    QString filter;
};

// The file pattern serves both as the name suggested in the save dialog and as the mark by which
// saveAs recognises an unchanged suggestion. Modes other than the control file and PDF get the
// text preset.
Preset presetFor(int mode) {
    if (mode == PrintReport::Steuerdatei)
        return {QStringLiteral("*.CSV"), QStringLiteral("CSV-Datei (*.CSV)")};
    if (mode == PrintReport::PdfDokument)
        return {QStringLiteral("*.PDF"), QStringLiteral("PDF-Datei (*.PDF)")};
    return {QStringLiteral("*.TXT"), QStringLiteral("Textdatei (*.TXT)")};
}

} // namespace

QString noReportText() {
    return QStringLiteral("Der zu druckende Bericht muss in der cReport-Eigenschaft des Formulars angegeben "
                          "sein oder als Parameter übergeben werden.");
}

// A missing name and a blank one are refused alike. The layout is looked up before construction,
// so a dialog that opens already has a path for buildDocument to load. The caller must handle
// nullptr, and the user has then already seen the reason.
PrintReport* PrintReport::create(const std::optional<QString>& report, const engine::Filter& filter,
                                 engine::DataSession* session, const report::ReportContext& context,
                                 QWidget* parent) {
    const QString name = report ? *report : QString();
    if (name.trimmed().isEmpty()) {
        ui::messageBox(noReportText(), kDrucken, ui::Icon::None);
        return nullptr;
    }
    const QString layoutPath = findLayout(name);
    if (layoutPath.isEmpty()) {
        ui::messageBox(QStringLiteral("Die Berichtsdatei '") + name +
                           QStringLiteral("' ist nicht vorhanden.\n\nSie müssen eine gültige Berichtsdatei "
                                          "angeben, die in der cReport-Eigenschaft des Formulars gedruckt "
                                          "oder als Parameter übergeben wird."),
                       kDrucken, ui::Icon::None);
        return nullptr;
    }
    return new PrintReport(name, layoutPath, filter, session, context, parent);
}

// The context passes through withRunValues once, here, so the preview, printer and PDF runs of one
// dialog all work with the same context_.
PrintReport::PrintReport(const QString& report, const QString& layoutPath, const engine::Filter& filter,
                         engine::DataSession* session, const report::ReportContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      cReport(report), cFilter(filter), layoutPath_(layoutPath), session_(session),
      context_(withRunValues(context)), env1_(session, this) {
    setObjectName(QStringLiteral("print_report"));
    setWindowTitle(QStringLiteral("Bericht drucken"));
    setModal(true);

    auto* lbl = new QLabel(QStringLiteral(" Berichtsausgabe"), this);
    lbl->setObjectName(QStringLiteral("lblReportOutput"));
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("opgReportOutput"));
    auto* boxLayout = new QVBoxLayout(box);
    group_ = new QButtonGroup(this);
    const QStringList captions = {QStringLiteral("Seitenansicht"), QStringLiteral("Drucker"),
                                  QStringLiteral("Datei"), QStringLiteral("Steuerdatei für Seriendruck"),
                                  QStringLiteral("PDF-Dokument")};
    // Button ids start at 1 to match Mode, so the captions must stay in the order of that enum:
    // index 3, the mail merge caption, gets id 4, which is Steuerdatei. A caption inserted in the
    // middle would send the later options to the wrong handler in ok.
    for (int i = 0; i < captions.size(); ++i) {
        auto* option = new QRadioButton(captions[i], box);
        option->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        group_->addButton(option, i + 1);
        boxLayout->addWidget(option);
    }
    // Checking a button from code does not emit idClicked, so modeClicked does not run here. The
    // file name field and its button are therefore created disabled below, as the preview needs no
    // file.
    group_->button(Seitenansicht)->setChecked(true);
    connect(group_, &QButtonGroup::idClicked, this, &PrintReport::modeClicked);

    auto* label2 = new QLabel(QStringLiteral("Dateiname:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    txtFileName_ = new QLineEdit(this);
    txtFileName_->setObjectName(QStringLiteral("txtFileName"));
    txtFileName_->setEnabled(false);
    cmdSaveAs_ = new QPushButton(QStringLiteral("..."), this);
    cmdSaveAs_->setObjectName(QStringLiteral("cmdSaveAs"));
    cmdSaveAs_->setEnabled(false);
    // Push buttons in a QDialog are auto-default, so one with the focus would take the Enter key
    // from OK. The cancel button is set the same way.
    cmdSaveAs_->setAutoDefault(false);
    connect(cmdSaveAs_, &QPushButton::clicked, this, &PrintReport::saveAs);

    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &PrintReport::ok);
    auto* cmdCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(label2);
    fileRow->addWidget(txtFileName_, 1);
    fileRow->addWidget(cmdSaveAs_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl);
    layout->addWidget(box);
    layout->addLayout(fileRow);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

int PrintReport::value() const {
    return group_->checkedId();
}

// The click signal is not emitted by setChecked, so modeClicked is called by hand to keep the file
// name field in step. A number without a button, such as 9, leaves the choice as it was.
void PrintReport::setValue(int mode) {
    if (QAbstractButton* b = group_->button(mode)) {
        b->setChecked(true);
        modeClicked(mode);
    }
}

// Only the enabled state changes; a name already typed stays in the field when the mode is
// switched and is used again if a file mode is chosen later.
void PrintReport::modeClicked(int mode) {
    const bool file = mode == Datei || mode == Steuerdatei || mode == PdfDokument;
    txtFileName_->setEnabled(file);
    cmdSaveAs_->setEnabled(file);
}

void PrintReport::saveAs() {
    const Preset preset = presetFor(value());
    const auto chosen = ui::Dialogs::instance().saveFile(QStringLiteral("Speichern unter"),
                                                         absoluteUserPath(preset.file), preset.filter);
    // Confirming the untouched pattern counts as no choice: in mode Datei a result whose file name
    // is still "*.TXT" is dropped, as is a cancelled dialog, and the field keeps its text.
    if (!chosen || chosen->trimmed().isEmpty() || QFileInfo(*chosen).fileName() == preset.file)
        return;
    txtFileName_->setText(QDir::toNativeSeparators(*chosen));
    txtFileName_->setFocus();
}

// The layout is loaded before the cursor is narrowed, so an unreadable layout leaves the cursor
// alone. Pagination finishes while the condition is in force, and every return after that puts the
// cursor back.
report::Status PrintReport::buildDocument(report::Document& out) {
    report::Layout layout;
    if (report::Status s = layout.load(layoutPath_); !s)
        return s;
    ScopedCondition condition(session_ ? session_->selected() : nullptr);
    if (engine::Status s = condition.apply(cFilter); !s)
        return report::Status::failure(s.error().message, s.error().detail);
    // Declared after the condition, so the row source is destroyed before the cursor gets its old
    // filter back.
    const auto rows = selectedRows(session_);
    return report::paginate(layout, *rows, context_, out);
}

// Works from the given name and not from layoutPath_, so it can print another report than the
// dialog's own. A condition that cannot be set is reported here and ends the run; nomsg is only
// handed on to printpdf.
bool PrintReport::erstellepdf(const QString& reportname, const QString& pdffile, bool nomsg) {
    ScopedCondition condition(session_ ? session_->selected() : nullptr);
    if (engine::Status s = condition.apply(cFilter); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("erstellepdf"));
        return false;
    }
    const auto rows = selectedRows(session_);
    return printpdf(reportname, pdffile, nomsg, *rows, context_);
}

void PrintReport::ok() {
    // create has tested the name already, but cReport is public and may have been changed since.
    if (cReport.trimmed().isEmpty()) {
        ui::messageBox(noReportText(), kDrucken, ui::Icon::None);
        reject();
        return;
    }
    switch (value()) {
    case Drucker:
        printer();
        break;
    case Datei:
        textFile(false);
        break;
    case Steuerdatei:
        textFile(true);
        break;
    case PdfDokument:
        pdf();
        break;
    default:
        preview();
        break;
    }
}

// The dialog is hidden first, so that it does not stand in front of the preview or an error box.
// Only a failure to build the document rejects; closing the preview accepts.
void PrintReport::preview() {
    hide();
    report::Document document;
    report::Status s = buildDocument(document);
    if (!s) {
        showReportError(s);
        reject();
        return;
    }
    // The document is moved into the preview and must not be used afterwards. The preview gets the
    // dialog's parent as its own, because the dialog itself is hidden by now.
    report::ReportPreview view(std::move(document), true, parentWidget());
    askPrinterThroughDialogs(view);
    view.exec();
    accept();
}

void PrintReport::printer() {
    hide();
    report::Document document;
    report::Status s = buildDocument(document);
    if (!s) {
        showReportError(s);
        reject();
        return;
    }
    QPrinter device(QPrinter::HighResolution);
    // Printing is tried only after a printer was chosen, so cancelling the choice shows no failure
    // message. In either case the dialog ends as accepted.
    if (ui::Dialogs::instance().choosePrinter(device, kDrucken, ui::PrintPages::Choosable) &&
        !report::printDocument(document, device))
        ui::messageBox(QStringLiteral("Der Bericht konnte nicht gedruckt werden."), kDrucken,
                       ui::Icon::Information);
    accept();
}

// Without a file name the dialog stays open for another try, while declining to overwrite, or
// having no fields or cursor, closes it as rejected. cFilter is not applied on this path.
void PrintReport::textFile(bool mailMerge) {
    const QString name = txtFileName_->text().trimmed();
    if (name.isEmpty()) {
        ui::messageBox(QStringLiteral("Sie müssen einen Dateinamen eingeben."), kDrucken, ui::Icon::None);
        txtFileName_->setFocus();
        return;
    }
    // The existence test and the writing both use this resolved path; the messages show the name
    // as the user typed it.
    const QString path = absoluteUserPath(name);
    if (QFileInfo::exists(path)) {
        const QString question = QStringLiteral("Datei ") + name +
                                 (mailMerge ? QStringLiteral(" ist bereits vorhanden.\n\nÜberschreiben?")
                                            : QStringLiteral(" bereits vorhanden.\n\nÜberschreiben?"));
        if (ui::messageBox(question, kDrucken, ui::Icon::Question, ui::Buttons::OkCancel) != ui::Answer::Ok) {
            reject();
            return;
        }
    }
    const auto& felder = app::oApp()._felder;
    engine::Cursor* cursor = session_ ? session_->selected() : nullptr;
    // This test must come before the cursor is dereferenced below. Of the field list it looks at
    // the first name only, so a list starting with a blank name counts as having no fields.
    if (felder.empty() || felder.front().name.trimmed().isEmpty() || !cursor) {
        ui::messageBox(mailMerge ? QStringLiteral("Ausgabe in Steuerdatei nicht möglich.")
                                 : QStringLiteral("Ausgabe in Textdatei nicht möglich."),
                       kHinweis, ui::Icon::Information);
        reject();
        return;
    }
    QStringList fields;
    for (const engine::FieldDef& f : felder)
        fields.append(f.name.trimmed());

    hide();
    const report::CursorSource rows(*cursor);
    const report::Status s = report::writeTextFile(
        rows, fields, mailMerge ? report::TextFileKind::MailMerge : report::TextFileKind::Delimited, path);
    // The dialog is closed as accepted whether or not the file was written; the result is told
    // afterwards, either in the error box or in the closing message.
    accept();
    if (!s) {
        showReportError(s);
        return;
    }
    ui::messageBox(QStringLiteral("Datei ") + name + QStringLiteral(" erstellt."), kDrucken,
                   ui::Icon::Information);
}

// The name is tested before the printer driver flag, so an empty field keeps the dialog open,
// whereas a missing driver closes it.
void PrintReport::pdf() {
    const QString name = txtFileName_->text().trimmed();
    if (name.isEmpty()) {
        ui::messageBox(QStringLiteral("Sie müssen einen Dateinamen eingeben."), kDrucken, ui::Icon::None);
        txtFileName_->setFocus();
        return;
    }
    if (!app::oApp().pdf_printer_treiber_ok) {
        ui::messageBox(QStringLiteral("PDF Dokument kann nicht erstellt werden.\nDrucker ZORV-PDF ist nicht "
                                      "oder nicht korrekt installiert."),
                       kHinweis, ui::Icon::Information);
        reject();
        return;
    }
    hide();
    // The caller's name may carry a folder and extension, but erstellepdf takes the bare form:
    // "reports\mitgl_stamm.frx" is passed as "mitgl_stamm".
    erstellepdf(bareReportName(cReport), absoluteUserPath(name), false);
    accept();
}

} // namespace forms
