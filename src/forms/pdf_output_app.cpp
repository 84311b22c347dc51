// The PDF run with the application's folders.
#include "forms/pdf_output.h"

#include "app/app.h"

namespace forms {

QString defaultGsFolder() {
    // The folder need not exist yet; LoadPrinterInfo creates it.
    return app::oApp().paths().inWorkingFolder(QStringLiteral("GS"));
}

PdfSettings defaultPdfSettings() {
    // timeoutMs stays 0, so printpdf keeps the listener's own default.
    PdfSettings settings;
    settings.reportsFolder = app::oApp().akt_report_dir;
    settings.gsFolder = defaultGsFolder();
    return settings;
}

bool printpdf(const std::optional<QString>& report, const QString& pdffile, bool nomsg,
              const report::DataSource& data, const report::ReportContext& context) {
    // The sixth argument selects the overload with settings; without it this function would call
    // itself.
    return printpdf(report, pdffile, nomsg, data, context, defaultPdfSettings());
}

} // namespace forms
