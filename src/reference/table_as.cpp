// Age levels `as`: the key is derived, always the level's upper bound.
#include "reference/ref_edit_form.h"
#include "reference/ref_grid.h"
#include "reference/sport_checks.h"

namespace reference {

using engine::Value;

namespace {

// `m_check_altersgrenzen`
CheckResult m_check_altersgrenzen(RefEditForm& form) {
    return sport::boundsInOrder(form, QStringLiteral("asug"), QStringLiteral("asog"));
}

// `m_check_as`: a new level, or one whose upper bound the user changed, must not take the key of
// another level.
CheckResult m_check_as(RefEditForm& form) {
    // An existing level whose upper bound was left alone keeps its key, so it passes without a
    // lookup. In this table `_changed` is raised by the `asog` field's afterChange hook.
    if (!sport::isNewRow(form) && !form._changed)
        return {};
    // By now upperBound has copied the typed bound into `as`, so this looks up the new key. A
    // bound changed from 18 to 20 is refused here if another level already holds 20.
    if (sport::keyTakenByOther(form, QStringLiteral("as"), form.value(QStringLiteral("as"))))
        return {QStringLiteral("Altersstufe bereits vorhanden."), QStringLiteral("HInweis")};
    return {};
}

// A valid upper bound becomes the key.
std::optional<QString> upperBound(RefEditForm& form, const Value& v) {
    // The comparison with `asug` comes first, so a refused bound returns before the key is touched
    // and `as` keeps its former value.
    if (auto refused = sport::upperAbove(form, v, QStringLiteral("asug")))
        return refused;
    // Compared as key text, so leaving the field with an unchanged bound writes nothing to the
    // row. With `as` at 18 and 20 typed the texts differ and `as` becomes 20.
    if (keyText(form.value(QStringLiteral("as"))) != keyText(v))
        form.set(QStringLiteral("as"), v);
    form.refresh();
    return std::nullopt;
}

RefTableDef make() {
    RefTableDef d;
    d.table = QStringLiteral("as");
    d.listForm = QStringLiteral("frm_as_as");
    d.listCaption = QStringLiteral("Altersstufen");
    d.opens = {{QStringLiteral("as"), engine::Buffering::Table, QStringLiteral("as")}};
    GridColumn stufe{QStringLiteral("Stufe"), QStringLiteral("as")};
    stufe.click = HeaderClick::OrderByTag;
    stufe.orderTag = QStringLiteral("as");
    GridColumn bez{QStringLiteral("Bezeichnung"), QStringLiteral("asbez")};
    bez.click = HeaderClick::OrderByName;
    GridColumn ug{QStringLiteral("Ab Ater"), QStringLiteral("asug")};
    GridColumn og{QStringLiteral("Bis Alter"), QStringLiteral("asog")};
    ug.emptyMark = og.emptyMark = true;
    d.columns = {stufe, bez, ug, og};

    d.editForm = QStringLiteral("frm_as_as_edit");
    d.style = EditStyle::DetailBar;
    d.closeBox = false;
    d.codeField = QStringLiteral("as");
    d.nameField = QStringLiteral("asbez");
    // Display only, because the key follows `asog` through upperBound and is not typed.
    EditField fas{QStringLiteral("Altersstufe"), QStringLiteral("as"), ControlKind::Display};
    fas.mask = Mask::Digits3;
    EditField fbez{QStringLiteral("Bezeichnung"), QStringLiteral("asbez")};
    fbez.maxChars = 40;
    fbez.onLeave = sport::nameGiven;
    EditField fug{QStringLiteral("Ab Alter"), QStringLiteral("asug")};
    fug.mask = Mask::Digits3;
    fug.onLeave = sport::lowerBound;
    EditField fog{QStringLiteral("Bis Alter"), QStringLiteral("asog")};
    fog.mask = Mask::Digits3;
    fog.onLeave = upperBound;
    // m_check_as reads this flag. Without it, a changed bound on an existing level would skip the
    // duplicate check.
    fog.afterChange = [](RefEditForm& form) { form._changed = true; };
    d.fields = {fas, fbez, fug, fog};
    // The start values already keep the rule that the key equals the upper bound: `as` and `asog`
    // are both 1, with `asug` below at 0. A new row whose bound is never edited is therefore
    // consistent, and m_check_as still looks its key up because the row is new.
    d.startValues = {{QStringLiteral("as"), Value(int64_t(1))},
                     {QStringLiteral("asug"), Value(int64_t(0))},
                     {QStringLiteral("asog"), Value(int64_t(1))}};
    d.focusField = QStringLiteral("asbez");

    d.keyField = QStringLiteral("as");
    d.scheme = KeyScheme::Derived;
    d.buttonChecks = {m_check_altersgrenzen, m_check_as};
    d.deleteCommit = engine::CommitScope::AllRows;
    d.deleteGoesTop = true;
    return d;
}

} // namespace

const RefTableDef& tableAs() {
    static const RefTableDef def = make();
    return def;
}

} // namespace reference
