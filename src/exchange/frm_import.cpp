/*
 * Lets the user pick a ZIP package and runs the import from it, showing status text along the way.
 * create() checks the argument and the open area before any form exists. After that getFile_Click
 * fills txt_file_ and enables cmdDo_, and cmdDo_Click unpacks into package_ and hands that package
 * to ImportFromInet. The import reports back through setStatus, so the form has to outlive that
 * call.
 */
#include "exchange/frm_import.h"

#include "app/app.h"
#include "exchange/first_import.h"
#include "exchange/package_texts.h"
#include "forms/controls.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace exchange {

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Without auto-default the button does not become a dialog's Return button merely by taking
    // focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

FrmImport* FrmImport::create(const QVariantList& args) {
    if (args.size() != 1) {
        ui::messageBox(QStringLiteral("Parameter fehlt."), QStringLiteral("Import Mitglieder"),
                       ui::Icon::Information);
        return nullptr;
    }
    app::App& app = app::oApp();
    // The area is only tested here: an error and a missing row each get their own message, and
    // both end without a form.
    auto area = import_area(app.db(), app.venr);
    if (!area) {
        ui::showErrorBox(area.error(), QStringLiteral("frm_import"));
        return nullptr;
    }
    if (!*area) {
        ui::messageBox(QStringLiteral("Kein aktueller Bereich. Import nicht möglich."), kHinweis,
                       ui::Icon::Information);
        return nullptr;
    }
    // The form gets no parent, so the caller owns it.
    return new FrmImport(args.front().toString());
}

FrmImport::FrmImport(const QString& importtyp) : _importtyp(importtyp) {
    setObjectName(QStringLiteral("frm_import"));
    setWindowTitle(importtyp.toUpper() == QStringLiteral("V")
                       ? QStringLiteral("Datenübernahme von Verbandsdaten")
                       : QStringLiteral("Datenübernahme"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* opt = new QGroupBox(QStringLiteral("Daten für"), this);
    opt->setObjectName(QStringLiteral("optImpBereich"));
    auto* optLayout = new QHBoxLayout(opt);
    auto* group = new QButtonGroup(opt);
    const char* options[] = {"Verein", "Kreis", "Bezirk"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(options[i]), opt);
        r->setObjectName(QStringLiteral("optImpBereich%1").arg(i + 1));
        r->setChecked(i == 0);
        // Ids run from 1 to 3, the range setHint expects. idClicked reports user clicks only, so
        // the preset first option leaves the label at "Import aus".
        group->addButton(r, i + 1);
        optLayout->addWidget(r);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { setHint(id); });

    lbl1_ = new forms::lbl(QStringLiteral("Import aus"), this);
    lbl1_->setObjectName(QStringLiteral("lbl1"));
    txt_file_ = new forms::txt_reo(this);
    txt_file_->setObjectName(QStringLiteral("txt_file"));
    auto* getFile = button(this, "getFile", QStringLiteral("Durchsuchen..."));
    connect(getFile, &QPushButton::clicked, this, [this] { getFile_Click(); });
    txt_aktion_ = new forms::txt_reo(this);
    txt_aktion_->setObjectName(QStringLiteral("txt_aktion"));
    cmdDo_ = button(this, "cmdDo", QStringLiteral("Ausführen"));
    cmdDo_->setEnabled(false);
    connect(cmdDo_, &QPushButton::clicked, this, [this] { cmdDo_Click(); });
    auto* close = new forms::cmd_exit(this);
    close->setObjectName(QStringLiteral("cmdClose"));

    auto* grid = new QGridLayout;
    grid->addWidget(lbl1_, 0, 0, 1, 2);
    grid->addWidget(txt_file_, 1, 0);
    grid->addWidget(getFile, 1, 1);
    grid->addWidget(new forms::lbl(QStringLiteral("Programmstatus..."), this), 2, 0, 1, 2);
    grid->addWidget(txt_aktion_, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdDo_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(opt);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The height comes from the size hint, so the layouts must be complete by now.
    resize(520, sizeHint().height());
}

// Only import kind "V", in either case, changes the label. Option 2, for example, shows hints[1],
// "(krnr)_MITGLIEDER.ZIP"; an id outside 1 to 3 changes nothing.
void FrmImport::setHint(int option) {
    if (_importtyp.toUpper() != QStringLiteral("V"))
        return;
    const char* hints[] = {"(venr)_MITGLIEDER.ZIP", "(krnr)_MITGLIEDER.ZIP", "(benr)_MITGLIEDER.ZIP"};
    if (option >= 1 && option <= 3)
        lbl1_->setText(QString::fromLatin1(hints[option - 1]));
}

void FrmImport::setStatus(const QString& text) {
    txt_aktion_->setText(text);
    // Draws at once instead of waiting for the event loop, so the text can appear while
    // cmdDo_Click is still at work.
    txt_aktion_->repaint();
}

void FrmImport::getFile_Click() {
    const auto chosen = ui::Dialogs::instance().openFile(QStringLiteral("Öffnen"), txt_file_->text(),
                                                         QStringLiteral("xxxx_Mitglieder (*.zip *.ZIP)"));
    if (chosen) {
        txt_file_->setText(QFileInfo(*chosen).absoluteFilePath());
        cmdDo_->setEnabled(true);
    } else {
        // Cancelling disables the button but leaves an earlier path in the field.
        cmdDo_->setEnabled(false);
    }
    setStatus(QString());
}

bool FrmImport::m_entpacke_zip() {
    // The qualifier is needed: inside the class the bare name finds this method, not the free
    // function. Each call replaces package_, so a failed unpacking also drops the package of an
    // earlier run.
    package_ = exchange::m_entpacke_zip(txt_file_->text().trimmed());
    return package_.has_value();
}

void FrmImport::cmdDo_Click() {
    // Only the part after the last dot counts, in either case: "a.b.zip" passes, while an empty
    // field has no suffix and gets the message.
    if (QFileInfo(txt_file_->text().trimmed()).suffix().toUpper() != QStringLiteral("ZIP")) {
        ui::messageBox(texts::dateiformat(), kHinweis, ui::Icon::Information);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool unpacked = m_entpacke_zip();
    // Override cursors stack, so this one is taken back before the result is tested; the early
    // return below would otherwise leave the wait cursor on.
    QApplication::restoreOverrideCursor();
    if (!unpacked)
        return;
    setEnabled(false); // no input while the import runs
    ImportFromInet(*package_, [this](const QString& text) { setStatus(text); });
    setEnabled(true);
}

} // namespace exchange
