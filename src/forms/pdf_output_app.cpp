// The PDF run with the application's folders.
#include "forms/pdf_output.h"

#include "frame/app.h"

namespace forms {

QString defaultGsFolder() {
    return frame::oApp().paths().inWorkingFolder(QStringLiteral("GS"));
}

PdfSettings defaultPdfSettings() {
    PdfSettings settings;
    settings.reportsFolder = frame::oApp().akt_report_dir;
    settings.gsFolder = defaultGsFolder();
    return settings;
}

bool printpdf(const std::optional<QString>& report, const QString& pdffile, bool nomsg,
              const report::DataSource& data, const report::ReportContext& context) {
    return printpdf(report, pdffile, nomsg, data, context, defaultPdfSettings());
}

} // namespace forms
