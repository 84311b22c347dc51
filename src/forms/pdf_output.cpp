#include "forms/pdf_output.h"

#include "app/constants.h"
#include "forms/env.h"
#include "platform/Ghostscript.h"
#include "platform/PathLookup.h"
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

#include <atomic>

namespace forms {
namespace {

const QString kCaption = QStringLiteral("Create PDF-Dokument");
// Stands before the listener's error text in the box that reports a failed conversion.
const QString kErrorPrefix = QStringLiteral("Das PDF-Dokument konnte nicht erstellt werden.\n\n");

QString withSlash(QString folder) {
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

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
    static std::atomic<quint64> counter{0};
    const quint64 n = start + counter++;
    return QLatin1Char('_') + QString::number(n, 36).toUpper().rightJustified(9, QLatin1Char('0'));
}

struct PDFListener::Entry {
    QString layoutPath; // empty: `document` is already laid out
    const report::DataSource* data = nullptr;
    const report::ReportContext* context = nullptr;
    report::Document document;
    QString tempFile; // the PostScript file of this entry
};

PDFListener::PDFListener() : timeoutMs(platform::Ghostscript::kDefaultTimeoutMs) {}

PDFListener::~PDFListener() {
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

QStringList PDFListener::reporttempfiles() const {
    QStringList files;
    for (const Entry& e : queue_)
        files << e.tempFile;
    return files;
}

void PDFListener::setError(const QString& message) {
    lastError_ = QStringLiteral("Fehler %1 (%2): %3").arg(kPdfListenerError).arg(kApplicationName, message);
}

std::optional<QString> PDFListener::commandLine(const QString& target, const QStringList& inputNames) {
    const std::optional<QString> output = platform::Ghostscript::commandFilePath(target);
    if (!output)
        return std::nullopt;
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

bool PDFListener::printQueued() {
    for (Entry& e : queue_) {
        report::Document pages;
        const report::Document* document = &e.document;
        if (!e.layoutPath.isEmpty()) {
            report::Layout layout;
            report::Status s = layout.load(e.layoutPath);
            if (s)
                s = report::paginate(layout, *e.data, *e.context, pages);
            if (!s) {
                engineError_ = EngineError{kPdfListenerError, s.message, s.detail};
                return false;
            }
            document = &pages;
        }
        QString name;
        do {
            name = QStringLiteral("PS") + uniqueName() + QStringLiteral(".PS");
        } while (QFileInfo::exists(gslocation_ + name));
        e.tempFile = gslocation_ + name;
        const report::Status s = report::writePostScript(*document, e.tempFile);
        if (!s) {
            engineError_ = EngineError{kPdfListenerError, s.message, s.detail};
            return false;
        }
    }
    return true;
}

bool PDFListener::MakeGSCommandFile() {
    QStringList names;
    for (const Entry& e : queue_)
        names << QFileInfo(e.tempFile).fileName();
    const std::optional<QString> line = commandLine(targetFileName, names);
    if (!line) {
        setError(QStringLiteral("Konnte PDF Datei nicht erstellen. ") + targetFileName);
        return false;
    }
    QString name;
    do {
        name = QStringLiteral("C") + uniqueName() + QStringLiteral(".TXT");
    } while (QFileInfo::exists(gslocation_ + name));
    commandFile_ = gslocation_ + name;
    QSaveFile file(commandFile_);
    if (!file.open(QIODevice::WriteOnly) || file.write(line->toUtf8() + "\r\n") < 0 || !file.commit()) {
        setError(QStringLiteral("Konnte PDF Datei nicht erstellen. ") + targetFileName);
        return false;
    }
    return true;
}

bool PDFListener::ProcessPDF(bool removeAfterRun) {
    bool started = false;
    if (MakeGSCommandFile()) {
        const platform::Ghostscript::Result run = platform::Ghostscript::runCommandFile(
            gsProgram_, gslocation_, QFileInfo(commandFile_).fileName(), timeoutMs);
        started = run.started;
        if (!run.started) {
            setError(QStringLiteral("Fehler beim Aufruf der Windows API: ") + QString::number(run.errorCode));
        } else if (!run.ok()) {
            // A file Ghostscript left behind after a failure or a time-out is no valid document.
            QFile::remove(targetFileName);
            setError(QStringLiteral("Konnte PDF Datei nicht erstellen. ") + targetFileName);
        } else if (!QFileInfo(targetFileName).isFile()) {
            setError(QStringLiteral("Konnte PDF Datei nicht erstellen. ") + targetFileName);
        }
    }
    CleanupTempFiles();
    if (removeAfterRun)
        queue_.clear();
    return started;
}

void PDFListener::CleanupTempFiles() {
    for (Entry& e : queue_) {
        removeFile(e.tempFile, retaintempfiles);
        e.tempFile.clear();
    }
    removeFile(commandFile_, retaintempfiles);
    commandFile_.clear();
}

bool PDFListener::RunReports(bool removeAfterRun) {
    lastError_.clear();
    engineError_.reset();
    if (queue_.empty() || !LoadPrinterInfo())
        return false;
    if (QFileInfo(targetFileName).suffix().isEmpty())
        targetFileName += QStringLiteral(".PDF");
    targetFileName = QDir::fromNativeSeparators(targetFileName);
    // An older file of that name must not pass for the result of this run.
    const QFileInfo target(targetFileName);
    if (!target.absoluteDir().exists() || (target.exists() && !QFile::remove(targetFileName))) {
        setError(QStringLiteral("Konnte PDF Datei nicht erstellen. ") + targetFileName);
        return false;
    }
    if (!printQueued()) {
        setError(engineError_->message);
        CleanupTempFiles();
        if (removeAfterRun)
            queue_.clear();
        return false;
    }
    return ProcessPDF(removeAfterRun);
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

    const report::ReportContext values = withRunValues(context);
    PDFListener listener;
    listener.setGslocation(settings.gsFolder);
    listener.targetFileName = pdffile.trimmed();
    if (settings.timeoutMs > 0)
        listener.timeoutMs = settings.timeoutMs;
    listener.AddReport(layoutPath, data, values);
    listener.RunReports(true);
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
