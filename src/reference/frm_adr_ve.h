// `frm_adr_ve` "Adresse bearbeiten...": the address-book entries of one club, one at a time (the
// first of the club, or the one just added), with their contact lines, in a data session of its
// own. Both tables are buffered as a whole: the save question covers every pending row of either.
#pragma once

#include "forms/form_edit_no_nav.h"
#include "reference/adr_entry.h"

namespace reference {

class FrmAdrVe : public forms::FormEditNoNav {
    Q_OBJECT
public:
    // Opens the entries of club `venr`; nullptr (after the error box) when a table cannot be opened.
    static FrmAdrVe* open(engine::Database& db, const QString& venr);

    QString _venr;
    const AdrEntryControls& controls() const { return controls_; }

    // Group, short name and club of the shown entry (true when no entry is shown).
    bool dataok() override;
    // One question per table that holds any pending row, `adr` then `mitgltel`.
    bool checkdata() override;
    void Refresh() override;

protected:
    void _fill_listcontroll() override;

private:
    FrmAdrVe(engine::Database& db, const QString& venr);
    bool openTables();
    bool addEntry();
    bool undo();
    bool deleteEntry();
    engine::Cursor* entries() const;
    AdrEntryControls controls_;
};

} // namespace reference
