/*
 * Loads a layout, paginates it over the given rows and shows the pages, or hands them to the
 * installed hook. previewReport only resolves the name and wraps the cursor, then leaves the rest
 * to previewLayoutFile.
 */
#include "forms/report_direct.h"

#include "forms/env.h"
#include "forms/report_files.h"
#include "report/CursorSource.h"
#include "report/Layout.h"
#include "report/Paginator.h"
#include "report/ReportPreview.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

namespace forms {

namespace {

DirectPreviewHook& hook() {
    static DirectPreviewHook h;
    return h;
}

} // namespace

// Must be called before the preview runs; PrintReport::preview uses it too, so both ways offer the
// same printer choice.
void askPrinterThroughDialogs(report::ReportPreview& preview) {
    preview.setPrinterChooser([](QPrinter& printer) {
        return ui::Dialogs::instance().choosePrinter(printer, QStringLiteral("Drucken"),
                                                     ui::PrintPages::Choosable);
    });
}

void setDirectPreviewHook(DirectPreviewHook h) {
    hook() = std::move(h);
}

bool previewReport(const QString& name, const engine::Cursor& rows, const report::ReportContext& context,
                   QWidget* parent) {
    const QString file = findLayout(name);
    if (file.isEmpty()) {
        ui::showErrorBox(0, 0, QStringLiteral("previewReport"), name,
                         QStringLiteral("Bericht nicht gefunden."));
        return false;
    }
    const report::CursorSource data(rows);
    return previewLayoutFile(file, data, context, parent);
}

bool previewLayoutFile(const QString& file, const report::DataSource& rows,
                       const report::ReportContext& context, QWidget* parent) {
    report::Layout layout;
    report::Status s = layout.load(file);
    report::Document document;
    // Pagination runs only after a successful load, and one status carries the failure of either
    // step to the error box below.
    if (s)
        s = report::paginate(layout, rows, withRunValues(context), document);
    if (!s) {
        ui::showErrorBox(0, 0, QStringLiteral("previewReport"), s.detail, s.message);
        return false;
    }
    // The hook is asked only after layout and pagination have succeeded, so failures show the
    // error box even with a hook set.
    if (hook()) {
        hook()(file, document);
        return true;
    }
    report::ReportPreview view(std::move(document), true, parent);
    askPrinterThroughDialogs(view);
    view.exec();
    return true;
}

} // namespace forms
