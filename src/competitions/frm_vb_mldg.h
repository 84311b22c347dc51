// The association reports `frm_vb_mldg` ("Verbandsmeldungen..."): the grid of the open reports of
// `mldg` with their members, the current report's remark, status and the member's book and pass
// flags, the report file with its dialog, and the run that writes every open report into the
// file, marks them with the member's snapshot and offers the protocol of the run's date. Only in
// club areas.
#pragma once

#include "forms/form_edit.h"

#include <QDate>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace app {
class App;
}

namespace competitions {

class MeldungenModel;

class frm_vb_mldg : public forms::form_edit {
    Q_OBJECT
public:
    // nullptr outside club areas (after the notice) or when a table cannot be opened.
    static frm_vb_mldg* create(app::App& app);

    // Number of reports with status 0.
    int m_meldungen_offen() const;
    // Writes the report file and marks the reports.
    void _createmeldedatei();
    // Prints the protocol of the date chosen in lstgemeldet.
    void _do_protokoll();

    void Refresh() override;

    QTableView* grdMeldungen = nullptr;
    QLineEdit* txt_vermerk = nullptr;
    QCheckBox* chk_mitgl_buch = nullptr;
    QCheckBox* chk_wk_pass = nullptr;
    QComboBox* lst_status = nullptr;
    QLineEdit* txt_meldedatei = nullptr;
    QPushButton* cmdFileDlg = nullptr;
    QPushButton* cmdCreateDatei = nullptr;
    QComboBox* lstgemeldet = nullptr;

private:
    explicit frm_vb_mldg(app::App& app);
    bool open();
    void build();
    void fillDates();
    void addDate(const QDate& date);
    void chooseFile();
    void createClicked();
    // Back to the open reports, the first of them current.
    void showOpenReports();

    app::App& app_;
    MeldungenModel* model_ = nullptr;
};

} // namespace competitions
