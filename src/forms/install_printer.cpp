/*
 * Finds out whether PDF output works by running a real conversion, and keeps the answer for the
 * rest of the process. install_printer asks pdfPrinterList, which fills a static cache through
 * testPdfConversion on its first call and from then on ignores the folder it is given, until
 * forgetPdfPrinterCheck empties the cache. The outcome travels as a printer list, which
 * platform::printers then searches for the name.
 */
#include "forms/install_printer.h"

#include "forms/pdf_output.h"
#include "platform/Printers.h"
#include "report/Units.h"
#include "ui/Dialogs.h"

#include <QDir>

namespace forms {
namespace {

// The outer optional says whether the test has run, the inner one is its answer: nullopt for an
// unusable folder, an empty list for a failed conversion, one name for success.
std::optional<std::optional<QStringList>>& cachedList() {
    static std::optional<std::optional<QStringList>> list;
    return list;
}

report::Document testPage() {
    report::Document doc;
    doc.title = QStringLiteral("ZORV-PDF Testseite");
    doc.pageWidth = report::units::a4Width;
    doc.pageHeight = report::units::a4Height;
    report::TextItem text;
    text.text = QStringLiteral("ZORV-PDF Testseite: äöüß ÄÖÜ");
    text.font.size = 12;
    text.x = 2 * report::units::perCm;
    text.baseline = 3 * report::units::perCm;
    doc.pages.push_back(report::Page{{text}});
    return doc;
}

} // namespace

bool testPdfConversion(const QString& gsFolder, QString* why) {
    PDFListener listener;
    listener.setGslocation(gsFolder);
    // The folder is read back from the listener, so the directory created is the one the target
    // name is built on.
    if (!QDir().mkpath(listener.gslocation())) {
        if (why)
            *why = QStringLiteral("Der Ghostscript-Ordner kann nicht angelegt werden.");
        return false;
    }
    listener.targetFileName =
        listener.gslocation() + QStringLiteral("T") + uniqueName() + QStringLiteral(".PDF");
    listener.AddDocument(testPage());
    listener.RunReports(true);
    const bool ok = listener.lastErrorText().isEmpty();
    // Runs after success and failure alike; the verdict was taken before, so the removal cannot
    // change it.
    QFile::remove(listener.targetFileName);
    if (!ok && why)
        *why = listener.lastErrorText();
    return ok;
}

std::optional<QStringList> pdfPrinterList(const QString& gsFolder) {
    auto& cached = cachedList();
    if (!cached) {
        // Assigning an empty inner optional still fills the outer one, so an unusable folder is
        // remembered too and a later call with another folder does not test again.
        if (gsFolder.trimmed().isEmpty() || !QDir().mkpath(gsFolder))
            cached = std::optional<QStringList>();
        else if (testPdfConversion(gsFolder))
            cached = std::optional<QStringList>(QStringList{platform::printers::kPdfPrinterName});
        else
            cached = std::optional<QStringList>(QStringList{});
    }
    return *cached;
}

void forgetPdfPrinterCheck() {
    cachedList().reset();
}

int install_printer(const QString& name, const QString& gsFolder, bool& flag) {
    const std::optional<QStringList> printers = pdfPrinterList(gsFolder);
    const int answer = platform::printers::is_printer(name, printers);
    if (platform::printers::isInstalled(name, printers)) {
        flag = true;
        return answer;
    }
    // Nothing can be installed on this layer: the printer is there exactly when the PostScript back
    // end and Ghostscript work.
    flag = false;
    ui::messageBox(QStringLiteral("Installation des ZORV-PDF Druckers konnte nicht abgeschlossen werden.\n"
                                  "PDF-Druck ist aktuell nicht möglich."),
                   QStringLiteral("Hinweis"), ui::Icon::Information);
    return answer;
}

} // namespace forms
