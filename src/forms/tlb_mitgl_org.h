// The fuller member toolbar with its page buttons. A page button asks the member editor in
// oApp._o_form to show the page of its code (_activate_page_nr); "Konto", "WBK" and "Schließen"
// run the actions of the member toolbar's buttons of the same captions, given by the caller.
#pragma once

#include <QToolBar>
#include <functional>

namespace forms {

class tlb_mitgl_org : public QToolBar {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> konto, wbk, schliessen;
    };
    explicit tlb_mitgl_org(Actions actions = {}, QWidget* parent = nullptr);
};

} // namespace forms
