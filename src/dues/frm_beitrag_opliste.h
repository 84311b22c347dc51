// The form `frm_beitrag_opliste` ("OP-Liste"): prints the open postings `beitrag_op` of one
// booking year or of every year up to the current one.
#pragma once

#include "engine/Database.h"

#include <QWidget>

class QComboBox;

namespace dues {

class FrmBeitragOpliste : public QWidget {
    Q_OBJECT
public:
    // nullptr when the years cannot be read (the user has been told).
    static FrmBeitragOpliste* create(engine::Database& db);

    // "Ausführen".
    void cmdDo_Click();

private:
    explicit FrmBeitragOpliste(engine::Database& db);

    engine::Database& db_;
    QComboBox* txt_buchjahr_;
    QComboBox* lst_sort_;
    QComboBox* lst_Sortfolge_;
};

} // namespace dues
