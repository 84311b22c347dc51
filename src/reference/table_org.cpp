// Organisation levels `org`: a typed code; a level that an office uses cannot be deleted.
#include "reference/ref_edit_form.h"
#include "reference/table_checks.h"

namespace reference {

namespace {

// Builds the definition that tableOrg() keeps. The column name orgebene stands in the list column,
// the code, focus and key fields, the entry field and the duplicate check, so a renamed column
// must be changed in each of them.
RefTableDef make() {
    RefTableDef d;
    d.table = QStringLiteral("org");
    d.listForm = QStringLiteral("frm_as_org");
    d.listCaption = QStringLiteral("Organisationsebenen");
    d.opens = {{QStringLiteral("org"), engine::Buffering::Row, {}},
               {QStringLiteral("fkt"), engine::Buffering::Row, {}}};
    d.columns = {
        orderedByTag(QStringLiteral("Kurzbez."), QStringLiteral("orgebene"), QStringLiteral("orgebene")),
        orderedByName(QStringLiteral("Bezeichnung"), QStringLiteral("bez"))};

    d.editForm = QStringLiteral("frm_as_org_edit");
    d.style = EditStyle::DetailBar;
    d.closeBox = false;
    d.editTooltips = false;
    d.codeField = QStringLiteral("orgebene");
    d.nameField = QStringLiteral("bez");
    EditField fkey = textField(QStringLiteral("Kurzbezeichnung"), QStringLiteral("orgebene"), 4);
    // Must be set before the next line, which builds the leave rule from this text; the other way
    // round the rule would get an empty message.
    d.keyMissing = QStringLiteral("Kurzbezeichnung fehlt.");
    fkey.onLeave = notBlank(d.keyMissing);
    fkey.setsChanged = true;
    EditField fname = textField(QStringLiteral("Bezeichnung"), QStringLiteral("bez"), 40);
    fname.onLeave = notBlank(QStringLiteral("Bezeichnung fehlt."));
    // The list takes copies, so a later change to fkey or fname would not reach the definition.
    d.fields = {fkey, fname};
    d.focusField = QStringLiteral("orgebene");

    d.keyField = QStringLiteral("orgebene");
    d.scheme = KeyScheme::TypedPlaceholder; // starts empty
    // `m_check_duplikat`
    d.buttonChecks = {
        duplicateKeyCheck(QStringLiteral("orgebene"), QStringLiteral("Datensatz bereits vorhanden."))};
    d.changedFlag.clearedByRevert = false;
    d.changedFlag.clearedUnconfirmed = true;
    // Names the table and column in which a level counts as used; fkt is in d.opens for this.
    d.deleteRefs = {{QStringLiteral("fkt"), QStringLiteral("orgebene")}};
    return d;
}

} // namespace

// Built on the first call; later calls return the same object, so the reference stays valid.
const RefTableDef& tableOrg() {
    static const RefTableDef def = make();
    return def;
}

} // namespace reference
