// The modal letter picker `frm_Briefe` ("Brief auswählen..."): the stored letters with name and
// pre-printed paper, buttons "Öffnen..." and "Abbrechen...".
#pragma once

#include "lists/briefe.h"

#include <QDialog>

#include <optional>

class QTableWidget;

namespace lists {

class FrmBriefe : public QDialog {
    Q_OBJECT

public:
    FrmBriefe(const std::vector<BriefEntry>& letters, QWidget* parent);

    // The row chosen with "Öffnen..."; nullopt after "Abbrechen..." or with no letter in the list.
    std::optional<int64_t> chosen() const { return chosen_; }

    // Runs the picker over the store; nullopt when nothing was chosen (or the store could not be
    // read, after the error box).
    static std::optional<int64_t> pick(QWidget* parent);

private:
    std::vector<BriefEntry> letters_;
    QTableWidget* grid_;
    std::optional<int64_t> chosen_;
};

} // namespace lists
