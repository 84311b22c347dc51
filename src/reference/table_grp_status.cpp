// Address groups `grp` and member statuses `status`: numbered by the store, a name required; a
// group of an address-book entry and a status of a member cannot be deleted.
#include "reference/ref_edit_form.h"
#include "reference/table_checks.h"

namespace reference {

namespace {

// The list shows the number and the name, while the edit form offers the name alone.
RefTableDef makeGrp() {
    RefTableDef d;
    d.table = QStringLiteral("grp");
    d.listForm = QStringLiteral("frm_as_grp");
    d.listCaption = QStringLiteral("Adressgruppen");
    // `adr` is opened because deleteRefs looks there for entries that still carry the group's
    // `grp_id`.
    d.opens = {{QStringLiteral("grp"), engine::Buffering::Row, {}},
               {QStringLiteral("adr"), engine::Buffering::Row, {}}};
    d.columns = {orderedByTag(QStringLiteral("Gruppe"), QStringLiteral("grp_id"), QStringLiteral("grp_id")),
                 orderedByName(QStringLiteral("Bezeichnung"), QStringLiteral("grp_bez"))};

    d.editForm = QStringLiteral("frm_as_grp_edit");
    d.style = EditStyle::DetailBar;
    d.closeBox = false;
    d.codeField = QStringLiteral("grp_id");
    d.nameField = QStringLiteral("grp_bez");
    EditField fname = textField(QStringLiteral("Bezeichnung"), QStringLiteral("grp_bez"), 40);
    // A name made up of blanks counts as missing too, because notBlank trims before it tests.
    fname.onLeave = notBlank(QStringLiteral("Gruppenbezeichnung fehlt."));
    d.fields = {fname};
    d.focusField = QStringLiteral("grp_bez");

    d.keyField = QStringLiteral("grp_id");
    // The number does not come from the user, so there is no key field, no start value and no
    // duplicate check in this definition.
    d.scheme = KeyScheme::AutoIncrement;
    d.changedFlag.clearedUnconfirmed = true;
    d.deleteRefs = {{QStringLiteral("adr"), QStringLiteral("grp_id")}};
    return d;
}

// Built like the group definition, with two differences in the form: the key is present as a
// hidden field, and a delete is followed by a move to the top.
RefTableDef makeStatus() {
    RefTableDef d;
    d.table = QStringLiteral("status");
    d.listForm = QStringLiteral("frm_as_status");
    d.listCaption = QStringLiteral("Mitgliederstati");
    // `mitgl` is opened for deleteRefs, which looks for members by their `status`.
    d.opens = {{QStringLiteral("status"), engine::Buffering::Table, {}},
               {QStringLiteral("mitgl"), engine::Buffering::Row, {}}};
    d.columns = {orderedByTag(QStringLiteral("Nr"), QStringLiteral("status"), QStringLiteral("status")),
                 orderedByName(QStringLiteral("Bezeichnung"), QStringLiteral("statusbez"))};

    d.editForm = QStringLiteral("frm_as_status_edit");
    d.style = EditStyle::DetailBar;
    d.closeBox = false;
    d.codeField = QStringLiteral("status");
    d.nameField = QStringLiteral("statusbez");
    EditField fname = textField(QStringLiteral("Bezeichnung"), QStringLiteral("statusbez"), 40);
    fname.onLeave = notBlank(QStringLiteral("Bezeichnung fehlt."));
    // Hidden and disabled, so the form carries the key without letting the user alter a number
    // that the store assigns.
    EditField fkey{QStringLiteral("Nr"), QStringLiteral("status"), ControlKind::Hidden};
    fkey.enabled = false;
    d.fields = {fname, fkey};
    d.focusField = QStringLiteral("statusbez");

    d.keyField = QStringLiteral("status");
    d.scheme = KeyScheme::AutoIncrement;
    d.changedFlag.clearedUnconfirmed = true;
    // A status is held by any `mitgl` row with the same number in `status`: while one member still
    // has status 3, the row with key 3 stays.
    d.deleteRefs = {{QStringLiteral("mitgl"), QStringLiteral("status")}};
    d.deleteGoesTop = true;
    return d;
}

} // namespace

// The definition is built on the first call and kept until the program ends, so callers may hold
// on to the reference. Each table has its own static object.
const RefTableDef& tableGrp() {
    static const RefTableDef def = makeGrp();
    return def;
}

const RefTableDef& tableStatus() {
    static const RefTableDef def = makeStatus();
    return def;
}

} // namespace reference
