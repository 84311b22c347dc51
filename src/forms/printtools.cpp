/*
 * Creates a PrintReport over the form's session, runs it modally and destroys it before returning
 * to the form.
 */
#include "forms/printtools.h"

#include "forms/print_report.h"
#include "ui/Dialogs.h"

#include <memory>

namespace forms {

Printtools::Printtools(engine::DataSession* session, QWidget* owner) : session_(session), owner_(owner) {}

bool Printtools::printreport(const QString& report, const engine::Filter& filter) {
    if (report.trimmed().isEmpty())
        return false;
    std::unique_ptr<PrintReport> dialog(PrintReport::create(report, filter, session_, context, owner_));
    if (!dialog) {
        ui::messageBox(QStringLiteral("Druckobjekt konnte nicht erstellt werden."), QStringLiteral("Drucken"),
                       ui::Icon::Information);
        return false;
    }
    // The result of exec is dropped, so true means the dialog was shown, even if the user
    // cancelled it.
    dialog->exec();
    return true;
}

bool Printtools::showreport(const std::optional<QString>& report, const engine::Filter& filter) {
    if (!report)
        return false;
    std::unique_ptr<PrintReport> dialog(PrintReport::create(report, filter, session_, context, owner_));
    // Without a dialog create has already shown its message, so nothing more is said here.
    if (dialog)
        dialog->exec();
    return true;
}

} // namespace forms
