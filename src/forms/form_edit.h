// Base of the one-table edit forms with the navigation bar: ONE question for all aliases of
// _acheckAlias; Yes saves them all, No reverts them all. Adding asks first; printing hands on
// the current alias's filter.
#pragma once

#include "forms/checkdata.h"
#include "forms/nav_form_base.h"

namespace forms {

class form_edit : public NavFormBase {
    Q_OBJECT
public:
    explicit form_edit(engine::Database& db, QWidget* parent = nullptr);

    bool checkdata() override;
};

} // namespace forms
