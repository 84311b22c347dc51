// The member export wizard `frm_mitgl_export`: four pages without tabs (the pool, the filter
// builder, the fields and their order, the format and path), changed only through "Zurück" and
// "Weiter"; "Fertig  " runs the export from the current choices and the window stays open.
#pragma once

#include "forms/filter_text.h"

#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

namespace app {
class App;
}
namespace forms {
class FilterBuilder;
}

namespace exchange {

class FrmMitglExport : public QWidget {
    Q_OBJECT
public:
    explicit FrmMitglExport(app::App& app);

    // The pools offered on page 1.
    QStringList _aadresspools;
    const std::vector<forms::FilterField>& _atabellenfelder() const;
    bool _filter_append() const;

    // The page shown, 1 to 4.
    int page() const;

    void choosePool(const QString& pool);
    void cmdNext_Click();
    void cmdback_Click();
    void cmdDo_Click();
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdGetPath_Click();
    void lst_ausgabe_Click();
    void lst_Trennung_Click();

    // The chosen fields in their order (display name and field expression).
    std::vector<forms::FilterField> chosenFields() const;
    // The output format value of the format list ("XLS", "HTML"); empty when none is chosen.
    QString format() const;

    QListWidget* lstAdressPools;
    forms::FilterBuilder* builder;
    QListWidget* lstAllFields;
    QListWidget* lstOrderFields;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QComboBox* lst_ausgabe;
    QLineEdit* txt_ausgabepfad;
    QPushButton* cmdGetPath;
    QLabel* lblTrennung;
    QComboBox* lst_Trennung;
    QLineEdit* txt_trennung2;
    QLabel* lblTexterkennung;
    QComboBox* lst_texterkennung;
    QPushButton* cmdback;
    QPushButton* cmdNext;
    QPushButton* cmdDo;
    QPushButton* cmd_exit1;

private:
    QWidget* buildPool();
    QWidget* buildFields();
    QWidget* buildOutput();
    void showPage(int index);
    static void moveItem(QListWidget* from, QListWidget* to);

    app::App& app_;
    QStackedWidget* pages_;
};

} // namespace exchange
