// Base of the edit page of the list and tree form sets and of a few stand-alone edit forms: one
// bar nav_tbl, one question per changed alias; a failed commit (a duplicate key too) is reported,
// keeps the changes and stops the caller; closing hides the page (its form set releases it).
#pragma once

#include "forms/checkdata.h"
#include "forms/edit_base.h"

namespace forms {

class nav_tbl;

// What the edit page reads of the form set around it.
class FormSetContext {
public:
    virtual ~FormSetContext() = default;
    QString _main_alias;
    QStringList _acheckAlias;
    QString _feld_spalte1;
    engine::Value _index_value;
    virtual void _liste_refresh() {} // refills the list
    virtual void Refresh() {}        // redisplays the form set
};

class mv_edit_form : public EditBase {
    Q_OBJECT
public:
    explicit mv_edit_form(engine::Database& db, QWidget* parent = nullptr);
    explicit mv_edit_form(engine::DataSession& session, QWidget* parent = nullptr);

    nav_tbl* Nav_tbl1;
    QWidget* body() const { return body_; }

    // The form set the bar acts on; without one the form's own properties stand in for it.
    FormSetContext* formSet = nullptr;
    QString& setMainAlias() { return formSet ? formSet->_main_alias : _main_alias; }
    QStringList& setCheckAlias() { return formSet ? formSet->_acheckAlias : _acheckAlias; }
    QString& setKeyField() { return formSet ? formSet->_feld_spalte1 : _feld_spalte1; }
    engine::Value& setIndexValue() { return formSet ? formSet->_index_value : _index_value; }
    void refreshSet(); // the form set's redisplay and the form's
    void listeRefresh();

    bool checkdata() override;
    // Hides the form when checkdata lets it go.
    bool QueryUnload() override;
    // selectnumber = selected alias, checkrecord, oApp._felder = fields of the set's main alias.
    virtual void Init();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void build();
    QWidget* body_ = nullptr;
};

} // namespace forms
