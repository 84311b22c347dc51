/*
 * Turns queued reports into one PDF by streaming their PostScript to Ghostscript while the pages
 * are laid out. RunReports settles folder, program and target name and loads the layouts;
 * ProcessPDF then writes the command file, starts Ghostscript, lets feed send the queue in order
 * and renames the result over the target once it has passed its checks. Failures travel in two
 * members: lastError_ holds the text, engineError_ is set in addition when a layout or the
 * pagination failed, and printpdf chooses its message box by them.
 */
#include "forms/pdf_output.h"

#include "app/constants.h"
#include "forms/env.h"
#include "platform/Ghostscript.h"
#include "platform/PathLookup.h"
#include "platform/RenameOver.h"
#include "platform/Shell.h"
#include "report/Layout.h"
#include "report/Paginator.h"
#include "report/PostScriptWriter.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <atomic>

namespace forms {
namespace {

const QString kCaption = QStringLiteral("Create PDF-Dokument");
// Stands before the listener's error text in the box that reports a failed conversion.
const QString kErrorPrefix = QStringLiteral("Das PDF-Dokument konnte nicht erstellt werden.\n\n");

// The trailing slash lets callers append a bare file name directly; on Windows "C:\GS" becomes
// "C:/GS/".
QString withSlash(QString folder) {
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Whether Ghostscript left a PDF there: an empty or cut-off file must not replace a good one.
bool isPdf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.read(5).startsWith("%PDF-"))
        return false;
    // The end marker may be followed by a line end, so it is searched in the tail and not compared
    // at a fixed place. A file of 5000 bytes is read from offset 3976, one of 300 bytes from 0,
    // because max keeps the offset from going negative.
    f.seek(std::max<qint64>(0, f.size() - 1024));
    return f.read(1024).contains("%%EOF");
}

// An empty path means that no file was recorded. When the move to the recycle bin fails, the file
// is deleted instead, so it does not stay behind in the folder.
void removeFile(const QString& path, bool toTrash) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    if (toTrash && platform::Shell::moveToTrash(path))
        return;
    QFile::remove(path);
}

} // namespace

QString uniqueName() {
    // A random start for the run, then one step per name: nine base-36 digits hold 36^9 (about
    // 10^14) names, far more than the random start (below 2^40) and the names of a run can reach.
    static const quint64 start = QRandomGenerator::global()->generate64() & ((quint64(1) << 40) - 1);
    // Atomic, so that two threads asking at the same time still get different numbers.
    static std::atomic<quint64> counter{0};
    const quint64 n = start + counter++;
    // Padding keeps the length at ten characters: n = 35 gives "_00000000Z".
    return QLatin1Char('_') + QString::number(n, 36).toUpper().rightJustified(9, QLatin1Char('0'));
}

// One queued item, in one of two forms: a layout path with borrowed pointers to its data and
// context, or a finished document that the entry owns. In the second form both pointers stay null
// and must not be followed, so layoutPath has to be tested first.
struct PDFListener::Entry {
    QString layoutPath; // empty: `document` is already laid out
    const report::DataSource* data = nullptr;
    const report::ReportContext* context = nullptr;
    report::Document document;
};

PDFListener::PDFListener() : timeoutMs(platform::Ghostscript::kDefaultTimeoutMs) {}

PDFListener::~PDFListener() {
    // After a run that went to its end both paths are already empty, and this does nothing.
    CleanupTempFiles();
}

void PDFListener::setGslocation(const QString& folder) {
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty())
        return;
    gslocation_ = withSlash(trimmed);
}

void PDFListener::AddReport(const QString& layoutPath, const report::DataSource& data,
                            const report::ReportContext& context) {
    Entry e;
    e.layoutPath = layoutPath;
    e.data = &data;
    e.context = &context;
    queue_.push_back(std::move(e));
}

void PDFListener::AddDocument(report::Document document) {
    Entry e;
    e.document = std::move(document);
    queue_.push_back(std::move(e));
}

int PDFListener::queueSize() const {
    return int(queue_.size());
}

void PDFListener::setError(const QString& message) {
    // Gives for example "Fehler 1098 (PDF Listener): ...". The two texts are filled in by a single
    // arg call, so a "%1" inside the message, as a file name may contain, is not taken for a
    // placeholder.
    lastError_ = QStringLiteral("Fehler %1 (%2): %3").arg(kPdfListenerError).arg(kApplicationName, message);
}

std::optional<QString> PDFListener::commandLine(const QString& target, const QStringList& inputNames) {
    const std::optional<QString> output = platform::Ghostscript::commandFilePath(target);
    if (!output)
        return std::nullopt;
    // Ghostscript works through its arguments in order, so device and output file must stand
    // before the inputs. -dNOPAUSE keeps it from waiting after each page, and -dBATCH makes it
    // exit after the last input instead of prompting.
    QString line = QStringLiteral(" -q -dNOPAUSE ") + QStringLiteral("-sDEVICE=pdfwrite -sOutputFile=") +
                   *output + QStringLiteral(" -dBATCH  ");
    for (const QString& name : inputNames) {
        const std::optional<QString> input = platform::Ghostscript::commandFilePath(name);
        if (!input)
            return std::nullopt;
        line += QLatin1Char(' ') + *input + QLatin1Char(' ');
    }
    return line;
}

// Has to succeed before ProcessPDF, which needs both the folder and gsProgram_. mkpath also
// succeeds for a folder that already exists; an empty folder name is refused before it is tried.
bool PDFListener::LoadPrinterInfo() {
    // The Ghostscript folder takes the temporary files; Ghostscript itself comes from the
    // installation.
    if (gslocation_.isEmpty() || !QDir().mkpath(gslocation_)) {
        setError(QStringLiteral("Der Ghostscript-Ordner %1 kann nicht angelegt werden.")
                     .arg(QDir::toNativeSeparators(gslocation_)));
        return false;
    }
    const std::optional<QString> program = platform::Ghostscript::find(gslocation_);
    if (!program) {
        setError(QStringLiteral("Ghostscript wurde nicht gefunden."));
        return false;
    }
    gsProgram_ = *program;
    return true;
}

// Sends all entries through one PostScript stream, which is why they end up in a single PDF.
// `layouts` runs parallel to queue_; the slot of an already laid out document stays unused. false
// means that output was refused or that pagination failed, and engineError_ tells the two apart.
bool PDFListener::feed(platform::Ghostscript::Feed& gs, const std::vector<report::Layout>& layouts) {
    report::PostScriptStream ps([&gs](const char* data, qsizetype size) { return gs.write(data, size); });
    bool fed = true;
    const report::PageSink toGs = [&](const report::Page& page, const report::Document& document) {
        // `fed` lives outside the lambda, so a refused page is remembered whatever status paginate
        // returns; the loop then ends and the result is false.
        fed = ps.addPage(page, document);
        return fed;
    };
    for (size_t i = 0; i < queue_.size() && fed; ++i) {
        const Entry& e = queue_[i];
        if (e.layoutPath.isEmpty()) {
            for (const report::Page& page : e.document.pages)
                fed = fed && ps.addPage(page, e.document);
            continue;
        }
        report::Document pages;
        const report::Status s = report::paginate(layouts[i], *e.data, *e.context, pages, toGs);
        if (!s) {
            engineError_ = EngineError{kPdfListenerError, s.message, s.detail};
            return false;
        }
    }
    // The stream is finished only when every page was taken.
    return fed && ps.finish();
}

// Needs tempPdf_, which ProcessPDF therefore chooses first.
bool PDFListener::MakeGSCommandFile() {
    // Ghostscript reads the PostScript from its standard input in blocks ("-_") and writes beside the target.
    const std::optional<QString> line = commandLine(tempPdf_, {QStringLiteral("-_")});
    if (!line) {
        setError(QStringLiteral("Konnte PDF Datei nicht erstellen. ") + targetFileName);
        return false;
    }
    QString name;
    do {
        name = QStringLiteral("C") + uniqueName() + QStringLiteral(".TXT");
    } while (QFileInfo::exists(gslocation_ + name));
    // Recorded before the file is written, so CleanupTempFiles knows the name even when a later
    // step fails.
    commandFile_ = gslocation_ + name;
    // QSaveFile puts the file under its final name only at commit, so a failed write leaves no
    // half-written command file there.
    QSaveFile file(commandFile_);
    if (!file.open(QIODevice::WriteOnly) || file.write(line->toUtf8() + "\r\n") < 0 || !file.commit()) {
        setError(QStringLiteral("Konnte PDF Datei nicht erstellen. ") + targetFileName);
        return false;
    }
    return true;
}

// Answers true once Ghostscript has been started and fed without an engine error, even if the PDF
// was then rejected; in that case the error text is the only sign. false stands for a command file
// that could not be written, a failed start or an engine error.
bool PDFListener::ProcessPDF(const std::vector<report::Layout>& layouts) {
    const QString failed = QStringLiteral("Konnte PDF Datei nicht erstellen. ") + targetFileName;
    do {
        // The temporary name extends the target's own, as in "D:/out/a.PDF_00000000Z.tmp". Both
        // lie in one folder, so the later rename does not have to cross drives.
        tempPdf_ = targetFileName + uniqueName() + QStringLiteral(".tmp");
    } while (QFileInfo::exists(tempPdf_));
    if (!MakeGSCommandFile())
        return false;
    platform::Ghostscript::Feed gs(gsProgram_, gslocation_, QFileInfo(commandFile_).fileName(), timeoutMs);
    if (!gs.started()) {
        setError(QStringLiteral("Fehler beim Aufruf der Windows API: ") +
                 QString::number(gs.finish().errorCode));
        return false;
    }
    const bool fed = feed(gs, layouts);
    if (engineError_) {
        // The pages sent so far are only part of the document, so the run is broken off instead of
        // finished, and the engine's own message is kept.
        gs.abort();
        setError(engineError_->message);
        return false;
    }
    // The PDF takes the target's place only when Ghostscript ended well: a failure or a time-out
    // leaves an older file of that name as it was.
    const platform::Ghostscript::Result run = gs.finish();
    // The order matters: the rename stands last and is reached only when feeding, exit and file
    // check have all succeeded.
    if (!fed || !run.ok() || !isPdf(tempPdf_) || !platform::renameOver(tempPdf_, targetFileName))
        setError(failed);
    return true;
}

// retaintempfiles affects the command file only. After a successful rename nothing is left under
// tempPdf_, and the remove has no effect. Clearing both paths makes a repeated call harmless.
void PDFListener::CleanupTempFiles() {
    removeFile(commandFile_, retaintempfiles);
    commandFile_.clear();
    // A PDF that did not take the target's place is no valid document.
    if (!tempPdf_.isEmpty())
        QFile::remove(tempPdf_);
    tempPdf_.clear();
}

bool PDFListener::RunReports(bool removeAfterRun) {
    // Both error members are reset first, so that they describe this run and not the one before.
    lastError_.clear();
    engineError_.reset();
    if (queue_.empty() || !LoadPrinterInfo())
        return false;
    // "liste" becomes "liste.PDF", while "liste.neu" already counts as having an extension. The
    // member itself is changed, so callers read the final name from it afterwards.
    if (QFileInfo(targetFileName).suffix().isEmpty())
        targetFileName += QStringLiteral(".PDF");
    targetFileName = QDir::fromNativeSeparators(targetFileName);
    bool started = false;
    // Unlike the Ghostscript folder, the target's folder is not created.
    if (!QFileInfo(targetFileName).absoluteDir().exists()) {
        setError(QStringLiteral("Konnte PDF Datei nicht erstellen. ") + targetFileName);
    } else {
        // The layouts are read before Ghostscript starts: a broken one stops the run at once.
        std::vector<report::Layout> layouts(queue_.size());
        for (size_t i = 0; i < queue_.size() && !engineError_; ++i) {
            if (queue_[i].layoutPath.isEmpty())
                continue;
            const report::Status s = layouts[i].load(queue_[i].layoutPath);
            if (!s) {
                engineError_ = EngineError{kPdfListenerError, s.message, s.detail};
                setError(s.message);
            }
        }
        started = !engineError_ && ProcessPDF(layouts);
    }
    CleanupTempFiles();
    if (removeAfterRun)
        queue_.clear();
    return started;
}

bool printpdf(const std::optional<QString>& report, const QString& pdffile, bool nomsg,
              const report::DataSource& data, const report::ReportContext& context,
              const PdfSettings& settings) {
    (void)nomsg; // the run always ends by opening the PDF
    if (!report) {
        ui::messageBox(QStringLiteral("Keine Parameter übergeben."), kCaption, ui::Icon::Information);
        return false;
    }
    if (report->trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Name der Berichtstabelle fehlt."), kCaption, ui::Icon::Information);
        return false;
    }
    const QString fileName = report->trimmed() + QStringLiteral(".json");
    const QString layoutPath = platform::paths::locate(settings.reportsFolder, fileName);
    if (!QFileInfo(layoutPath).isFile()) {
        ui::messageBox(QStringLiteral("Berichtstabelle\n") + QDir::toNativeSeparators(layoutPath) +
                           QStringLiteral("\nkonnte nicht gefunden werden."),
                       kCaption, ui::Icon::Information);
        return false;
    }

    // AddReport stores only the address of the context, so this copy must live in a variable until
    // RunReports is done.
    const report::ReportContext values = withRunValues(context);
    PDFListener listener;
    listener.setGslocation(settings.gsFolder);
    listener.targetFileName = pdffile.trimmed();
    if (settings.timeoutMs > 0)
        listener.timeoutMs = settings.timeoutMs;
    listener.AddReport(layoutPath, data, values);
    // The result can be ignored: with one report queued, every failure leaves an engine error or
    // an error text, and both are checked below.
    listener.RunReports(true);
    // Must be tested before lastErrorText, which is filled for engine errors as well.
    if (const auto& error = listener.engineError()) {
        ui::showErrorBox(error->number, 0, QStringLiteral("printpdf"), error->detail, error->message);
        return false;
    }
    if (!listener.lastErrorText().isEmpty()) {
        ui::messageBox(kErrorPrefix + listener.lastErrorText(), app::APPTITLE, ui::Icon::None);
        return true;
    }
    // Shown where the desktop has a viewer; otherwise the user learns where the file is.
    if (!platform::Shell::open(listener.targetFileName))
        ui::messageBox(
            QStringLiteral("Die Datei %1 wurde erstellt.")
                .arg(QDir::toNativeSeparators(QFileInfo(listener.targetFileName).absoluteFilePath())),
            kCaption, ui::Icon::Information);
    return true;
}

} // namespace forms
