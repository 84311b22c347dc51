// The label wizard `frm_etikett_print`: address pool, filter, sort fields, label sheet with the
// start label, fill order, sender line and font; "Fertig" puts the addresses with the blank start
// labels into `cNowEtikett`, fits the label layout to the sheet and shows it in the preview. It
// writes no table; its one output is the generated layout.
#pragma once

#include "app/app.h"
#include "forms/filter_builder.h"
#include "lists/etikett.h"
#include "lists/etikett_layout.h"

#include <QWidget>

#include <memory>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

namespace lists {

// The miniature of the chosen sheet: A4 at 5 pixels per cm with one numbered box per label,
// the start label white.
class EtikettMiniatur : public QWidget {
    Q_OBJECT
public:
    explicit EtikettMiniatur(QWidget* parent = nullptr);
    void setSheet(const Etikett* sheet);
    void setStart(int number);
    // The label boxes in number order (1 first), in pixels of the miniature.
    const std::vector<QRect>& boxes() const { return boxes_; }
    int start() const { return start_; }
    QSize sizeHint() const override { return {105, 149}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QRect> boxes_;
    int start_ = 1;
};

class FrmEtikettPrint : public QWidget {
    Q_OBJECT
public:
    // nullptr when the label sheets cannot be made ready (after the standard error box).
    static FrmEtikettPrint* create(app::App& app);
    ~FrmEtikettPrint() override;

    void choosePool(const QString& pool);
    void chooseSheet(int index);
    void cmdWeiter_Click();
    void cmdZurueck_Click();
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdAbsender_Click();
    void cmdSchrift_Click();
    void cmdFertig_Click();
    // Writes the fitted layout for the current sheet, fill order and font; false after its message.
    bool _create_tmp_etikett();

    int page() const;
    engine::DataSession& session() { return *session_; }
    bool horizontal() const;
    // The start label's number on the sheet.
    int startLabel() const;
    const Etikett* currentSheet() const;
    // Where this run's fitted layout is written.
    QString tmpEtikettFile() const;

    QStringList _aadresspools;
    int _anzahletiketten = 0;
    bool _new_font = false;
    QString _font_face;
    int _font_size = 9;
    int _font_style = 0;

    QStackedWidget* pages;
    QListWidget* lstAdressPools;
    forms::FilterBuilder* builder;
    QListWidget* lstAllFields;
    QListWidget* lstOrderFields;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QRadioButton* optAufsteigend;
    QRadioButton* optAbsteigend;
    QTreeWidget* lstEtiketten;
    EtikettMiniatur* miniatur;
    QSpinBox* spnZeile;
    QSpinBox* spnSpalte;
    QButtonGroup* optAusrichtung;
    QLabel* imgAusrichtung;
    QLineEdit* txtAbsender;
    QPushButton* cmdAbsender;
    QPushButton* cmdZurueck;
    QPushButton* cmdWeiter;
    QPushButton* cmdFertig;
    QPushButton* cmdSchrift;

private:
    explicit FrmEtikettPrint(app::App& app, std::vector<Etikett> sheets);
    QWidget* buildPool();
    QWidget* buildSort();
    QWidget* buildSheet();
    void showPage(int n);
    void markStart();
    void showOrderPicture();
    void closeRunCursors();

    app::App& app_;
    std::unique_ptr<engine::DataSession> session_;
    std::vector<Etikett> sheets_;
    QString pool_;
};

} // namespace lists
