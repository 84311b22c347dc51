// The form `frm_beitrag_prot`: the charging runs of a booking year as groups of postings (due
// date and kind). In mode 'Protokoll' it prints the protocol `mitglbu_prot` of the group last
// clicked or of the whole year; in mode 'StornoSoll' it cancels the marked groups.
#pragma once

#include "dues/sollstorno.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTreeWidget;

namespace dues {

class FrmBeitragProt : public QWidget {
    Q_OBJECT
public:
    // nullptr when the form does not open (no posting yet: the user has been told).
    static FrmBeitragProt* create(engine::Database& db, const QString& mode);

    bool storno() const { return storno_; }
    const QString& _cToDo() const { return mode_; }
    const std::vector<int>& _abuchjahr() const { return years_; }
    const std::vector<PostingGroup>& curListe() const { return groups_; }

    // Refills the group list for the chosen year.
    void _fill_solldat();
    // "Ausführen".
    void cmdDo_Click();
    void _do_protokoll();
    void _do_storno();

private:
    FrmBeitragProt(engine::Database& db, const QString& mode);
    bool load();
    int chosenYear() const;
    // The marked groups in list order (all with "Alle"); empty: nothing chosen.
    std::vector<PostingGroup> chosenGroups() const;

    engine::Database& db_;
    QString mode_;
    bool storno_ = false;
    std::vector<int> years_;
    std::vector<PostingGroup> groups_;

    QComboBox* txt_buchjahr_;
    QTreeWidget* lst_SollDat_;
    QCheckBox* chkAlle_;
    QPushButton* cmdDo_;
};

} // namespace dues
