// The certificate form `frm_urk` ("Urkunden drucken"): certificates of the placed single results
// or of every member of the placed teams, for standard or bow disciplines, all or one discipline,
// all or chosen classes, up to a place; laid out with a signature group of urk.ini applied to the
// working copies of the two certificate layouts, shown in the preview. Modal; opened by name with
// six parameters; while it is open the main window's caption ends in " - Urkunden drucken".
#pragma once

#include "competitions/urk_daten.h"

#include <QDialog>
#include <QString>
#include <QVariantList>

class QButtonGroup;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace competitions {

class frm_urk : public QDialog {
    Q_OBJECT
public:
    // Exactly six parameters (application folder, data folder, organiser, competition year,
    // competition name, program code); otherwise nullptr, silently.
    static frm_urk* create(const QVariantList& args);
    ~frm_urk() override;

    QString _apppath, _datapath, _bereich, _wkjahr, _wkname, _prog;
    QString _old_screen_caption;

    QButtonGroup* opgUrkunde = nullptr; // ids EINZEL … MANNSCHAFTBOGEN
    QTreeWidget* lstDZ = nullptr;
    QTreeWidget* lstAK = nullptr;
    QSpinBox* txt_bis_platz = nullptr;
    QComboBox* lst_sort = nullptr;
    QComboBox* lst_us = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdSettings = nullptr;
    QPushButton* cmd_exit = nullptr;

    int art() const;
    void m_read_usgruppen();
    void m_get_altersklassen(int art);
    void m_get_disziplinen(int art);
    bool m_create_urk_data_mv(int art);
    bool m_create_temp_urkunde();
    bool m_create_temp_murkunde();
    void m_set_us_pict();
    // "Drucken"; true when the preview was shown.
    bool print();

    void done(int result) override;

private:
    explicit frm_urk(const QVariantList& args);
    void restoreCaption();
    void chooseArt(int art);
    QString iniPath() const;

    bool restored_ = false;
};

} // namespace competitions
