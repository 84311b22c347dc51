// The record navigation bar `Nav1`: first, next, last, previous, close, save, delete, undo, add,
// print, sort and filter. It moves in the form's tables and leaves the decisions to the form:
// every move runs the form's checkdata first and its checkrecord after; close is the form's
// close request; print hands creportname and the filter to the form's oPRN.
#pragma once

#include "engine/Filter.h"
#include "forms/buttonbar.h"

namespace engine {
class Cursor;
}

namespace forms {

class EditBase;

class nav : public ButtonBar {
    Q_OBJECT
public:
    explicit nav(EditBase& form);

    bool runDefault(const QString& name) override;

    // Ends an add: clears the form's statusaddnew and enables first, next, previous, last,
    // delete, print, close and add (save, undo, sort and filter stay as they are).
    void enabledctrl();

    // The filter handed to the report: the current table's filter (empty: every row).
    engine::Filter printFilter() const;

private:
    engine::Cursor* current() const; // the selected alias
    engine::Cursor* main() const;    // _amainalias, else the selected alias
    bool move(const QString& name);
    bool save();
    bool deleteRow();
    bool undo();
    bool add();
    bool print();
    void setAddButtons(bool enabled);

    EditBase& form_;
};

} // namespace forms
