// The evaluations `frm_fibu_listen` ("Auswertungen Buchungsjahr: …"): the ten list types, the
// accounts of the chosen type's kind to narrow a list to one, the order by voucher date or
// number, and "Liste erstellen", which builds the list's cursor and hands its report to the
// report output dialog. Writes nothing.
#pragma once

#include "dues/fibu_listen_queries.h"
#include "forms/edit_base.h"

class QListWidget;
class QRadioButton;
class QTreeWidget;

namespace dues {

class FrmFibuListen : public forms::EditBase {
    Q_OBJECT
public:
    static QWidget* create(engine::Database& db);

    int buchjahr() const { return buchjahr_; }
    QString _ve;      // the club's long name while a list prints
    QString _rptitel; // the report title while a list prints

    bool checkdata() override { return true; }

    // Fills the account list for the chosen list type and resets the choice to "000000".
    void m_fill_konten();
    // "Liste erstellen": runs the chosen type's list; false when nothing was printed.
    bool cmdListe();
    void cmdClose();

    bool m_print_f_buchungen();
    bool m_print_ea_buchungen();
    bool m_print_ea_konten();
    bool m_print_ea_monat();
    bool m_print_ust_buchung(const QString& kind);
    bool m_print_ust_monat();

private:
    FrmFibuListen(engine::Database& db, int buchjahr);
    int chosenType() const;
    ListChoice choice() const;
    // Builds the cursor of the current choice and prints its report.
    bool printList(const ListChoice& choice);

    int buchjahr_ = 0;
    QListWidget* lstListTyp_ = nullptr;
    QTreeWidget* lstKonten_ = nullptr;
    QRadioButton* optBelegdat_ = nullptr;
    QRadioButton* optBelegnr_ = nullptr;
};

} // namespace dues
