/*
 * Works on whatever cursor is selected in the form's data session at the moment of the call: tests
 * its row for pending changes and turns its rows into HTML or PDF reports. An HTML run goes from a
 * cleaned file name through layout loading, pagination and the writer to a file in the TEMP
 * folder, and the file's existence at the end decides the answer. The PDF route hands the same
 * kind of row source to forms::printpdf. The caller therefore has to select the right cursor
 * first.
 */
#include "forms/env.h"

#include "app/app.h"
#include "engine/DataSession.h"
#include "forms/pdf_output.h"
#include "forms/report_files.h"
#include "platform/Shell.h"
#include "report/CursorSource.h"
#include "report/HtmlWriter.h"
#include "report/Layout.h"
#include "report/Paginator.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/Status.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace forms {
namespace {

const QString kHtml = QStringLiteral("HTML");

// A name for a file of the TEMP folder: characters that would leave the folder or that Windows
// refuses in file names become "_", and blanks and dots at either end are dropped (Windows drops
// them at the end itself; ".." alone would name the folder above).
QString safeFileName(QString name) {
    // Replacing comes before the trimming, so " ..\Liste: 1. " first becomes " .._Liste_ 1. " and
    // then "_Liste_ 1". A name of nothing but blanks and dots comes back empty, and the caller
    // needs a fallback for it.
    for (QChar& c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32)
            c = u'_';
    auto dropped = [](QChar c) { return c == u' ' || c == u'.'; };
    while (!name.isEmpty() && dropped(name.front()))
        name.remove(0, 1);
    while (!name.isEmpty() && dropped(name.back()))
        name.chop(1);
    return name;
}

} // namespace

std::unique_ptr<report::DataSource> selectedRows(engine::DataSession* session) {
    // The result is never null, so callers dereference it without a test.
    if (session && session->selected())
        return std::make_unique<report::CursorSource>(*session->selected());
    return std::make_unique<report::TableSource>();
}

Env::Env(engine::DataSession* session, QWidget* owner) : session_(session), owner_(owner) {}

bool Env::m_record_changed() const {
    const engine::Cursor* cursor = session_ ? session_->selected() : nullptr;
    if (!cursor || cursor->buffering() == engine::Buffering::None)
        return false;
    return cursor->rowChanged();
}

int Env::m_shellexecute(const QString& file, const QString& folder, const QString& operation,
                        int showmode) const {
    (void)showmode; // the desktop decides how the program's window opens
    if (file.trimmed().isEmpty())
        return -1;
    const QString op = operation.trimmed();
    // An empty operation counts as "Open" and case is ignored: "open" goes on, "print" answers 31.
    if (!op.isEmpty() && op.compare(QStringLiteral("Open"), Qt::CaseInsensitive) != 0)
        return 31;
    QString path = QDir::fromNativeSeparators(file.trimmed());
    // The folder matters only for a relative file: "a.html" with folder "C:/x" gives
    // "C:/x/a.html", while "D:/a.html" ignores the folder.
    if (QDir::isRelativePath(path) && !folder.trimmed().isEmpty())
        path = QDir(QDir::fromNativeSeparators(folder.trimmed())).filePath(path);
    else
        path = absoluteUserPath(path);
    return platform::Shell::open(path) ? 42 : 2;
}

QString Env::m_printhtml(const QString& report, const QString& outputname, bool preview) const {
    if (report.trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Fehlender Parameters 1"), QStringLiteral("PrintHTML"),
                       ui::Icon::Information);
        return {};
    }
    QString name = safeFileName(outputname);
    // An output name such as ".." cleans down to nothing, and the report's own name then takes its
    // place.
    if (name.isEmpty())
        name = safeFileName(bareReportName(report));
    const QString folder = app::oApp().paths().temp();
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(name + QStringLiteral(".HTML"));

    ui::Status::wait(QStringLiteral("Erstelle HTML-Bericht ..."));
    // The old file has to go before the run, because the existence test further down takes a file
    // of this name as the result. Any answer but Ok keeps the old file and ends the run with an
    // empty text.
    if (QFileInfo::exists(target)) {
        const ui::Answer a = ui::messageBox(QDir::toNativeSeparators(target) +
                                                QStringLiteral(" bereits vorhanden.\n\nLöschen?"),
                                            kHtml, ui::Icon::Question, ui::Buttons::OkCancel);
        if (a != ui::Answer::Ok) {
            ui::Status::clearWait();
            return {};
        }
        QFile::remove(target);
    }

    report::Status run;
    report::Layout layout;
    const QString layoutPath = findLayout(report);
    // When no layout is found, the expected .json path is loaded all the same, so a missing layout
    // is reported through the same status as an unreadable one.
    run = layout.load(
        layoutPath.isEmpty()
            ? QDir(app::oApp().akt_report_dir).filePath(bareReportName(report) + QStringLiteral(".json"))
            : layoutPath);
    // Each step runs only after the one before succeeded, so `run` still holds the first failure
    // when it is shown.
    if (run) {
        const auto rows = selectedRows(session_);
        report::Document document;
        run = report::paginate(layout, *rows, withRunValues(context), document);
        if (run)
            run = report::writeHtml(document, target);
    }
    // This box gives the cause and does not return; the file test below then decides whether the
    // run ends empty.
    if (!run)
        ui::showErrorBox(0, 0, QStringLiteral("m_printhtml"), run.detail, run.message);

    if (!QFileInfo::exists(target)) {
        ui::Status::clearWait();
        ui::messageBox(QStringLiteral("Fehler beim Erstellen der HTML-Datei."), kHtml, ui::Icon::Information);
        return {};
    }
    ui::messageBox(QStringLiteral("HTML-Bericht ist erstellt."), kHtml, ui::Icon::Information);
    if (preview) {
        ui::Status::wait(QStringLiteral("HTML-Bericht wird geöffnet..."));
        m_shellexecute(target);
    }
    ui::Status::clearWait();
    // The message boxes above run an event loop in which the form may be destroyed; the QPointer
    // is null in that case.
    if (owner_)
        owner_->update();
    return target;
}

report::ReportContext withRunValues(const report::ReportContext& own) {
    if (!app::hasOApp())
        return own;
    // Works on a copy, so one form's values do not stay behind in the application's reportvars for
    // the next report.
    report::ReportContext merged = app::oApp().reportvars;
    merged.layOver(own);
    return merged;
}

bool Env::printpdf(const std::optional<QString>& report, const QString& pdffile, bool nomsg) const {
    const auto rows = selectedRows(session_);
    return forms::printpdf(report, pdffile, nomsg, *rows, context);
}

} // namespace forms
