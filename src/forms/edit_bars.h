// The six-button bars of the edit bases: close, save, delete, undo, add, print.
//   nav_tbl          bar of mv_edit_form; acts on the form set around the form
//   nav_edit_detail  bar of mv_edit_detail; acts on the form itself
//   edit_no_nav      bar of the explorer detail form (an EditNoNavHost)
#pragma once

#include "forms/buttonbar.h"

namespace forms {

class EditBase;
class EditNoNavHost;
class mv_edit_detail;
class mv_edit_form;

class EditBar : public ButtonBar {
    Q_OBJECT
protected:
    // `printTip` is the tool tip of cmdPrint.
    EditBar(QWidget* form, const QString& objectName, const QString& printTip);
};

class nav_tbl : public EditBar {
    Q_OBJECT
public:
    explicit nav_tbl(mv_edit_form& form);
    bool runDefault(const QString& name) override;

private:
    mv_edit_form& form_;
};

class nav_edit_detail : public EditBar {
    Q_OBJECT
public:
    explicit nav_edit_detail(mv_edit_detail& form);
    bool runDefault(const QString& name) override;

private:
    bool save();
    bool deleteRow();
    mv_edit_detail& form_;
};

class edit_no_nav : public EditBar {
    Q_OBJECT
public:
    explicit edit_no_nav(EditNoNavHost& form);
    bool runDefault(const QString& name) override;

private:
    bool save();
    bool deleteRow();
    bool undo();
    bool add();
    EditNoNavHost& form_;
};

// Asks "Datensatz löschen?"; true on Yes.
bool askDelete();
// Reports a delete that could not be done.
void reportNotDeleted(const QString& why);

} // namespace forms
