// Countries `la`: a typed code of up to three characters; a country that a member has as
// nationality or that a postcode names cannot be deleted. The close box closes at once.
#include "reference/ref_edit_form.h"
#include "reference/table_checks.h"

namespace reference {

namespace {

RefTableDef make() {
    RefTableDef d;
    d.table = QStringLiteral("la");
    d.listForm = QStringLiteral("frm_as_la");
    d.listCaption = QStringLiteral("Länder");
    d.opens = {{QStringLiteral("la"), engine::Buffering::Table, {}},
               {QStringLiteral("mitgl"), engine::Buffering::Row, {}},
               {QStringLiteral("plz"), engine::Buffering::Row, {}}};
    d.columns = {orderedByTag(QStringLiteral("Land"), QStringLiteral("la"), QStringLiteral("la")),
                 plainColumn(QStringLiteral("Bezeichnung"), QStringLiteral("labez"))};

    d.editForm = QStringLiteral("frm_as_la_edit");
    d.style = EditStyle::DetailBar;
    d.closeBox = true;
    d.codeField = QStringLiteral("la");
    d.nameField = QStringLiteral("labez");
    EditField fkey = textField(QStringLiteral("Kurzbezeichnung"), QStringLiteral("la"), 3);
    d.keyMissing = QStringLiteral("Länderkennzeichen fehlt.");
    fkey.onLeave = notBlank(d.keyMissing);
    fkey.setsChanged = true;
    EditField fname = textField(QStringLiteral("Bezeichnung"), QStringLiteral("labez"), 40);
    fname.onLeave = notBlank(QStringLiteral("Bezeichnung fehlt."));
    d.fields = {fkey, fname};
    d.focusField = QStringLiteral("la");

    d.keyField = QStringLiteral("la");
    d.scheme = KeyScheme::TypedPlaceholder; // starts empty
    // `m_check_duplikat`
    d.buttonChecks = {
        duplicateKeyCheck(QStringLiteral("la"), QStringLiteral("Datensatz bereits vorhanden."))};
    d.changedFlag.clearedUnconfirmed = true;
    d.deleteRefs = {{QStringLiteral("mitgl"), QStringLiteral("nation")},
                    {QStringLiteral("plz"), QStringLiteral("la")}};
    return d;
}

} // namespace

const RefTableDef& tableLa() {
    static const RefTableDef def = make();
    return def;
}

} // namespace reference
