// What form_edit and qxformtable share: the navigation bar Nav1 whose moves, close and print
// first ask the form's dataok, the move-button check, the stored default order, the error report
// and the activation that selects the form's alias again and drops a filter that hides every row.
#pragma once

#include "forms/edit_base.h"

class QVBoxLayout;

namespace forms {

class nav;

class NavFormBase : public EditBase {
    Q_OBJECT
public:
    nav* Nav1;
    QWidget* body() const { return body_; }

    // The four move buttons for the selected alias's current row.
    bool checkrecord() override;
    // The stored default order of the selected alias, then its first row.
    void _docustorder();
    // Reports an error of one of the form's methods ("Fehler"); the method then goes on.
    void Error(const engine::EngineError& error, const QString& method);
    // Resize, select selectnumber again, drop a filter that hides every row.
    virtual void Activate();
    // After the derived form opened its tables: selectnumber = the selected alias.
    virtual void Init();

protected:
    NavFormBase(engine::Database& db, QWidget* parent);
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    QVBoxLayout* layout_;
    QWidget* body_;
};

} // namespace forms
