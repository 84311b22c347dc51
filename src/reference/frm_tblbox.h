// `frm_tblbox` "Tabellenbox": a strip of 204 pixels at the left edge of the main window over its
// full height with five accordion groups of buttons. Each entry opens the list form of one
// reference table beside the box; one list form stands there at a time. While the box is open the
// main toolbar is away and the menu bar is `mv_tabellen`; both come back when it closes.
//
// Before a click in the box closes or re-targets a list form that holds changes, and before the
// box closes, the list form asks whether to save them: Yes saves, No discards and the action goes
// on; Cancel or a failed write leaves the list form and the box as they were.
#pragma once

#include "engine/DataSession.h"
#include "forms/form_dialog.h"

#include <QPointer>
#include <QStringList>

#include <vector>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace reference {

class FrmTblbox : public forms::FormDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 204;

    FrmTblbox();
    ~FrmTblbox() override;

    // The group that is open (0..4), -1 while all are closed.
    int openGroup() const { return open_; }
    QPushButton* header(int group) const;
    QListWidget* groupList() const { return grpList_; }
    QListWidget* federationList() const { return vbList_; }

    // The chosen address group (`grp_id`) and federation (`vb`) of the box's lists.
    QVariant chosenGroup() const;
    QString chosenFederation() const;

    // A click on a group header / an entry button (as the user's click).
    void headerClicked(int group);
    void entryClicked(const QString& formName);
    // Opens the group that holds the entry of `formName` and that entry (a form that named an empty
    // table sends the user here); false when no entry opens that form.
    bool openEntry(const QString& formName);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override; // Escape: as the close box
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Group {
        QPushButton* header = nullptr;
        QWidget* body = nullptr;
        int openHeight = 0;
    };
    void build();
    void readLists();
    void layoutGroups();
    void placeStrip();
    // Asks each open list form; false when one of them stays (Cancel or a failed write).
    bool settleListForms();
    void closeListForms();
    void listRowClicked(const QString& formName);

    engine::DataSession session_;
    std::vector<Group> groups_;
    QListWidget* grpList_ = nullptr;
    QListWidget* vbList_ = nullptr;
    int open_ = -1;
    bool restored_ = false;
    // The mode toolbar of the form the box was opened from (the club form, the member editor,
    // through their empty lists); empty when it was opened in the main mode.
    QString returnTo_;
    // Gives the main window back its toolbar and menu bar: those of the mode it was opened in.
    void restoreMode();
    bool placing_ = false;
};

} // namespace reference
