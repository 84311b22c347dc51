// Circles `sk` and districts `sb` of the regional association: proposed numbers the user may
// change; the duplicate check runs only after new. A circle is chosen into a district; the own club
// and the clubs of the directory name both.
#include "reference/ref_edit_form.h"
#include "reference/table_checks.h"

namespace reference {

namespace {

// After new only: new sets the flag, revert leaves it, typing in the number does not set it.
ChangedFlagRule setByNew() {
    ChangedFlagRule r;
    // The number fields made by numberField() do not set setsChanged, so new is what raises the
    // flag for circles and districts.
    r.setByNew = true;
    r.clearedByRevert = false;
    // Goes with setByNew: new must not clear the flag that it is there to set.
    r.clearedByNew = false;
    r.clearedUnconfirmed = true;
    return r;
}

// Makes the key field of both tables: digits only, and without the leave check and setsChanged
// that a typed key would carry. The number is proposed, so the field needs to accept a correction
// but not to demand an entry.
EditField numberField(const QString& label, const QString& field) {
    EditField f = textField(label, field, 3);
    f.mask = Mask::Digits;
    return f;
}

// Describes the circles. Besides sk itself it opens sb, which feeds the district combo, and ve and
// lvve, which are searched before a circle is deleted.
RefTableDef makeSk() {
    RefTableDef d;
    d.table = QStringLiteral("sk");
    d.listForm = QStringLiteral("frm_as_sk");
    d.listCaption = QStringLiteral("Schützenkreise");
    d.opens = {{QStringLiteral("sk"), engine::Buffering::Table, {}},
               {QStringLiteral("sb"), engine::Buffering::Row, {}},
               {QStringLiteral("ve"), engine::Buffering::Row, {}},
               {QStringLiteral("lvve"), engine::Buffering::Row, {}}};
    d.columns = {orderedByTag(QStringLiteral("SK"), QStringLiteral("sk"), QStringLiteral("sk")),
                 orderedByName(QStringLiteral("Bezeichnung"), QStringLiteral("skbez")),
                 plainColumn(QStringLiteral("SB"), QStringLiteral("sb"))};

    d.editForm = QStringLiteral("frm_as_sk_edit");
    d.style = EditStyle::DetailBar;
    d.closeBox = false;
    d.editTooltips = false;
    d.codeField = QStringLiteral("sk");
    d.nameField = QStringLiteral("skbez");
    // The combo edits the column sb of the circle; the lookup names the table sb, its number
    // column and its name column, in that order.
    EditField district{QStringLiteral("Bezirk Nr"), QStringLiteral("sb"), ControlKind::Combo};
    district.lookup = LookupTable{QStringLiteral("sb"), QStringLiteral("sb"), QStringLiteral("sbbez")};
    d.fields = {numberField(QStringLiteral("Kreis Nr."), QStringLiteral("sk")),
                textField(QStringLiteral("Bezeichnung"), QStringLiteral("skbez"), 40), district};
    // Entry starts at the name because the number is already filled in by the proposal.
    d.focusField = QStringLiteral("skbez");
    // Refers to the district combo by its field name, so this must stay equal to the field given
    // to `district` above.
    d.afterNewRow = firstChoice(QStringLiteral("sb"));

    d.keyField = QStringLiteral("sk");
    // The proposed number can be overtyped with one that exists, which is why the duplicate check
    // below is still needed.
    d.scheme = KeyScheme::NextNumber;
    // `m_check_duplikat`
    d.buttonChecks = {duplicateKeyCheck(QStringLiteral("sk"), QStringLiteral("Kreis bereits vorhanden."))};
    d.changedFlag = setByNew();
    // sb is not listed, since a circle points to its district and not the other way round.
    d.deleteRefs = {{QStringLiteral("ve"), QStringLiteral("sk")},
                    {QStringLiteral("lvve"), QStringLiteral("sk")}};
    return d;
}

// Describes the districts in the same way as makeSk(), but without a combo or a step after a new
// row, because a district refers to no other table here.
RefTableDef makeSb() {
    RefTableDef d;
    d.table = QStringLiteral("sb");
    d.listForm = QStringLiteral("frm_as_sb");
    d.listCaption = QStringLiteral("Schützenbezirke");
    d.opens = {{QStringLiteral("sb"), engine::Buffering::Table, {}},
               {QStringLiteral("sk"), engine::Buffering::Row, {}},
               {QStringLiteral("ve"), engine::Buffering::Row, {}},
               {QStringLiteral("lvve"), engine::Buffering::Row, {}}};
    d.columns = {orderedByTag(QStringLiteral("SB"), QStringLiteral("sb"), QStringLiteral("sb")),
                 orderedByName(QStringLiteral("Bezeichnung"), QStringLiteral("sbbez"))};

    d.editForm = QStringLiteral("frm_as_sb_edit");
    d.style = EditStyle::DetailBar;
    d.closeBox = false;
    d.editTooltips = false;
    d.codeField = QStringLiteral("sb");
    d.nameField = QStringLiteral("sbbez");
    d.fields = {numberField(QStringLiteral("Bezirk Nr"), QStringLiteral("sb")),
                textField(QStringLiteral("Bezeichnung"), QStringLiteral("sbbez"), 40)};
    d.focusField = QStringLiteral("sbbez");

    d.keyField = QStringLiteral("sb");
    d.scheme = KeyScheme::NextNumber;
    // `m_check_duplikat`
    d.buttonChecks = {duplicateKeyCheck(QStringLiteral("sb"), QStringLiteral("Bezirk bereits vorhanden."))};
    d.changedFlag = setByNew();
    // Circles count as users too: while circle 12 holds district 3, district 3 cannot be deleted,
    // even if no club names it.
    d.deleteRefs = {{QStringLiteral("sk"), QStringLiteral("sb")},
                    {QStringLiteral("ve"), QStringLiteral("sb")},
                    {QStringLiteral("lvve"), QStringLiteral("sb")}};
    return d;
}

} // namespace

// Circles and districts each have their own static definition, built on first use and unchanged
// afterwards.
const RefTableDef& tableSk() {
    static const RefTableDef def = makeSk();
    return def;
}

const RefTableDef& tableSb() {
    static const RefTableDef def = makeSb();
    return def;
}

} // namespace reference
