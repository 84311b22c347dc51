// Main groups of the age classes `akhg`: numbered; the edit form is modeless and its close box
// checks nothing.
#include "reference/ref_edit_form.h"
#include "reference/sport_checks.h"

namespace reference {

using engine::Value;

namespace {

RefTableDef make() {
    RefTableDef d;
    d.table = QStringLiteral("akhg");
    d.listForm = QStringLiteral("frm_as_akhg");
    d.listCaption = QStringLiteral("Altersklassen-Hauptgruppen");
    // `ak` is opened because its rows refer to a main group and `deleteRefs` searches them.
    d.opens = {{QStringLiteral("ak"), engine::Buffering::Table, {}},
               {QStringLiteral("akhg"), engine::Buffering::Table, {}}};
    GridColumn ug{QStringLiteral("Ab Alter"), QStringLiteral("akhgug")};
    GridColumn og{QStringLiteral("Bis Alter"), QStringLiteral("akhgog")};
    ug.emptyMark = og.emptyMark = true;
    d.columns = {{QStringLiteral("Gruppe"), QStringLiteral("akhg")},
                 {QStringLiteral("Bezeichnung"), QStringLiteral("akhgbez")},
                 ug,
                 og};

    d.editForm = QStringLiteral("frm_as_edit_akhg");
    d.style = EditStyle::DetailBar;
    d.modal = false;
    d.closeBox = true;
    d.editTooltips = false;
    d.codeField = QStringLiteral("akhg");
    d.nameField = QStringLiteral("akhgbez");
    // Shown but not typed, since the number comes from the NextNumber scheme.
    EditField fkey{QStringLiteral("Hauptgruppe"), QStringLiteral("akhg"), ControlKind::Display};
    fkey.mask = Mask::Digits2;
    EditField fbez{QStringLiteral("Bezeichnung"), QStringLiteral("akhgbez")};
    fbez.maxChars = 15;
    fbez.onLeave = sport::nameGiven;
    EditField fug{QStringLiteral("Ab Alter"), QStringLiteral("akhgug")};
    fug.mask = Mask::Digits3;
    // Looks at this field alone. If the bounds are 18 and 30 and the lower one is changed to 40,
    // this passes and the button check refuses it.
    fug.onLeave = sport::lowerBound;
    EditField fog{QStringLiteral("Bis Alter"), QStringLiteral("akhgog")};
    fog.mask = Mask::Digits3;
    // The lambda supplies the name of the lower bound's field, which an `onLeave` call does not
    // pass.
    fog.onLeave = [](RefEditForm& form, const Value& v) {
        return sport::upperAbove(form, v, QStringLiteral("akhgug"));
    };
    d.fields = {fkey, fbez, fug, fog};
    // 0 and 1 are in order, so a new row passes the bounds check untouched; 0 and 0 would be
    // refused as equal.
    d.startValues = {{QStringLiteral("akhgug"), Value(int64_t(0))},
                     {QStringLiteral("akhgog"), Value(int64_t(1))}};
    d.focusField = QStringLiteral("akhgbez");

    d.keyField = QStringLiteral("akhg");
    d.scheme = KeyScheme::NextNumber;
    // `m_check_altersgrenze`
    d.buttonChecks = {[](RefEditForm& form) {
        // Compares both bounds as they now stand in the row, whichever was edited last.
        return sport::boundsInOrder(form, QStringLiteral("akhgug"), QStringLiteral("akhgog"));
    }};
    // A main group that a row of `ak` still names in its own `akhg` field cannot be deleted.
    d.deleteRefs = {{QStringLiteral("ak"), QStringLiteral("akhg")}};
    d.deleteCommit = engine::CommitScope::AllRows;
    d.deleteGoesTop = true;
    return d;
}

} // namespace

const RefTableDef& tableAkhg() {
    // One shared definition, built on first use; callers may keep its address.
    static const RefTableDef def = make();
    return def;
}

} // namespace reference
