// The environment object that nearly every form carries as Env1: the changed-row test, opening a
// file with its associated program, and a report as an HTML or PDF file, all on the data session
// of the form that holds it.
//
// Its creation applies no switches: what the original set per data session (German dates, hidden
// deleted rows, shared opening, several locks, exact comparison, optimised queries, the German
// collation) is how our engine's cursors and the report formats always behave.
#pragma once

#include "report/DataSource.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace engine {
class DataSession;
}

namespace forms {

class Env {
public:
    // `session`: the form's data session (nullptr: none, reports then run over no rows);
    // `owner`: the form, refreshed after an HTML run.
    explicit Env(engine::DataSession* session = nullptr, QWidget* owner = nullptr);

    // Named values and records (the club row ve …) that the form's layouts print.
    report::ReportContext context;

    // True when the current row of the selected cursor has a pending buffered change: a field
    // edited, its deleted mark changed, or the row newly appended. False for an unbuffered cursor.
    bool m_record_changed() const;

    // Opens `file` (taken below `folder` when relative and a folder is given) with the program the
    // desktop associates with it. -1 for an empty file name; above 32 on success; 2 when the file
    // cannot be opened; 31 for an operation other than "Open".
    int m_shellexecute(const QString& file, const QString& folder = {}, const QString& operation = {},
                       int showmode = 1) const;

    // The report over the selected cursor as <outputname>.HTML (else <layout name>.HTML) in the
    // working folder's TEMP folder; asks before replacing an existing file; opens it when `preview`.
    // Answers the file's full path, or an empty text when nothing was written.
    QString m_printhtml(const QString& report, const QString& outputname, bool preview) const;

    // The layout `report` (bare name) of the reports folder over the selected cursor into `pdffile`
    // through the PDF output; see forms::printpdf. nullopt: called without arguments.
    bool printpdf(const std::optional<QString>& report, const QString& pdffile, bool nomsg = false) const;

private:
    engine::DataSession* session_;
    QPointer<QWidget> owner_;
};

// The run's report values (oApp.reportvars) with a form's own values laid over them: what every
// print hands to its layout. Only `own` without an application object.
report::ReportContext withRunValues(const report::ReportContext& own);

// The rows of the session's selected cursor as a report data source; an empty source when there
// is no session or no cursor is selected.
std::unique_ptr<report::DataSource> selectedRows(engine::DataSession* session);

} // namespace forms
