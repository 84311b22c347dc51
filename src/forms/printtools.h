// The print service of the forms (member oPRN): opens the report output dialog for a report and a
// row condition over the form's data session.
#pragma once

#include "engine/Filter.h"
#include "report/DataSource.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace engine {
class DataSession;
}

namespace forms {

class Printtools {
public:
    // `session`: the data session of the form whose selected cursor is printed; `owner`: the form.
    explicit Printtools(engine::DataSession* session = nullptr, QWidget* owner = nullptr);

    // Named values and records the form's layouts print (the club row ve …).
    report::ReportContext context;

    // False at once for an empty report. Otherwise runs the dialog "Bericht drucken" modally and
    // answers true once it has closed; when the dialog refuses to open, "Druckobjekt konnte nicht
    // erstellt werden." and false.
    bool printreport(const QString& report, const engine::Filter& filter = {});
    // Runs the dialog like printreport without its tests and its failure message; false only when
    // called without a report (nullopt).
    bool showreport(const std::optional<QString>& report, const engine::Filter& filter = {});

private:
    engine::DataSession* session_;
    QPointer<QWidget> owner_;
};

} // namespace forms
