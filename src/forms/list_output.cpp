/*
 * Gives out a list either as a PDF file or in a modal preview, depending on the application's PDF
 * flag. clubContext prepares the club record that callers can pass to printList as context. On the
 * preview road printList loads the layout, paginates it into a document and shows that; both steps
 * share one status, so a single error box covers a failure of either.
 */
#include "forms/list_output.h"

#include "app/app.h"
#include "engine/Cursor.h"
#include "engine/Database.h"
#include "forms/pdf_output.h"
#include "forms/report_direct.h"
#include "forms/report_files.h"
#include "report/Layout.h"
#include "report/Paginator.h"
#include "report/ReportPreview.h"
#include "ui/ErrorBox.h"

#include <QApplication>
#include <QDir>

namespace forms {

report::ReportContext clubContext(engine::Database& db) {
    report::ReportContext context;
    QVariantMap club;
    if (db.hasTable(engine::kAreaSchema, QStringLiteral("ve"))) {
        auto ve = engine::Cursor::openTable(db, engine::kAreaSchema, QStringLiteral("ve"));
        // The order has to be set before goTop, because it decides which row is the first. A
        // failure at any link of this chain leaves the club record empty and is not reported.
        if (ve.ok() && (*ve)->setOrder(QStringLiteral("venr")).ok() && (*ve)->goTop().ok() && !(*ve)->eof()) {
            engine::Cursor& c = **ve;
            for (int i = 0; i < c.fieldCount(); ++i)
                club.insert(c.layout().fields[size_t(i)].name, c.value(i).toVariant());
        }
    }
    context.setRecord(QStringLiteral("ve"), club);
    context.setValue(QStringLiteral("_ve"), club.value(QStringLiteral("langbez")).toString().trimmed());
    return context;
}

bool printList(const QString& report, const QString& pdfName, const report::DataSource& data,
               const report::ReportContext& context, bool printPrompt) {
    if (app::oApp().pdf_printer_treiber_ok) {
        const QString target = QDir(app::oApp().c_listen_pfad).filePath(pdfName);
        return printpdf(report, target, false, data, context);
    }
    report::Layout layout;
    report::Document document;
    QString path = findLayout(report);
    // Without a path from findLayout, the bare name plus ".json" in the report folder is tried; if
    // that cannot be loaded either, the error box below tells the user.
    if (path.isEmpty())
        path = QDir(app::oApp().akt_report_dir).filePath(report + QStringLiteral(".json"));
    report::Status run = layout.load(path);
    if (run)
        run = report::paginate(layout, data, context, document);
    if (!run) {
        ui::showErrorBox(0, 0, report, run.detail, run.message);
        return false;
    }
    report::ReportPreview preview(std::move(document), printPrompt, QApplication::activeWindow());
    // Has to come before exec, which blocks until the preview is closed. The true returned
    // afterwards means that the preview was shown, not that anything was printed.
    askPrinterThroughDialogs(preview);
    preview.exec();
    return true;
}

} // namespace forms
