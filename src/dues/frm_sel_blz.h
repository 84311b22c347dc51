// The bank picker `frm_sel_blz` ("Bank wählen..."): lists the banks of table `blz` and writes the
// chosen bank code and name straight into the calling form's fields. The direct-debit form calls
// it with field code 1 (house bank: txt_blz, txt_bank) or 2 (restricting bank: txt_nur_blz,
// txt_nur_bank).
#pragma once

#include "engine/Database.h"
#include "forms/formreturnvalue.h"

#include <QPointer>

class QTreeWidget;
class QTreeWidgetItem;

namespace dues {

class FrmSelBlz : public forms::formreturnvalue {
    Q_OBJECT
public:
    // nullptr after "Formularobjekt nicht übergeben." when there is no calling form.
    static FrmSelBlz* create(engine::Database& db, QObject* caller, int code);

    // Takes the bank of the list's current row and closes.
    void doClick() override;

private:
    FrmSelBlz(engine::Database& db, QObject* caller, int code);
    void take(QTreeWidgetItem* item);

    QPointer<QObject> caller_;
    int code_;
    QTreeWidget* lstMITGL_;
};

} // namespace dues
