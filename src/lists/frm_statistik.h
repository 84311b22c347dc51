// The member statistics form `frm_statistik`: page 1 chooses the kind, the leavers option and the
// scope (circle and club by the kind of the open area); page 2 shows the counts of `curAusgabe`
// with their totals and prints them or puts them out as HTML. It writes no table.
#pragma once

#include "app/app.h"
#include "lists/statistik.h"

#include <QWidget>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace ui {
class CursorModel;
}

namespace lists {

class FrmStatistik : public QWidget {
    Q_OBJECT
public:
    explicit FrmStatistik(app::App& app);
    ~FrmStatistik() override;

    // The member query into curStat; true when it ran (false after the standard error box).
    bool m_erstellesql();
    // Groups curStat for the kind into curAusgabe, fills the totals and caption, shows page 2.
    bool m_berechnestatistik(int kind);
    // curHTML from curAusgabe.
    bool m_createhtmlcursor();

    void cmdAusfuehren_Click();
    void cmdZurueck_Click();
    void cmdDrucken_Click();
    void cmdHtmlTab_Click();
    void cmdHtmlDok_Click();
    // Choosing a circle refills the club list.
    void chooseKreis(int index);

    engine::DataSession& session() { return *session_; }
    StatScope scope() const;
    int page() const;

    QStackedWidget* pages;
    QButtonGroup* optStatistik;
    QCheckBox* optAustritte;
    QLabel* lblKreis;
    QComboBox* lstKreis;
    QComboBox* lstBezirk;
    QComboBox* lstVerein;
    QPushButton* cmdAusfuehren;
    QTableView* grdAusgabe;
    QLineEdit* txtSumMann;
    QLineEdit* txtSumFrau;
    QLineEdit* txtSumGesamt;
    QLineEdit* txtSumMittel;
    QCheckBox* optPrintKrit;
    QPushButton* cmdZurueck;
    QPushButton* cmdDrucken;
    QPushButton* cmdHtmlTab;
    QPushButton* cmdHtmlDok;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildChoice();
    QWidget* buildResult();
    void fillScopeLists();
    void fillClubs(const QString& kreis);
    void unbindGrid();

    app::App& app_;
    std::unique_ptr<engine::DataSession> session_;
    ui::CursorModel* model_ = nullptr;
    bool closeBoxHidden_ = false;
};

} // namespace lists
