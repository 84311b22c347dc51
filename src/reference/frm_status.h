// `frm_status` "Status bearbeiten...": the explorer's detail form of the member statuses. One
// field, "Bezeichnung", whose text labels the row's node in the explorer's tree; the number is
// assigned when a row is appended and not shown. A status that members still carry cannot be
// deleted.
#pragma once

#include "forms/form_edit_no_nav.h"

#include <QVariantList>

class QLineEdit;

namespace reference {

class FrmStatus : public forms::FormEditNoNav {
    Q_OBJECT
public:
    explicit FrmStatus(engine::DataSession& session, QWidget* parent = nullptr);
    // Opened by name with (node key, watched tables[, row key]); nullptr when it cannot open.
    static QWidget* open(const QVariantList& args);

    QLineEdit* txtStatusbez = nullptr;

    bool dataok() override;
    void Activate() override;
    void Refresh() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool deleteStatus();
};

} // namespace reference
