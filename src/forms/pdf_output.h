// PDF output: a report becomes a PostScript file through the report engine's PostScript back end,
// and Ghostscript's pdfwrite device turns that file into the PDF.
//
// PDFListener runs one such conversion: it keeps a queue of reports, writes Ghostscript's command
// file into the Ghostscript folder, starts Ghostscript (with -dSAFER) and streams the PostScript of
// the reports into it while their pages are laid out. Ghostscript writes beside the target, and its
// PDF replaces the target only when it ended well (a run that takes no input for timeoutMs counts
// as failed); the temporary files are removed again, whether the conversion succeeded or not.
//
// printpdf is the entry point the forms use (env.printpdf): it checks its arguments and the layout,
// runs a listener and opens the finished PDF through platform::Shell.
#pragma once

#include "platform/Ghostscript.h"
#include "report/DataSource.h"
#include "report/Document.h"
#include "report/Layout.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace forms {

// The error number of the listener's error texts.
inline constexpr int kPdfListenerError = 1098;

// A unique name for temporary files: ten characters, an underscore first; no two names made in one
// run of the program are equal.
QString uniqueName();

class PDFListener {
public:
    PDFListener();
    ~PDFListener();
    PDFListener(const PDFListener&) = delete;
    PDFListener& operator=(const PDFListener&) = delete;

    // The listener's name in its error texts.
    static inline const QString kApplicationName = QStringLiteral("PDF Listener");

    // The Ghostscript folder: holds the temporary files of a run (created when missing) and may
    // hold a copy of Ghostscript (see platform::Ghostscript). Only a non-empty text is taken; it is
    // stored trimmed, with '/' separators and a trailing '/'.
    const QString& gslocation() const { return gslocation_; }
    void setGslocation(const QString& folder);

    // The PDF to write; ".PDF" is added at the run when it has no extension.
    QString targetFileName;
    // true: temporary files go to the recycle bin instead of being deleted.
    bool retaintempfiles = false;
    // How long Ghostscript may take no input, and take to finish after the last byte.
    int timeoutMs;

    // Queues a layout file to be run over `data` with `context`; both must outlive the run.
    void AddReport(const QString& layoutPath, const report::DataSource& data,
                   const report::ReportContext& context);
    // Queues pages that are already laid out.
    void AddDocument(report::Document document);
    int queueSize() const;

    // Prints the queue into one PDF. false: nothing to do, Ghostscript not found, or not started.
    // Afterwards lastErrorText() tells what failed (empty on success) and engineError() holds an
    // error of the report engine (layout unreadable, page layout failed), if one stopped the run.
    // With removeAfterRun the queue is emptied.
    bool RunReports(bool removeAfterRun = true);

    // The listener's last error text ("" when the last run succeeded).
    const QString& lastErrorText() const { return lastError_; }

    struct EngineError {
        int number = 0;
        QString message;
        QString detail;
    };
    const std::optional<EngineError>& engineError() const { return engineError_; }

    // The command file of the run, as last recorded (removed after a run).
    const QString& commandFile() const { return commandFile_; }

    // The line of the command file for `target` and the PostScript inputs (names without folder,
    // "-_" for standard input read in blocks); nullopt when a path cannot be written into a command file.
    static std::optional<QString> commandLine(const QString& target, const QStringList& inputNames);

private:
    struct Entry;
    bool LoadPrinterInfo();
    bool feed(platform::Ghostscript::Feed& gs, const std::vector<report::Layout>& layouts);
    bool ProcessPDF(const std::vector<report::Layout>& layouts);
    bool MakeGSCommandFile();
    void CleanupTempFiles();
    void setError(const QString& message);

    QString gslocation_;
    QString gsProgram_;
    std::vector<Entry> queue_;
    QString commandFile_;
    QString tempPdf_; // Ghostscript's output, beside the target
    QString lastError_;
    std::optional<EngineError> engineError_;
};

// The default Ghostscript folder of the program: GS in the working folder.
QString defaultGsFolder();

// Where printpdf finds its pieces.
struct PdfSettings {
    QString reportsFolder; // the layouts (<name>.json)
    QString gsFolder;      // the Ghostscript folder
    int timeoutMs = 0;     // 0: the default bound
};

// The settings of the run: the application's reports folder and Ghostscript folder.
PdfSettings defaultPdfSettings();

// The PDF run of env.printpdf: `report` is the layout's bare name (nullopt: called without
// arguments), `pdffile` the full path of the PDF. Messages go through ui::Dialogs. Answers false
// when it refuses before the run or the report engine fails (after the standard error box); true
// otherwise, also when the listener reported an error. `nomsg` is accepted without effect.
bool printpdf(const std::optional<QString>& report, const QString& pdffile, bool nomsg,
              const report::DataSource& data, const report::ReportContext& context,
              const PdfSettings& settings);
// The same with defaultPdfSettings().
bool printpdf(const std::optional<QString>& report, const QString& pdffile, bool nomsg,
              const report::DataSource& data, const report::ReportContext& context = {});

} // namespace forms
