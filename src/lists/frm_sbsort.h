// The sort dialog of the mail merge `frm_sbsort` ("Sortierung..."), modal and without a close box:
// the six sort keys in a list whose order the user changes by dragging, and the buttons
// "Individuell" (the keys in the list's order), "Abbrechen" ("NoPrint") and "Standard"
// ("FName, VName").
#pragma once

#include <QDialog>
#include <QString>

class QListWidget;

namespace lists {

class FrmSbsort : public QDialog {
    Q_OBJECT

public:
    explicit FrmSbsort(QWidget* parent = nullptr);

    QString answer() const { return answer_; }
    QListWidget* list() const { return list_; }

    // Runs the dialog and answers its choice.
    static QString ask(QWidget* parent);

private:
    void finish(const QString& answer);

    QListWidget* list_;
    QString answer_ = QStringLiteral("NoPrint");
};

// The member columns of the sort keys (FNAME, VNAME, ORT, PLZ, ZUSATZ1, STRAßE) in the order the
// text names them; nullopt when a key is unknown.
std::optional<QStringList> sortColumns(const QString& sortString);

} // namespace lists
