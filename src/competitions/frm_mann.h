// The team form `frm_mann` ("Mannschaften zusammenstellen") of the competition entries: entries in
// no team are moved into the team being edited, which gets a number and is saved; the tree lists
// every team with its members and a status picture; a click on a team loads it and shows whether
// it is reported, which "Melden" switches. Its close box is ignored (the form set hides it).
#pragma once

#include <QIcon>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace engine {
class DataSession;
class Database;
} // namespace engine

namespace competitions {

class frm_mann : public QWidget {
    Q_OBJECT
public:
    // What the form needs of its form set.
    struct Host {
        std::function<bool()> rundenwettkampf; // "Rundenwettkampf" ticked on the entries form
        std::function<void()> tablesChanged;   // the set's cursors read the entry tables again
        std::function<QIcon(int)> picture;     // status picture 1 (in order) or 2 (not reportable)
    };
    frm_mann(engine::DataSession& session, Host host, QWidget* parent = nullptr);
    // The form of the entries form set passed as the only value; nullptr without one.
    static frm_mann* create(const QVariantList& args);

    QComboBox* lst_dz = nullptr;
    QComboBox* lst_dzbez = nullptr;
    QTreeWidget* lst_mldg = nullptr; // available entries
    QTreeWidget* lst_mann = nullptr; // members of the team being edited
    QLineEdit* txt_mannnr = nullptr;
    QLineEdit* txt_wkbid = nullptr; // id of the team being edited (hidden)
    QPushButton* cmdMoveTo = nullptr;
    QPushButton* cmdMoveFrom = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmd_new = nullptr;
    QTreeWidget* lst_mann_kpl = nullptr; // tree of teams
    QGroupBox* co_mann = nullptr;
    QLineEdit* txt_mannschaft = nullptr;
    QCheckBox* opt_melden = nullptr;
    QLineEdit* co_mann_wkbid = nullptr; // the team box's hidden team id

    void m_refresh_lst_mann_mldg();
    void m_move_to_mannschaft();
    void m_remove_from_mannschaft();
    // Saves the team being edited; false (after the error box) when it could not be stored.
    bool m_update_mann_mldg();
    void m_akt_mannschaftsliste();
    // Loads the team of a tree node (a team node; member nodes do nothing).
    void m_get_mannschaftsmitglieder(QTreeWidgetItem* node);

    // The chosen discipline code; empty when none is chosen.
    QString chosenDz() const;
    // The entry ids of a list, in list order.
    static QStringList ids(const QTreeWidget* list);
    // The picture number of a tree node (1 or 2).
    static int pictureOf(const QTreeWidgetItem* node);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void fillDisciplines();
    void disciplineChosen(const QString& code);
    void newTeam();
    void saveClicked();
    void meldenClicked(bool on);
    void info(const QString& message) const;
    void refreshAll();

    engine::DataSession& session_;
    engine::Database& db_;
    Host host_;
    bool syncing_ = false;
};

} // namespace competitions
