// The login form `frmLogin` ("Anmelden für Bereich <n>"): asks for user name and password of the
// area being opened and answers true when a user of that area gave a matching pair, false when the
// user cancelled. It cannot be closed by the window system; a wrong pair leaves it open.
#pragma once

#include "engine/Database.h"
#include "forms/formreturnvalue.h"

#include <QString>

class QLineEdit;
class QPushButton;

namespace frame {

class FrmLogin : public forms::formreturnvalue {
    Q_OBJECT
public:
    // `bid`: the area to log into; `initialPassword`: the default user's initial password, added
    // for an area without users.
    FrmLogin(engine::Database& db, int bid, const QString& initialPassword, QWidget* parent = nullptr);

    int bid() const { return bid_; }

    // "OK": checks the typed pair.
    void cmdOK_Click();
    // "Abbrechen": answers false.
    void cmdAbbrechen_Click();
    // Escape does not end the login.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    engine::Database& db_;
    int bid_;
    bool releasing_ = false;
    QLineEdit* txtBenutzer_;
    QLineEdit* txtKennwort_;
    QPushButton* cmdOK_;
    QPushButton* cmdAbbrechen_;
};

// The login form for the registry: args[0] is the area number (oApp().aktbereich without it).
QWidget* make_frmLogin(const QVariantList& args);

} // namespace frame
