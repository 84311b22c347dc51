// A small member form on the member base form, standing in for the member editor: the member
// tables opened with row buffers (the sub-tables following the member on `mkqnr`, the reports on
// `mid`), a text box per field the tests type into, and a bar with the four move buttons.
#pragma once

#include "members/mv_edit_mitgl.h"

#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace mtest {

class TestMitglForm : public members::mv_edit_mitgl {
    Q_OBJECT
public:
    // With `realBar` the form carries the member bar itself, else four move buttons and a save button.
    explicit TestMitglForm(engine::Database& db, bool realBar = false);

    // Adding a member as the bar does: a blank row, kind 41, the provisional number = mid.
    void addMember(const QString& fname, const QString& vname, const QString& geboren, const QString& sex);
    // Types into the box of a field (txt_<field>) as a user does, and leaves it.
    void type(const QString& field, const QString& text);
    // Adds a contact of the current member in the contacts table.
    void addContact(const QString& value);
    // Goes to the member with this number.
    void gotoMember(const QString& mkqnr);

    engine::Cursor& c(const QString& alias) { return *cursor(alias); }
    QPushButton* button(const QString& name) { return findChild<QPushButton*>(name); }

    std::optional<int64_t> duplicateOf; // what the duplicate test answers (the real test without)
    int64_t _dup_mitglied() override { return duplicateOf ? *duplicateOf : mv_edit_mitgl::_dup_mitglied(); }
};

} // namespace mtest
