// The import form `frm_import` ("Datenübernahme von Verbandsdaten"): the user picks the
// association's data package, "Ausführen" unpacks it beside itself and runs the first import.
#pragma once

#include "exchange/package.h"

#include <QString>
#include <QVariantList>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace exchange {

class FrmImport : public QWidget {
    Q_OBJECT
public:
    // The form for the import kind in `args` (exactly one argument); nullptr after its message
    // when the argument is missing or the open area has no row in `user`.
    static FrmImport* create(const QVariantList& args);

    QString _importtyp;

    // "Durchsuchen...", "Ausführen".
    void getFile_Click();
    void cmdDo_Click();
    // Unpacks the archive of txt_file; false when the unpacking failed.
    bool m_entpacke_zip();

private:
    explicit FrmImport(const QString& importtyp);
    void setHint(int option);
    void setStatus(const QString& text);

    std::optional<Package> package_;
    QLabel* lbl1_ = nullptr;
    QLineEdit* txt_file_ = nullptr;
    QLineEdit* txt_aktion_ = nullptr;
    QPushButton* cmdDo_ = nullptr;
};

} // namespace exchange
