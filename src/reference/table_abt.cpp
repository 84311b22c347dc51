// Departments `abt`: numbered by the store; a department of any member, one who has left
// included, cannot be deleted.
#include "reference/ref_edit_form.h"
#include "reference/table_checks.h"

namespace reference {

namespace {

RefTableDef make() {
    RefTableDef d;
    d.table = QStringLiteral("abt");
    d.listForm = QStringLiteral("frm_as_abt");
    d.listCaption = QStringLiteral("Abteilungen");
    // `mitgl` is opened beside the table because `deleteRefs` looks there for members of the
    // department.
    d.opens = {{QStringLiteral("abt"), engine::Buffering::Table, {}},
               {QStringLiteral("mitgl"), engine::Buffering::Row, {}}};
    d.columns = {orderedByTag(QStringLiteral("Abt."), QStringLiteral("abt_id"), QStringLiteral("abt")),
                 orderedByName(QStringLiteral("Bezeichnung"), QStringLiteral("abteilung"))};

    d.editForm = QStringLiteral("frm_as_abt_edit");
    d.style = EditStyle::DetailBar;
    d.closeBox = false;
    d.codeField = QStringLiteral("abt_id");
    d.nameField = QStringLiteral("abteilung");
    // The name is the one field on the form; `abt_id` is left out because the store assigns it,
    // which is also why no key check is set.
    d.fields = {textField(QStringLiteral("Bezeichnung"), QStringLiteral("abteilung"), 40)};
    d.focusField = QStringLiteral("abteilung");

    d.keyField = QStringLiteral("abt_id");
    d.scheme = KeyScheme::AutoIncrement;
    d.changedFlag.clearedUnconfirmed = true;
    // Pairs the referring table with its field that holds the department's key.
    d.deleteRefs = {{QStringLiteral("mitgl"), QStringLiteral("abt_id")}};
    return d;
}

} // namespace

const RefTableDef& tableAbt() {
    // Built on the first call and kept until the program ends, so allTables() can store its
    // address.
    static const RefTableDef def = make();
    return def;
}

} // namespace reference
