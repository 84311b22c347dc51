/*
 * Asks for a user and a password and ends only through its two buttons. The constructor builds the
 * fields and makes sure the area has a user; cmdOK_Click() then lets ben_rows::login() judge the
 * typed pair. The answer travels in qxReturnValue, while releasing_ is the shared gate: reject()
 * and closeEvent() refuse until a button handler has raised it, so it must be set before the
 * dialog is ended.
 */
#include "frame/frm_login.h"

#include "forms/controls.h"

#include "app/app.h"
#include "frame/ben_table.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace frame {

FrmLogin::FrmLogin(engine::Database& db, int bid, const QString& initialPassword, QWidget* parent)
    : forms::formreturnvalue(parent), db_(db), bid_(bid) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Anmelden für Bereich %1").arg(bid));
    // No window buttons: the form ends through its own buttons only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The base class brings its own buttons; this form answers through cmdOK_ and cmdAbbrechen_
    // instead.
    cmdDo->hide();
    Cmd_exit1->hide();

    auto* lblBenutzer = new QLabel(QStringLiteral("Benutzer"), this);
    lblBenutzer->setObjectName(QStringLiteral("lblBenutzer"));
    txtBenutzer_ = new QLineEdit(this);
    txtBenutzer_->setObjectName(QStringLiteral("txtBenutzer"));
    auto* lblKennwort = new QLabel(QStringLiteral("Kennwort"), this);
    lblKennwort->setObjectName(QStringLiteral("lblKennwort"));
    txtKennwort_ = new QLineEdit(this);
    txtKennwort_->setObjectName(QStringLiteral("txtKennwort"));
    txtKennwort_->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, which stands in for each typed character.
    txtKennwort_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    cmdOK_ = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setDefault(true);
    cmdAbbrechen_ = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdAbbrechen_->setObjectName(QStringLiteral("cmdAbbrechen"));

    auto* grid = new QGridLayout(body());
    grid->addWidget(lblBenutzer, 0, 0);
    grid->addWidget(txtBenutzer_, 0, 1);
    grid->addWidget(lblKennwort, 1, 0);
    grid->addWidget(txtKennwort_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdAbbrechen_);
    grid->addLayout(buttons, 2, 0, 1, 2);

    connect(cmdOK_, &QPushButton::clicked, this, &FrmLogin::cmdOK_Click);
    connect(cmdAbbrechen_, &QPushButton::clicked, this, &FrmLogin::cmdAbbrechen_Click);

    // An area without users receives the default user before the first attempt.
    auto added = ben_rows::ensureDefaultUser(db_, bid_, initialPassword);
    // A failure here is only reported; the form still opens and can be cancelled.
    if (!added)
        ui::showErrorBox(added.error(), QStringLiteral("frmLogin.Init"));
    txtBenutzer_->setFocus();
}

void FrmLogin::cmdOK_Click() {
    auto result = ben_rows::login(db_, bid_, txtBenutzer_->text(), txtKennwort_->text());
    // An error means the pair could not be judged, which differs from a wrong pair: no answer is
    // set and the form stays open for another try.
    if (!result) {
        ui::showErrorBox(result.error(), QStringLiteral("frmLogin.cmdOK"));
        return;
    }
    // A failed rehash is shown but does not decide the login; only result->ok does.
    if (!result->rehash)
        ui::showErrorBox(result->rehash.error(), QStringLiteral("frmLogin.cmdOK"));
    if (result->ok) {
        qxReturnValue = true;
        releasing_ = true;
        accept();
        return;
    }
    ui::messageBox(QStringLiteral("Benutzer oder Kennwort fehlerhaft."), QStringLiteral("Anmelden"),
                   ui::Icon::Information);
    txtBenutzer_->setFocus();
}

void FrmLogin::cmdAbbrechen_Click() {
    qxReturnValue = false;
    releasing_ = true;
    reject();
}

void FrmLogin::closeEvent(QCloseEvent* event) {
    if (releasing_)
        event->accept();
    else
        event->ignore();
}

void FrmLogin::reject() {
    // Escape and the window system do not end the login.
    if (releasing_)
        forms::formreturnvalue::reject();
}

QWidget* make_frmLogin(const QVariantList& args) {
    if (!app::hasOApp())
        return nullptr;
    app::App& app = app::oApp();
    // Example: args[0] = 3 gives area 3; no argument, 0, a negative number or text that is no
    // number (toInt() answers 0) gives aktbereich.
    const int bid = !args.isEmpty() && args[0].toInt() > 0 ? args[0].toInt() : app.aktbereich;
    return new FrmLogin(app.db(), bid, initialPassword(app.paths().workingFolder()));
}

} // namespace frame
