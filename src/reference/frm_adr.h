// `frm_adr` "Adresse bearbeiten...": the explorer's detail form of the address book. The entry's
// "Bezeichnung" (its text labels the row's node), its group and optional club, the page
// "Adresse" and the contact lines on "Telefon / Fax...". It works on the explorer's row-buffered
// `adr` and `mitgltel`; undo reverts the entry only, a delete takes the entry's contact lines with
// it, and the print button prints the entry with adr_daten.
#pragma once

#include "forms/form_edit_no_nav.h"

#include <QVariantList>

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace reference {

class AdrContacts;

class FrmAdr : public forms::FormEditNoNav {
    Q_OBJECT
public:
    explicit FrmAdr(engine::DataSession& session, QWidget* parent = nullptr);
    // Opened by name with (node key, watched tables[, row key]); nullptr when it cannot open.
    static QWidget* open(const QVariantList& args);

    QLineEdit* txtAdresse = nullptr;
    QComboBox* cboGruppe = nullptr;
    QComboBox* cboVerein = nullptr;
    QTabWidget* pgf1 = nullptr;
    AdrContacts* contacts = nullptr;

    bool dataok() override;
    void Refresh() override;

protected:
    void _fill_listcontroll() override;
    void showEvent(QShowEvent* e) override;

private:
    void bindFields();
    bool deleteEntry();
    bool print();
    std::vector<std::pair<QString, QLineEdit*>> lines_;
};

} // namespace reference
