// Base of the member editor's detail forms: one bar nav_edit_detail under the form's own
// controls, one question per changed alias, and the duplicate-key handler that shows the row
// that already holds the key.
#pragma once

#include "forms/checkdata.h"
#include "forms/edit_base.h"

class QVBoxLayout;

namespace forms {

class nav_edit_detail;

class mv_edit_detail : public EditBase {
    Q_OBJECT
public:
    explicit mv_edit_detail(engine::Database& db, QWidget* parent = nullptr);

    nav_edit_detail* Nav_edit_detail1;
    QWidget* body() const { return body_; } // the area for the derived form's controls

    int64_t _oldrecno = 0;        // row before the last add
    bool _eof_for_append = false; // the alias stood past its end before the last add

    bool checkdata() override;
    // "Index bereits vorhanden.", revert, show the row that holds _index_value; true.
    virtual bool _doppelter_key();
    // After the derived form opened its tables: checkrecord, then _main_alias = selected alias.
    virtual void Init();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* body_;
};

} // namespace forms
