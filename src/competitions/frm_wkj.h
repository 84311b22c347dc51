// The change of competition year `frm_wkj` ("Wechsel des Wettkampfjahres"): the current and the
// new year, the options of the run, its counters and the buttons "Ausführen", "Protokoll" and
// "Schließen". While it is open the current toolbar is hidden and the menu bar is `mv_wkj`, whose
// bars reach the form through m_wkexp under the form's name "FRM_START" (the name the backup lets
// stay open); closing it brings back the toolbar and the main menu.
#pragma once

#include "forms/altersklasse.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace app {
class App;
}

namespace competitions {

class frm_wkj : public QWidget {
    Q_OBJECT
public:
    static frm_wkj* create(app::App& app);
    ~frm_wkj() override;

    // 1 the year change, 2 the protocol, 3 closing; any other code is refused.
    Q_INVOKABLE void _do_function(int code);
    void m_wkj_close();
    void m_print_protokoll();
    void m_close_form();

    QLineEdit* txt_aktWKJ = nullptr;
    QLineEdit* txt_NewWKJ = nullptr;
    QCheckBox* optAK = nullptr;
    QRadioButton* optKZKlassenEntscheid = nullptr;
    QCheckBox* optDZ = nullptr;
    QRadioButton* optStartberechtigung = nullptr;
    QCheckBox* optLiga = nullptr;
    QRadioButton* optKZLiga = nullptr;
    QLineEdit* txt_gesamt = nullptr;
    QLineEdit* txt_bearbeitet = nullptr;
    QPushButton* cmdAusfuehren = nullptr;
    QPushButton* cmdProtokoll = nullptr;
    QPushButton* cmdSchliessen = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit frm_wkj(app::App& app);
    void build();
    void takeOverBars();
    void restoreBars();

    app::App& app_;
    forms::Altersklasse Altersklasse1;
    QString toolbar_; // the toolbar hidden while the form is open
    bool restored_ = false;
};

} // namespace competitions
