// A report shown at once in the preview over a cursor's rows and a context of named values,
// without the report output dialog. The preview prints, with the choice of a printer.
#pragma once

#include "engine/Cursor.h"
#include "report/DataSource.h"
#include "report/Document.h"

#include <QString>

#include <functional>

class QWidget;

namespace report {
class ReportPreview;
}

namespace forms {

// Lays the report out over the cursor's rows (its current order and filter) and shows it; the
// layout is found by name as the report output dialog finds it. False (after the standard error
// box) when the layout is missing or cannot be laid out.
bool previewReport(const QString& report, const engine::Cursor& rows, const report::ReportContext& context,
                   QWidget* parent = nullptr);

// The same for a layout file anywhere (a layout fitted at run time) over any data source.
bool previewLayoutFile(const QString& file, const report::DataSource& rows,
                       const report::ReportContext& context, QWidget* parent = nullptr);

// The preview asks for its printer through the program's dialog service (ui::Dialogs).
void askPrinterThroughDialogs(report::ReportPreview& preview);

// Tests see the laid-out document instead of a preview window: the hook gets the layout file and
// the document. An empty hook shows the preview again.
using DirectPreviewHook = std::function<void(const QString& layoutFile, const report::Document& document)>;
void setDirectPreviewHook(DirectPreviewHook hook);

} // namespace forms
