// The list wizard `frm_listen_print`: data pool and list type, filter condition, sort fields
// with direction and grouping, output kind with title and path, and a page of stored list
// definitions. Its only table write is to the list definitions `tbllisten`; "Fertig" hands the
// choices to the pool's print or export procedure by name.
#pragma once

#include "app/app.h"
#include "engine/Filter.h"
#include "forms/filter_builder.h"
#include "lists/sort_fields.h"
#include "lists/tbllisten.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace lists {

class FrmListenPrint : public QWidget {
    Q_OBJECT
public:
    // nullptr when the wizard cannot open (the user has been told why).
    static FrmListenPrint* create(app::App& app);

    void Init();
    void m_fill_typ(const QString& lcDataPool);
    void m_reset_fields();
    void m_fill_orderlist();

    // Choices read by the queries and outputs.
    QString pool() const;
    QString listType() const;
    QString filterText() const { return builder->filterText(); }
    // The main table of the field row selected on the filter page.
    QString filterTable() const;
    // The filter text read for the pool: empty for "Alle"; refused text gives the error.
    engine::Result<engine::Filter> filter() const;
    std::vector<SortField> chosenSortFields() const;
    std::vector<SortField> availableSortFields() const;
    std::vector<SortField> groupFieldList() const;
    int direction() const; // 1 ascending, 2 descending
    int grouping() const;  // 0 off, 1 on
    QString groupKey() const;
    int outputKind() const; // 1 Liste … 5 PDF
    QString listTitle() const;
    QString outputPath() const;
    const QStringList& _aadresspools() const { return pools_; }
    int page() const; // 1 … 5

    // Buttons and pages (for the menu of actions below).
    void choosePool(const QString& pool);
    void chooseType(const QString& type);
    void cmdWeiter_Click();
    void cmdZurueck_Click();
    void cmdListen_Click();
    void cmdAdd_Click();
    void cmdRemove_Click();
    void chooseGrouping();
    void chooseOutputKind(int kind);
    void cmdPfad_Click();
    void cmdFertig_Click();
    void cmdSave_Click();
    void choosePagePool(const QString& pool);
    void cmdOpen_Click();
    void cmdDelete_Click();
    void cmdCancel_Click();

    QString _ve;

    QStackedWidget* pages;
    QListWidget* lstAdressPools;
    QListWidget* lstTyp;
    forms::FilterBuilder* builder;
    QListWidget* lstAllFields;
    QListWidget* lstOrderFields;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QRadioButton* optAufsteigend;
    QRadioButton* optAbsteigend;
    QRadioButton* optGroup;
    QListWidget* lstGroupField;
    QButtonGroup* optAusrichten;
    QLineEdit* txt_listtitel;
    QLineEdit* txt_Ausgabepfad;
    QPushButton* cmdPfad;
    QComboBox* cboListenPool;
    QListWidget* lstListen;
    QPushButton* cmdOpen;
    QPushButton* cmdCancel;
    QPushButton* cmdDelete;
    QPushButton* cmdZurueck;
    QPushButton* cmdWeiter;
    QPushButton* cmdFertig;
    QPushButton* cmdListen;
    QPushButton* cmdSave;
    QPushButton* cmdClose;

private:
    explicit FrmListenPrint(app::App& app);
    QWidget* buildPool();
    QWidget* buildSort();
    QWidget* buildOutput();
    QWidget* buildStore();
    void showPage(int n);
    void setGroupingOff();
    void loadFields(const QString& pool);
    void fillTitles();
    ListDefinition assemble() const;
    void apply(const ListDefinition& d);
    bool writeDefinition(const ListDefinition& d);

    app::App& app_;
    QStringList pools_;
};

} // namespace lists
