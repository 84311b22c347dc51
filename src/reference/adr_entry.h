// The controls of one address-book entry on a form of the forms framework: "Bezeichnung",
// optionally "Gruppe", "Zum Verein", the page "Adresse" and the page "Telefon / Fax..." with the
// contact grid. Every control is bound to the `adr` cursor of the form's session.
#pragma once

#include "forms/edit_base.h"
#include "reference/ref_table_def.h"

class QComboBox;
class QTabWidget;
class QVBoxLayout;

namespace reference {

class AdrContacts;

struct AdrEntryControls {
    QComboBox* group = nullptr; // cbo_grp_id (only when asked for)
    QComboBox* club = nullptr;  // cbo_venr
    QTabWidget* pages = nullptr;
    AdrContacts* contacts = nullptr;
};

// Fills a drop-down list with the choices (text shown, value stored).
void fillChoices(QComboBox* combo, const Choices& choices);

// `askEntry`: the save question before a contact is added (false: no contact).
AdrEntryControls buildAdrEntry(forms::EditBase& form, QWidget* parent, QVBoxLayout* layout, bool withGroup,
                               std::function<bool()> askEntry);

} // namespace reference
