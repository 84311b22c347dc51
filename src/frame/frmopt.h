// The area form `frmopt` ("Bereich bearbeiten..."): lists the areas of the area table `user`, edits
// an area's data and options, creates a new area with its database, makes a fresh database for an
// area, activates another area and deletes an area with its data folder. Changes stay in the
// table buffer until a button saves them. It ends only through "Schließen".
//
// On an area with password protection, switching the protection off, changing its data or archive
// folder, "Neue Datenbank" and "Bereich löschen" need a login as a user of that area first (once
// per area while the form is open).
#pragma once

#include "engine/Cursor.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace app {
class App;
}

namespace ui {
class CursorModel;
}

namespace frame {

class FrmOpt : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int _todo READ todo)
    Q_PROPERTY(bool _close_user READ closeUser)
public:
    explicit FrmOpt(app::App& app, QWidget* parent = nullptr);
    ~FrmOpt() override;

    bool ok() const { return cursor_ != nullptr; }
    int todo() const { return todo_; }
    bool closeUser() const { return closeUser_; }
    bool released() const { return released_; }
    engine::Cursor* cursor() const { return cursor_.get(); }

    // Answers of the save question.
    enum class SaveAnswer { Unchanged, Saved, Discarded, Cancelled };
    // The data check: the first missing entry is reported; false then.
    bool checkdata();
    // The save question for the current row.
    SaveAnswer saveQuestion();

    // The buttons.
    void cmdClose_Click();     // "Schließen"
    void cmdRevert_Click();    // "Verwerfen"
    void cmdSave_Click();      // "Speichern"
    void cmdDelete_Click();    // "Bereich löschen"
    void cmdAdd_Click();       // "Bereich anlegen"
    void cmd_activate_Click(); // "Bereich aktivieren"
    void cmd_new_db_Click();   // "Neue Datenbank"
    void cmdDatendir_Click();  // "..." of the data folder
    void cmdArchVerz_Click();  // "..." of the archive folder

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Bound {
        QWidget* widget;
        QString field;
    };

    QWidget* buildDataPage();
    QWidget* buildOptionsPage();
    void bindEdit(QLineEdit* edit, const QString& field);
    void bindCheck(QCheckBox* box, const QString& field);
    void showRow();
    void setArchiveEnabled(bool on);
    void store(const QString& field, const engine::Value& value);
    engine::Value current(const QString& field) const;
    bool onRow() const;
    int rowBid() const;
    // The area number a folder name is made from: the number box while a new area is entered.
    int folderBid() const;
    bool isOpenArea(int bid) const;
    void goToBid(int bid);
    void focusList();

    // The number box: refuses a number another area has; writes an accepted one into o_bid.
    bool acceptNumber();
    // Changes of protected areas in the buffer need a login of that area; false when refused.
    bool protectedChangesAllowed();
    // A login as a user of the area (asked once per area while the form is open).
    bool loginFor(int bid);
    // A protected area (stored o_login = 1) that was not created in this form needs a login.
    bool protectedActionAllowed(int bid, qint64 rowid);
    // An empty archive folder of the current row becomes "Archiv" in its data folder.
    void defaultArchiveFolder();
    // make_db for the current row.
    void makeDb();
    // The steps of "Bereich löschen" after the question; true when the area is gone.
    bool deleteArea();
    // Why the data folder may not be deleted (empty: it may).
    QString deleteRefusal(const QString& folder, int bid, qint64 rowid) const;
    bool finishRelease();
    bool closeCheck();

    app::App& app_;
    std::unique_ptr<engine::Cursor> cursor_;
    ui::CursorModel* model_ = nullptr;
    int listener_ = 0;
    int todo_ = 0;
    bool closeUser_ = false;
    bool showing_ = false;
    bool checkingNumber_ = false;
    bool releasing_ = false;
    bool released_ = false;
    QSet<int> authorised_;  // areas logged into while the form is open
    QSet<int> createdHere_; // areas saved as new areas by this form
    std::vector<Bound> bound_;

    QTableView* grdUser_;
    QTabWidget* pgf_;
    QLineEdit* eBID_;
    QLineEdit* txt_o_bid_;
    QLineEdit* ebereich_;
    QComboBox* lstNutzer_;
    QLineEdit* eanwNr_;
    QLineEdit* eanwVe_;
    QLineEdit* txt_o_datendir_;
    QPushButton* cmdDatendir_;
    QLineEdit* txt_wkjahr_;
    QPushButton* cmd_activate_;
    QPushButton* cmd_new_db_;
    QCheckBox* optKQDatum_;
    QCheckBox* optKQNR_;
    QCheckBox* optARCHIV_;
    QLineEdit* txt_o_archVerz_;
    QPushButton* cmdArchVerz_;
    QCheckBox* optBRIEFK_;
    QCheckBox* optABSETIK_;
    QCheckBox* optLOGIN_;
    QCheckBox* optIntro_;
    QLineEdit* txt_o_plz_;
    QLineEdit* txt_o_anzbak_;
    QLineEdit* txt_fibu_;
    QPushButton* cmdClose_;
    QPushButton* cmdRevert_;
    QPushButton* cmdSave_;
    QPushButton* cmdDelete_;
    QPushButton* cmdAdd_;
};

// The area form on the application object, for the registry.
QWidget* make_frmopt(const QVariantList& args);

// Registers frmopt, frmLogin and frmBen with the form registry.
void registerAreaForms();

} // namespace frame
