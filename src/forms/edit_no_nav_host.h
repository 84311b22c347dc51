// What the bar edit_no_nav needs of the explorer detail form that carries it: the key control,
// the proposal of the next key and the removal of the row's node from the explorer's tree.
#pragma once

#include "forms/edit_base.h"

namespace forms {

class edit_no_nav;

class EditNoNavHost : public EditBase {
    Q_OBJECT
public:
    explicit EditNoNavHost(engine::Database& db, QWidget* parent = nullptr);
    explicit EditNoNavHost(engine::DataSession& session, QWidget* parent = nullptr);

    edit_no_nav* edit_no_nav1;
    QString _primary_key_control = QStringLiteral("-"); // "-": no key control
    // Set by checkdata: the user threw the changes away ("Änderung speichern?" answered No), so a
    // save click must not confirm "Daten gespeichert.".
    bool _lastcheck_discarded = false;

    // Enables or disables the named control ("-" names none).
    virtual void _enabled_control(const QString& name, bool enabled);
    // Proposes the key of a new row in the named control.
    virtual void _get_next_key_value(const QString& control) { (void)control; }
    // Removes the current row's node from the explorer's tree.
    virtual void _delete_node() {}

protected:
    // The bar takes the form's width.
    void resizeEvent(QResizeEvent* e) override;

private:
    void build();
};

} // namespace forms
