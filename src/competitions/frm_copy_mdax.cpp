/*
 * Lets the user pick a target and writes the valid entries there as one text file. `create` takes
 * the database, folder and club number from the form set; the constructor turns the last two into
 * a proposed path. A click on `cmdDo` runs `m_exp_mldg_to_txt`, which settles the path, reads the
 * rows, builds the file in memory and replaces the target last. The outcome it returns decides the
 * closing message.
 */
#include "competitions/frm_copy_mdax.h"

#include "competitions/export_ziel.h"
#include "competitions/frm_daten.h" // completes the set's pointer to it
#include "competitions/frm_wk_ergmldg.h"
#include "competitions/mldg_export.h"
#include "competitions/texts.h"
#include "competitions/texts_export.h"
#include "engine/Database.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace competitions {
QWidget* frm_copy_mdax::create(const QVariantList& args) {
    frm_wk_ergmldg* set = formSetArg(args);
    // Without a form set there is no database to read, so no form is made.
    if (!set)
        return nullptr;
    // The lowest club number names the file. When the query fails the number stays empty and the
    // proposed name is just `MELDG.TXT`.
    auto venr = set->database().queryValue(QStringLiteral("SELECT venr FROM area.ve ORDER BY venr LIMIT 1"));
    return new frm_copy_mdax(set->database(), datenOrdner(QStringLiteral("WK")),
                             venr.ok() ? venr->toText().trimmed() : QString());
}

// The database is held by reference and has to outlive the form.
frm_copy_mdax::frm_copy_mdax(engine::Database& db, QString wkFolder, QString venr)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint), db_(db),
      wkFolder_(std::move(wkFolder)), venr_(std::move(venr)) {
    setObjectName(QStringLiteral("frm_copy_mdax"));
    setWindowTitle(text::kCopyMdaxCaption);

    Label1 = new QLabel(QStringLiteral("Export in"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("opt_variante"));
    optMdb = new QRadioButton(QStringLiteral("Datenbank (MDB)"), group);
    optMdb->setObjectName(QStringLiteral("Option1"));
    optMdb->setToolTip(QStringLiteral("Export an Dalvenor 1"));
    optMdb->setEnabled(false);
    optTxt = new QRadioButton(QStringLiteral("Textdatei (TXT)"), group);
    optTxt->setObjectName(QStringLiteral("Option2"));
    optTxt->setToolTip(QStringLiteral("Export an Dalvenor 2"));
    optTxt->setChecked(true);
    auto* choice = new QHBoxLayout(group);
    choice->addWidget(optMdb);
    choice->addWidget(optTxt);

    // `defaultPath` reads `wkFolder_` and `venr_`, which the initialiser list has already filled.
    // It is passed once as the first text and once as a function for later clicks.
    const ZielZeile target = zielZeile(
        this, defaultPath(), [this] { return defaultPath(); }, QStringLiteral("TXT (*.TXT *.txt)"));
    txt_save_as = target.path;
    cmd_GetFile = target.choose;
    cmdDo = exportButton(this, "cmdDo", QStringLiteral("Ausführen"));
    cmd_exit1 = exportButton(this, "cmd_exit1", QStringLiteral("Schließen"));

    // `clicked` also comes when the option is already checked, so another click on it brings the
    // proposed path back.
    connect(optTxt, &QRadioButton::clicked, this, [this] {
        txt_save_as->setText(defaultPath());
        showChoice();
    });
    connect(cmdDo, &QPushButton::clicked, this,
            [this] { zeigeErgebnis(m_exp_mldg_to_txt(), text::kMeldungenExportiert); });
    // Hiding keeps the widget and its chosen path for the next time it is shown.
    connect(cmd_exit1, &QPushButton::clicked, this, &QWidget::hide);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(group, 0, 1, 1, 2);
    grid->addWidget(target.label, 1, 0);
    grid->addWidget(txt_save_as, 1, 1);
    grid->addWidget(cmd_GetFile, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdDo);
    buttons->addWidget(cmd_exit1);
    grid->addLayout(buttons, 2, 0, 1, 3);
    showChoice();
    resize(560, 150);
}

// Green marks the checked option, grey the other; the colours do not follow the buttons by
// themselves, so this has to run after a change.
void frm_copy_mdax::showChoice() {
    const QString green = QStringLiteral("background-color: rgb(0, 255, 0);");
    const QString grey = QStringLiteral("background-color: rgb(192, 192, 192);");
    optTxt->setStyleSheet(optTxt->isChecked() ? green : grey);
    optMdb->setStyleSheet(optMdb->isChecked() ? green : grey);
}

QString frm_copy_mdax::defaultPath() const {
    // Folder `/daten/WK` and club number 1234 give `/daten/WK/MELDG1234.TXT`.
    return wkFolder_ + QStringLiteral("/MELDG") + venr_ + QStringLiteral(".TXT");
}

ExportErgebnis frm_copy_mdax::m_exp_mldg_to_txt() {
    const QString procedure = QStringLiteral("m_exp_mldg_to_txt");
    QString path = txt_save_as->text();
    // `exportZiel` trims the local `path`, which is the one written to; the text in the field
    // stays as it is.
    if (const auto stop = exportZiel(path, procedure))
        return *stop;
    auto rows = mldgExportZeilen(db_);
    if (!rows) {
        ui::showErrorBox(rows.error(), procedure);
        return ExportErgebnis::Fehler;
    }
    // No file is touched up to here, so an existing one survives an empty result even after the
    // user agreed to replace it.
    if (rows->empty()) {
        ui::messageBox(text::kKeineGueltigenMeldungen, text::kHinweis, ui::Icon::Information);
        return ExportErgebnis::NichtsGeschrieben;
    }
    // A failed write has already shown its own error box.
    return dateiErsetzen(path, mldgDatei(wkmeldgLayout(), *rows), procedure) ? ExportErgebnis::Geschrieben
                                                                             : ExportErgebnis::Fehler;
}

} // namespace competitions
