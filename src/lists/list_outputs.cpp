#include "lists/list_outputs.h"

#include "app/app.h"
#include "app/procedures.h"
#include "engine/DataSession.h"
#include "forms/env.h"
#include "forms/list_output.h"
#include "forms/report_direct.h"
#include "lists/frm_listen_print.h"
#include "lists/list_export.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <functional>
#include <optional>

#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

namespace lists {

namespace {

const QString kNoData = QStringLiteral("Keine Daten gefunden.");

// Closes the result cursor when the run ends, also after an error.
struct ResultCursor {
    engine::DataSession& session;
    explicit ResultCursor(engine::DataSession& s) : session(s) { session.close(kCurKurzListe); }
    ~ResultCursor() { session.close(kCurKurzListe); }
    ResultCursor(const ResultCursor&) = delete;
    ResultCursor& operator=(const ResultCursor&) = delete;
};

// The list query of the wizard's choices; nothing after the error box.
std::optional<ListQuery> builtList(const FrmListenPrint& w, const QString& pool, bool forExport,
                                   const QString& procedure) {
    auto choices = listChoices(w, pool, forExport);
    if (!choices) {
        ui::showErrorBox(choices.error(), procedure);
        return std::nullopt;
    }
    auto q = buildListQuery(*choices);
    if (!q) {
        ui::showErrorBox(q.error(), procedure);
        return std::nullopt;
    }
    return std::move(*q);
}

void showNoData() {
    ui::messageBox(kNoData, QStringLiteral("Liste"), ui::Icon::Information);
}

// Builds and runs the list query into curKurzListe; nullptr after the error box or the message
// that nothing was found.
engine::Cursor* runList(const FrmListenPrint& w, const QString& pool, bool forExport,
                        const QString& procedure, ListQuery* built) {
    auto q = builtList(w, pool, forExport, procedure);
    if (!q)
        return nullptr;
    auto cursor = app::oApp().datasession().openQuery(q->query, kCurKurzListe);
    if (!cursor) {
        ui::showErrorBox(cursor.error(), procedure);
        return nullptr;
    }
    if ((*cursor)->size() == 0) {
        showNoData();
        return nullptr;
    }
    *built = std::move(*q);
    return *cursor;
}

const std::pair<const char*, const char*> kPrintProcedures[] = {
    {"m_print_mitglieder", "Mitglieder"},
    {"m_print_funktionen", "Funktionsträger"},
    {"m_print_ligen", "Ligaschützen"},
    {"m_print_ehrungen", "Mitgliederehrungen"},
    {"m_print_mitgliedschaften", "Mitgliedschaften"},
    {"m_print_wettkampf", "Wettkampfdaten"},
    {"m_print_startberechtigung", "Startberechtigungen"},
    {"m_print_mitgliedseit", "Mitgliedsjahre"},
};

FrmListenPrint* wizardOf(const QVariantList& args) {
    return args.isEmpty() ? nullptr : qobject_cast<FrmListenPrint*>(args.last().value<QObject*>());
}

} // namespace

engine::Result<ListChoices> listChoices(const FrmListenPrint& w, const QString& pool, bool forExport) {
    auto condition = w.filter();
    if (!condition)
        return condition.error();
    ListChoices c;
    c.pool = pool;
    c.listType = w.listType();
    c.grouped = w.grouping() == 1;
    c.filterTable = w.filterTable();
    c.condition = *condition;
    for (const SortField& f : w.chosenSortFields())
        c.sortKeys << f.key;
    c.direction = w.direction();
    c.groupKey = w.groupKey();
    c.title = w.listTitle();
    c.currentYear = QDate::currentDate().year();
    c.forExport = forExport;
    return c;
}

void m_print_list(FrmListenPrint& w, const QString& pool, const QString& procedure) {
    ResultCursor result(app::oApp().datasession());
    ListQuery q;
    if (!runList(w, pool, false, procedure, &q))
        return;
    m_liste_ausgeben(w, q.layout);
}

void m_liste_ausgeben(FrmListenPrint& w, const QString& lcReport) {
    app::App& app = app::oApp();
    engine::DataSession& session = app.datasession();
    const report::ReportContext context = forms::clubContext(app.db());
    w._ve = context.value(QStringLiteral("_ve")).toString();
    engine::Cursor* rows = session.cursor(kCurKurzListe);
    if (!rows)
        return;
    // The HTML and PDF outputs print the selected cursor; the session's selection is put back.
    const QString selectedBefore = session.selectedAlias();
    (void)session.select(kCurKurzListe);
    struct Reselect {
        engine::DataSession& s;
        QString alias;
        ~Reselect() {
            if (!alias.isEmpty() && s.isOpen(alias))
                (void)s.select(alias);
        }
    } reselect{session, selectedBefore};
    forms::Env env1(&session, &w);
    env1.context = context;
    switch (w.outputKind()) {
    case 4:
        w.txt_Ausgabepfad->setText(env1.m_printhtml(lcReport, w.listTitle(), false));
        break;
    case 5: {
        // The wizard names the file it writes.
        const QString pdf = QDir(app.c_listen_pfad).filePath(QStringLiteral("mitgl.pdf"));
        w.txt_Ausgabepfad->setText(QDir::toNativeSeparators(pdf));
        env1.printpdf(lcReport, pdf);
        break;
    }
    default:
        forms::previewReport(lcReport, *rows, context, &w);
        break;
    }
}

void m_export_mitglieder(FrmListenPrint& w, const QString& lcExportArt, const QString& lcDataPool) {
    const QString procedure = QStringLiteral("m_export_mitglieder");
    const QString path = w.outputPath().trimmed();
    if (path.isEmpty()) {
        ui::messageBox(QStringLiteral("Ausgabepfad nicht angegeben."), QStringLiteral("Export"),
                       ui::Icon::Information);
        return;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        ui::showErrorBox(0, __LINE__, procedure, QDir::toNativeSeparators(path),
                         QStringLiteral("Der Ordner %1 kann nicht angelegt werden.")
                             .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    const auto q = builtList(w, lcDataPool, true, procedure);
    if (!q)
        return;
    // An existing file is replaced only when the user says so, once the query has found rows.
    std::function<bool()> askToReplace;
    if (QFileInfo::exists(path))
        askToReplace = [&] {
            return ui::messageBox(QStringLiteral("Die Datei \n\n") + path +
                                      QStringLiteral("\n\nist bereits vorhanden.\n\nÜberschreiben?"),
                                  QStringLiteral("Export"), ui::Icon::Question,
                                  ui::Buttons::OkCancel) == ui::Answer::Ok;
        };
    const ExportKind kind = lcExportArt.trimmed().compare(QStringLiteral("XLS"), Qt::CaseInsensitive) == 0
                                ? ExportKind::Xls
                                : ExportKind::Csv;
    const ExportRun run = exportList(app::oApp().datasession().database(), *q, kind, path, askToReplace);
    switch (run.end) {
    case ExportRun::End::Written:
        break;
    case ExportRun::End::NoRows:
        showNoData();
        return;
    case ExportRun::End::Stopped:
        return;
    case ExportRun::End::QueryFailed:
        ui::showErrorBox(run.queryError, procedure);
        return;
    case ExportRun::End::WriteFailed:
        ui::showErrorBox(0, __LINE__, procedure, QDir::toNativeSeparators(path), run.writeError.message);
        return;
    }
    ui::messageBox(QStringLiteral("Daten nach \n\n") + path + QStringLiteral("\n\nexportiert."),
                   QStringLiteral("Ausgabe"), ui::Icon::Information);
}

void registerListOutputs() {
    for (const auto& [name, pool] : kPrintProcedures) {
        const QString p = QString::fromUtf8(pool);
        const QString procedure = QString::fromUtf8(name);
        app::Procedures::registerProcedure(procedure, [p, procedure](const QVariantList& args) {
            if (FrmListenPrint* w = wizardOf(args))
                m_print_list(*w, p, procedure);
            return QVariant();
        });
    }
    app::Procedures::registerProcedure(QStringLiteral("m_export_mitglieder"), [](const QVariantList& args) {
        if (FrmListenPrint* w = wizardOf(args))
            m_export_mitglieder(*w, args.value(0).toString(), args.value(1).toString());
        return QVariant();
    });
}

} // namespace lists
