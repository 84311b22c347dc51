/*
 * Carries an export from the path field to the written file. `zielZeile` builds the row in which
 * the user picks a path, `exportZiel` prepares that path and asks about an existing file,
 * `dateiErsetzen` writes the bytes, and `zeigeErgebnis` closes the run with a message. File
 * failures show their error box where they happen, and the caller only gets the outcome.
 */
#include "competitions/export_ziel.h"

#include "app/app.h"
#include "competitions/frm_daten.h" // completes the set's pointer to it
#include "competitions/frm_wk_ergmldg.h"
#include "competitions/texts.h"
#include "competitions/texts_export.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>

namespace competitions {
namespace {

// "...": the save dialog proposing `proposal`; a chosen path replaces the text of `target`.
void pfadWaehlen(QLineEdit* target, const QString& proposal, const QString& filter) {
    // A cancelled dialog or a blank path leaves the shown path as it was.
    const auto chosen = ui::Dialogs::instance().saveFile(text::kSpeichernUnter, proposal, filter);
    if (chosen && !chosen->trimmed().isEmpty())
        target->setText(chosen->trimmed());
}

} // namespace

void zeigeErgebnis(ExportErgebnis result, const QString& success) {
    if (result == ExportErgebnis::Geschrieben)
        ui::messageBox(success, text::kHinweis, ui::Icon::Information);
    else if (result == ExportErgebnis::Fehler)
        ui::messageBox(text::kExportFehlgeschlagen, text::kHinweis, ui::Icon::Information);
}

QPushButton* exportButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

ZielZeile zielZeile(QWidget* parent, const QString& path, std::function<QString()> proposal,
                    const QString& filter) {
    ZielZeile row;
    row.label = new QLabel(text::kSpeichernUnter, parent);
    row.label->setObjectName(QStringLiteral("lbl1"));
    row.path = new QLineEdit(path, parent);
    row.path->setObjectName(QStringLiteral("txt_save_as"));
    row.path->setReadOnly(true);
    row.choose = exportButton(parent, "cmd_GetFile", QStringLiteral("..."));
    // The click comes after `row` has been returned, so the lambda keeps the field's pointer and
    // not the struct. `proposal` runs at each click and so follows the form's state at that time.
    QLineEdit* field = row.path;
    QObject::connect(
        row.choose, &QPushButton::clicked, parent,
        [field, proposal = std::move(proposal), filter] { pfadWaehlen(field, proposal(), filter); });
    return row;
}

void dateiFehler(const QString& path, const QString& message, const QString& procedure, int line) {
    ui::showErrorBox(0, line, procedure, QDir::toNativeSeparators(path), message);
}

std::optional<ExportErgebnis> exportZiel(QString& path, const QString& procedure) {
    path = path.trimmed();
    // The empty path is tested before `mkpath`, so no folder is made for it.
    const QString folder = QFileInfo(path).absolutePath();
    if (path.isEmpty() || (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))) {
        dateiFehler(
            path,
            QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(QDir::toNativeSeparators(folder)),
            procedure, __LINE__);
        return ExportErgebnis::Fehler;
    }
    // Any answer but Ok counts as keeping the old file.
    if (QFileInfo::exists(path) &&
        ui::messageBox(text::dateiVorhanden(path), text::kHinweis, ui::Icon::Question,
                       ui::Buttons::OkCancel) != ui::Answer::Ok)
        return ExportErgebnis::NichtsGeschrieben;
    return std::nullopt;
}

bool dateiErsetzen(const QString& path, const QByteArray& bytes, const QString& procedure) {
    QSaveFile file(path);
    // The tests run in order and stop at the first failure. Without a successful `commit`,
    // QSaveFile drops its temporary file and the old target stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        dateiFehler(path, file.errorString(), procedure, __LINE__);
        return false;
    }
    return true;
}

frm_wk_ergmldg* formSetArg(const QVariantList& args) {
    // An argument of another type also gives nullptr.
    return args.isEmpty() ? nullptr : qobject_cast<frm_wk_ergmldg*>(args.at(0).value<QObject*>());
}

// For an area database `/daten/a.db` and the name `WK` this gives `/daten/WK`. A failed `mkpath`
// is not reported here; `exportZiel` tries the folder of its path again and shows the error.
QString datenOrdner(const QString& name) {
    const QString folder = QFileInfo(app::oApp().aktdb).absolutePath() + u'/' + name;
    QDir().mkpath(folder);
    return folder;
}

} // namespace competitions
