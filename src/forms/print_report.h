// The report output dialog "Bericht drucken": a report layout run over the selected cursor of the
// caller's data session to the preview, the printer, a semicolon-separated text file, a CSV control
// file for a mail merge, or a PDF document.
//
// The preview and printer runs, and the PDF run, print only the rows that also satisfy the row
// condition cFilter; the two file outputs write every row the selected cursor shows under its own
// filter, with the fields of oApp._felder.
#pragma once

#include "engine/Filter.h"
#include "forms/env.h"
#include "report/DataSource.h"
#include "report/Document.h"
#include "report/Status.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QLineEdit;
class QPushButton;

namespace engine {
class DataSession;
}

namespace forms {

class PrintReport : public QDialog {
    Q_OBJECT
public:
    // Values of the output group opgReportOutput.
    enum Mode { Seitenansicht = 1, Drucker = 2, Datei = 3, Steuerdatei = 4, PdfDokument = 5 };

    // Opens the dialog for a report and a row condition (an empty filter: every row). Refuses
    // with its message, answering nullptr, when no report is given or its layout file is missing.
    static PrintReport* create(const std::optional<QString>& report, const engine::Filter& filter,
                               engine::DataSession* session, const report::ReportContext& context = {},
                               QWidget* parent = nullptr);

    QString cReport;        // the report as the caller named it
    engine::Filter cFilter; // the row condition of the report run

    int value() const; // the chosen output mode
    // Chooses an output mode as a click on its option does.
    void setValue(int mode);

    // The PDF run: the layout `reportname` (bare name) of the reports folder over the selected
    // cursor, restricted by cFilter, into `pdffile`.
    bool erstellepdf(const QString& reportname, const QString& pdffile, bool nomsg);

    // The report's pages over the selected cursor, restricted by cFilter.
    report::Status buildDocument(report::Document& out);

private:
    PrintReport(const QString& report, const QString& layoutPath, const engine::Filter& filter,
                engine::DataSession* session, const report::ReportContext& context, QWidget* parent);

    void modeClicked(int mode);
    void saveAs();
    void ok();
    void preview();
    void printer();
    void textFile(bool mailMerge);
    void pdf();

    QString layoutPath_;
    engine::DataSession* session_;
    report::ReportContext context_;
    Env env1_;
    QButtonGroup* group_ = nullptr;
    QLineEdit* txtFileName_ = nullptr;
    QPushButton* cmdSaveAs_ = nullptr;
};

// The text of the refusal when no report is given.
QString noReportText();

} // namespace forms
