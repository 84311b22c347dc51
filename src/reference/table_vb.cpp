// Federations `vb`: a typed short name, the address, numbers and contact persons on three pages;
// a federation that an honour names cannot be deleted. The close box closes at once: what was
// changed stays in the list form's buffer, where its next question takes it up.
#include "reference/ref_edit_form.h"
#include "reference/table_checks.h"

namespace reference {

namespace {

// Builds the 22 fields that follow the key and the name: five for the address, five for telephone
// and the like, and four for each of three contact persons. Their order here is their order in the
// definition.
std::vector<EditField> pageFields() {
    const QString address = QStringLiteral("Adresse");
    const QString phone = QStringLiteral("Telefon / Fax...");
    const QString contacts = QStringLiteral("Kontakte");
    std::vector<EditField> out;
    auto add = [&out](const QString& page, const QString& label, const QString& field) {
        EditField f{label, field};
        f.page = page;
        out.push_back(f);
        // The pointer leads into the vector and may dangle after the next add(), since push_back
        // can move the elements. Use it at once, as the place field below does, and do not keep
        // it.
        return &out.back();
    };
    add(address, QStringLiteral("Zusatz 1"), QStringLiteral("vbzusatz1"));
    add(address, QStringLiteral("Zusatz 2"), QStringLiteral("vbzusatz2"));
    add(address, QStringLiteral("Straße / Nr"), QStringLiteral("vbstrasse"));
    add(address, QStringLiteral("PLZ / Ort"), QStringLiteral("plz"));
    // Has no label of its own: it shares the row and the label "PLZ / Ort" with the postcode
    // before it.
    add(address, QString(), QStringLiteral("ort"))->sameRow = true;
    add(phone, QStringLiteral("Telefon 1"), QStringLiteral("telefon1"));
    add(phone, QStringLiteral("Telefon 2"), QStringLiteral("telefon2"));
    add(phone, QStringLiteral("Fax"), QStringLiteral("fax"));
    add(phone, QStringLiteral("EMail"), QStringLiteral("email"));
    add(phone, QStringLiteral("Internet"), QStringLiteral("internet"));
    for (int n = 1; n <= 3; ++n) {
        // Gives the column prefix of one contact person: n = 2 yields ap2_, hence ap2_titel,
        // ap2_name, ap2_durchw and ap2_email. A fourth person would need the matching ap4_ columns
        // in the table.
        const QString p = QStringLiteral("ap%1_").arg(n);
        add(contacts, QStringLiteral("Bereich"), p + QStringLiteral("titel"));
        add(contacts, QStringLiteral("Name"), p + QStringLiteral("name"));
        add(contacts, QStringLiteral("Durchwahl"), p + QStringLiteral("durchw"));
        add(contacts, QStringLiteral("E-Mail"), p + QStringLiteral("email"));
    }
    return out;
}

// Describes the federations. The table eh is opened only because deleteRefs below names it; the
// list and the entry fields read vb alone.
RefTableDef make() {
    RefTableDef d;
    d.table = QStringLiteral("vb");
    d.listForm = QStringLiteral("frm_as_vb");
    d.listCaption = QStringLiteral("Verbände");
    d.opens = {{QStringLiteral("vb"), engine::Buffering::Table, {}},
               {QStringLiteral("eh"), engine::Buffering::Row, {}}};
    d.columns = {orderedByTag(QStringLiteral("VB"), QStringLiteral("vb"), QStringLiteral("vb")),
                 orderedByName(QStringLiteral("Bezeichnung"), QStringLiteral("vbbez")),
                 plainColumn(QStringLiteral("Ort"), QStringLiteral("ort"), true),
                 plainColumn(QStringLiteral("Telefon"), QStringLiteral("telefon1"), true),
                 plainColumn(QStringLiteral("Fax"), QStringLiteral("fax")),
                 plainColumn(QStringLiteral("EMail"), QStringLiteral("email"))};

    d.editForm = QStringLiteral("frm_as_vb_edit");
    d.style = EditStyle::DetailBar;
    d.closeBox = true;
    d.editTooltips = false;
    d.codeField = QStringLiteral("vb");
    d.nameField = QStringLiteral("vbbez");
    EditField fkey = textField(QStringLiteral("Kurzbezeichnung"), QStringLiteral("vb"), 15);
    // Assigned first because the leave rule on the next line takes its message from here.
    d.keyMissing = QStringLiteral("Kurzbezeichnung fehl.");
    fkey.onLeave = notBlank(d.keyMissing);
    // Typing in the short name raises the changed flag, whose rules are set further down.
    fkey.setsChanged = true;
    EditField fname = textField(QStringLiteral("Bezeichnung"), QStringLiteral("vbbez"), 40);
    fname.onLeave = notBlank(QStringLiteral("Bezeichnung fehlt."));
    // These two get no page, unlike the ones appended from pageFields(). The list holds copies, so
    // fkey and fname must be finished before this line.
    d.fields = {fkey, fname};
    for (const EditField& f : pageFields())
        d.fields.push_back(f);
    d.focusField = QStringLiteral("vb");

    d.keyField = QStringLiteral("vb");
    d.scheme = KeyScheme::TypedPlaceholder; // starts empty
    // `m_check_vb`
    d.buttonChecks = {duplicateKeyCheck(QStringLiteral("vb"), QStringLiteral("Verband bereits vorhanden."))};
    // A flag already raised by typing in the short name survives new.
    d.changedFlag.clearedByNew = false;
    d.changedFlag.clearedUnconfirmed = true;
    // A federation counts as used when its short name stands in the column vb of eh.
    d.deleteRefs = {{QStringLiteral("eh"), QStringLiteral("vb")}};
    d.deleteGoesTop = true;
    return d;
}

} // namespace

// Builds the definition once, pages included, and hands out the same object from then on.
const RefTableDef& tableVb() {
    static const RefTableDef def = make();
    return def;
}

} // namespace reference
