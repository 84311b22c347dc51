/*
 * Checks names, age bounds and keys for the sport tables' edit forms. A field check returns a
 * message to refuse the value and nullopt to accept it; boundsInOrder does the same with a filled
 * or empty CheckResult.
 */
#include "reference/sport_checks.h"

#include "reference/numbering.h"
#include "reference/ref_edit_form.h"
#include "ui/ErrorBox.h"

namespace reference::sport {

std::optional<QString> nameGiven(RefEditForm&, const engine::Value& v) {
    if (v.isNull() || v.toText().trimmed().isEmpty())
        return QStringLiteral("Bezeichnung fehlt.");
    return std::nullopt;
}

std::optional<QString> lowerBound(RefEditForm&, const engine::Value& v) {
    // Null and zero both pass; only a number below zero is refused.
    if (!v.isNull() && v.toInt() < 0)
        return QStringLiteral("<Ab Alter> nicht angegeben.");
    return std::nullopt;
}

std::optional<QString> upperAbove(RefEditForm& form, const engine::Value& v, const QString& lowerField) {
    // Equal bounds are refused too: with a lower bound of 18, 18 fails and 19 passes.
    if (v.toInt() <= form.value(lowerField).toInt())
        return QStringLiteral("<Bis Alter> Wert muss größer <Ab Alter> sein.");
    return std::nullopt;
}

CheckResult boundsInOrder(RefEditForm& form, const QString& lowerField, const QString& upperField) {
    if (form.value(lowerField).toInt() >= form.value(upperField).toInt())
        return {QStringLiteral("Altersuntergrenze >= Altersobergrenze.")};
    return {};
}

bool isNewRow(const RefEditForm& form) {
    const engine::Cursor* c = form.cursor();
    return c && c->recNo() < 0;
}

bool keyTakenByOther(RefEditForm& form, const QString& field, const engine::Value& key) {
    // The form must have a cursor here; calling isNewRow first ensures it, as that is false
    // without one.
    auto taken = keyTaken(*form.cursor(), field, key);
    if (!taken.ok()) {
        ui::showErrorBox(taken.error(), form.def().editForm);
        return true;
    }
    return *taken;
}

} // namespace reference::sport
