// Offices `fkt`: a proposed number the user may change (the duplicate check guards it), the level
// chosen from `org`; an office named by any member's office row cannot be deleted.
#include "reference/ref_edit_form.h"
#include "reference/table_checks.h"

namespace reference {

namespace {

RefTableDef make() {
    RefTableDef d;
    d.table = QStringLiteral("fkt");
    d.listForm = QStringLiteral("frm_as_fkt");
    d.listCaption = QStringLiteral("Funktionen");
    // `mitglfkt` is needed for deleteRefs and `org` for the level lookup; both are named again
    // below.
    d.opens = {{QStringLiteral("fkt"), engine::Buffering::Row, {}},
               {QStringLiteral("mitglfkt"), engine::Buffering::Row, {}},
               {QStringLiteral("org"), engine::Buffering::Row, {}}};
    // Shared by the grid column and the combo of the edit form, so the list shows a level by the
    // same text under which it is chosen. The row itself stores `orgebene`.
    const LookupTable levels{QStringLiteral("org"), QStringLiteral("orgebene"), QStringLiteral("bez")};
    // The tag name is not the field name here. The second column likewise shows `bez` but orders
    // by the tag `fkt`, so a click on its header does not sort by the text shown.
    GridColumn level =
        orderedByTag(QStringLiteral("Orgebene"), QStringLiteral("orgebene"), QStringLiteral("fkt_org"));
    level.lookup = levels;
    d.columns = {level,
                 orderedByTag(QStringLiteral("Funktion"), QStringLiteral("bez"), QStringLiteral("fkt"))};

    d.editForm = QStringLiteral("frm_as_fkt_edit");
    d.style = EditStyle::DetailBar;
    d.closeBox = false;
    d.codeField = QStringLiteral("fkt");
    d.nameField = QStringLiteral("bez");
    EditField fkey = textField(QStringLiteral("Folge-Nr."), QStringLiteral("fkt"), 3);
    fkey.mask = Mask::Digits;
    // Raises the flag that duplicateKeyCheck reads. Without it, an existing office renumbered to a
    // number already in use would skip the lookup.
    fkey.setsChanged = true;
    EditField flevel{QStringLiteral("Im Bereich"), QStringLiteral("orgebene"), ControlKind::Combo};
    flevel.lookup = levels;
    d.fields = {fkey,
                textField(QStringLiteral("Bezeichnung"), QStringLiteral("bez"), 40),
                flevel,
                {QStringLiteral("Mehrfachzuordnung möglich"), QStringLiteral("mfzuord"), ControlKind::Check},
                {QStringLiteral("Meldung an Landesverband"), QStringLiteral("lv_mldg"), ControlKind::Check}};
    d.focusField = QStringLiteral("bez");
    // Works through the `orgebene` combo above; if `org` supplies no entries, the level of the new
    // row is left unset.
    d.afterNewRow = firstChoice(QStringLiteral("orgebene"));

    d.keyField = QStringLiteral("fkt");
    // The number is a proposal in an editable field, so it needs the duplicate check even though
    // it was generated. A new row is looked up whether or not the user touched the number.
    d.scheme = KeyScheme::NextNumber;
    // `m_check_duplikat`
    d.buttonChecks = {
        duplicateKeyCheck(QStringLiteral("fkt"), QStringLiteral("Funktion bereits vorhanden."))};
    d.changedFlag.clearedUnconfirmed = true;
    d.deleteRefs = {{QStringLiteral("mitglfkt"), QStringLiteral("fkt")}};
    return d;
}

} // namespace

const RefTableDef& tableFkt() {
    static const RefTableDef def = make();
    return def;
}

} // namespace reference
