// The users form `frmBen` ("Benutzerverwaltung"): lists, adds, changes and deletes the users of one
// area. Changes are buffered for the whole table until saved; a typed password is stored only in
// its hashed form. It closes only through its "Schließen" button.
#pragma once

#include "engine/Cursor.h"
#include "engine/Database.h"

#include <QString>
#include <QWidget>

#include <memory>

class QLineEdit;
class QPushButton;
class QTableView;

namespace ui {
class CursorModel;
}

namespace frame {

class FrmBen : public QWidget {
    Q_OBJECT
public:
    FrmBen(engine::Database& db, int bid, QWidget* parent = nullptr);
    ~FrmBen() override;

    bool ok() const { return cursor_ != nullptr; }
    engine::Cursor* cursor() const { return cursor_.get(); }
    bool newUserMode() const { return newMode_; }
    bool changedFlag() const { return changed_; }
    bool released() const { return released_; }

    void cmdNeu_Click();
    void cmdLoeschen_Click();
    void cmdSpeichern_Click();
    void cmdSchliessen_Click();

    // The password check before saving (`saving`) and closing; shows its message and answers false
    // on failure.
    bool checkPasswords(bool saving);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Whether name or passwords differ from the row as shown (emptied fields count as unchanged).
    bool pendingChange() const;
    void beforeButton();
    void showRow();
    void setChanged();
    // Puts the typed password, hashed, into the current row when one was typed.
    void storePassword();
    // The close check; true when the form may close.
    bool closeCheck();
    void release();

    engine::Database& db_;
    int bid_;
    std::unique_ptr<engine::Cursor> cursor_;
    ui::CursorModel* model_ = nullptr;
    int listener_ = 0;
    bool newMode_ = false;
    bool changed_ = false;
    bool showing_ = false;
    bool releasing_ = false;
    bool released_ = false;
    QString oldStored_; // stored password of the selected user
    QString shownName_; // the selected user's name as stored

    QTableView* lstBenutzer_;
    QLineEdit* txtBenutzername_;
    QLineEdit* txtKennwort_;
    QLineEdit* txtBestaetigung_;
    QLineEdit* txtAltesKennwort_;
    QPushButton* cmdLoeschen_;
    QPushButton* cmdNeu_;
    QPushButton* cmdSpeichern_;
    QPushButton* cmdSchliessen_;
};

// The users form of the open area, for the registry.
QWidget* make_frmBen(const QVariantList& args);

} // namespace frame
