#include "forms/mv_edit_detail.h"

#include "forms/edit_bars.h"

#include <QVBoxLayout>

namespace forms {

mv_edit_detail::mv_edit_detail(engine::Database& db, QWidget* parent) : EditBase(db, parent) {
    setWindowIcon(graphicsPicture(QStringLiteral("zorv.ico")));
    auto* layout = new QVBoxLayout(this);
    body_ = new QWidget(this);
    layout->addWidget(body_, 1);
    Nav_edit_detail1 = new nav_edit_detail(*this);
    layout->addWidget(Nav_edit_detail1);
}

void mv_edit_detail::resizeEvent(QResizeEvent* e) {
    EditBase::resizeEvent(e);
    Nav_edit_detail1->Resize();
}

void mv_edit_detail::Init() {
    checkrecord();
    _main_alias = session().selectedAlias();
}

bool mv_edit_detail::checkdata() {
    writeBindings();
    PerAliasRules rules;
    rules.onDuplicate = [this] { _doppelter_key(); };
    rules.refresh = [this] { Refresh(); };
    return checkEachAlias(session(), _acheckAlias, rules).proceed;
}

bool mv_edit_detail::_doppelter_key() {
    const bool r = doppelterKey(session(), _main_alias, _feld_spalte1, _index_value);
    Refresh();
    return r;
}

} // namespace forms
