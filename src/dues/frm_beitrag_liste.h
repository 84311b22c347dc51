// The form `frm_beitrag_liste` ("Betragsübersicht"): prints the amounts overview `betrag_ueb` of
// the members chosen by way of payment and leaving date, and the payer list `beitrag_zahler`.
#pragma once

#include "engine/Database.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLineEdit;

namespace dues {

class FrmBeitragListe : public QWidget {
    Q_OBJECT
public:
    explicit FrmBeitragListe(engine::Database& db, QWidget* parent = nullptr);

    // "Ausführen": the amounts overview.
    void cmdDo_Click();
    // "Zahlerliste".
    void m_liste_zahler();

private:
    engine::Database& db_;
    QButtonGroup* optWahl_;
    QLineEdit* txt_austritt_;
    QComboBox* lst_sort_;
    QComboBox* lst_Sortfolge_;
};

// The two sort directions of the dues lists, ascending first.
QComboBox* sortfolgeBox(QWidget* parent);

} // namespace dues
