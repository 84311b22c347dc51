// Postcodes and places `plz`: numbered by the store, postcodes not unique. A new row needs a
// postcode and a place before any button acts; a postcode that a member uses, in whatever
// country, cannot be deleted.
#include "reference/ref_edit_form.h"
#include "reference/ref_grid.h"
#include "reference/table_checks.h"

namespace reference {

using engine::Value;

namespace {

// `m_check_dz`: only while a new row is entered.
CheckResult m_check_dz(RefEditForm& form) {
    if (!form.statusaddnew)
        return {};
    if (keyText(form.value(QStringLiteral("plz"))).isEmpty())
        return {QStringLiteral("Postleitzahl nicht angegeben.")};
    if (keyText(form.value(QStringLiteral("plzort"))).isEmpty())
        return {QStringLiteral("Ort nicht angegeben.")};
    return {};
}

RefTableDef make() {
    RefTableDef d;
    d.table = QStringLiteral("plz");
    d.listForm = QStringLiteral("frm_as_plz");
    d.listCaption = QStringLiteral("Postleitzahlen");
    d.opens = {{QStringLiteral("plz"), engine::Buffering::Row, {}},
               {QStringLiteral("mitgl"), engine::Buffering::Row, {}},
               {QStringLiteral("la"), engine::Buffering::Row, {}}};
    GridColumn country = orderedByName(QStringLiteral("Land"), QStringLiteral("la"));
    country.orderFields = {QStringLiteral("la"), QStringLiteral("plz")};
    d.columns = {country,
                 orderedByTag(QStringLiteral("Postleitzahl"), QStringLiteral("plz"), QStringLiteral("plz")),
                 orderedByTag(QStringLiteral("Ort"), QStringLiteral("plzort"), QStringLiteral("plzort")),
                 plainColumn(QStringLiteral("Bereich"), QStringLiteral("plzbereich"), true)};
    d.columns[2].emptyMark = true;

    d.editForm = QStringLiteral("frm_as_plz_edit");
    d.style = EditStyle::OwnBar;
    d.codeField = QStringLiteral("plz");
    d.nameField = QStringLiteral("plzort");
    EditField fcountry{QStringLiteral("Land"), QStringLiteral("la"), ControlKind::Combo};
    fcountry.lookup = LookupTable{QStringLiteral("la"), QStringLiteral("la"), QStringLiteral("labez")};
    d.fields = {{QStringLiteral("Satz-Nr"), QStringLiteral("plzid"), ControlKind::Display},
                textField(QStringLiteral("Postleitzahl"), QStringLiteral("plz"), 5),
                {QStringLiteral("Ortsname"), QStringLiteral("plzort")},
                textField(QStringLiteral("Bereich (Info)"), QStringLiteral("plzbereich"), 50),
                fcountry};
    d.startValues = {{QStringLiteral("la"), Value(QStringLiteral("D"))}};
    d.focusField = QStringLiteral("plz");

    d.keyField = QStringLiteral("plzid");
    d.scheme = KeyScheme::AutoIncrement;
    d.keyCheck = m_check_dz;
    // The postcode is compared as text, whatever the country of the member or of the row.
    d.deleteRefs = {{QStringLiteral("mitgl"), QStringLiteral("plz"), QStringLiteral("plz")}};
    d.deleteRefusal = QStringLiteral("Wert wird ist von anderer Tabelle gesperrt.");
    d.deleteCommit = engine::CommitScope::CurrentRow;
    return d;
}

} // namespace

const RefTableDef& tablePlz() {
    static const RefTableDef def = make();
    return def;
}

} // namespace reference
