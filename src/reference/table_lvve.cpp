// The association's club directory `lvve`: its rows come from the association's data, so the forms
// neither add nor delete a club, show the club's own data read-only and let the user keep only the
// contact person, typed or copied from a member of the club. The later data exchange updates the
// rows in place and leaves the contact fields kept here untouched.
#include "reference/ref_edit_form.h"
#include "reference/ref_grid.h"
#include "reference/table_checks.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"

namespace reference {

using engine::Value;

namespace {

// The contact fields a member's address fills, empty ones included.
const char* const kCopied[] = {"anrede",  "titel",  "fname", "vname", "zusatz1",
                               "zusatz2", "straße", "land",  "plz",   "ort"};

// "...": the member picker lists the members of the club; the chosen member's address becomes the
// contact person as unsaved changes. The street, wider in `mitgl`, is stored cut to the field.
void copyFromMember(RefEditForm& form) {
    if (!form.onRow())
        return;
    const QString club = keyText(form.value(QStringLiteral("venr")));
    const std::optional<QVariant> answer =
        ui::FormRegistry::instance().doformreturnvalue(QStringLiteral("frm_sel_mitgl"), {club});
    if (!answer || answer->typeId() == QMetaType::Bool)
        return;
    const QString mkqnr = answer->toString().trimmed();
    engine::Cursor* members = form.dataSession().cursor(QStringLiteral("mitgl"));
    if (mkqnr.isEmpty() || !members)
        return;
    (void)members->setFilter({});
    auto found = members->locate(engine::Filter::equals(QStringLiteral("mkqnr"), Value(mkqnr)));
    if (!found.ok()) {
        ui::showErrorBox(found.error(), form.def().editForm);
    } else if (!*found) {
        ui::messageBox(QStringLiteral("Keinen Eintrag gefunden."), QStringLiteral("Adresse"),
                       ui::Icon::Information, ui::Buttons::Ok);
    } else {
        for (const char* field : kCopied) {
            const QString name = QString::fromUtf8(field);
            form.set(name, members->value(name));
        }
    }
    (void)members->goTop();
    form.refresh();
}

EditField shown(const QString& label, const QString& field, bool sameRow = false) {
    EditField f{label, field, ControlKind::Display};
    f.sameRow = sameRow;
    return f;
}

EditField typed(const QString& label, const QString& field, bool sameRow = false) {
    EditField f{label, field};
    f.sameRow = sameRow;
    return f;
}

RefTableDef make() {
    RefTableDef d;
    d.table = QStringLiteral("lvve");
    d.listForm = QStringLiteral("frm_as_lvve");
    d.listCaption = QStringLiteral("Vereine im Landesverband");
    // `mitgl` and `mitglve` are read by the member picker.
    d.opens = {{QStringLiteral("lvve"), engine::Buffering::Row, {}},
               {QStringLiteral("mitgl"), engine::Buffering::None, {}},
               {QStringLiteral("mitglve"), engine::Buffering::None, {}}};
    d.columns = {orderedByTag(QStringLiteral("VeNr"), QStringLiteral("venr"), QStringLiteral("venr")),
                 orderedByName(QStringLiteral("Kurzbez"), QStringLiteral("kurzbez1")),
                 plainColumn(QStringLiteral("Kurzbez"), QStringLiteral("kurzbez2"), true),
                 plainColumn(QStringLiteral("Telefon"), QStringLiteral("telefon"), true),
                 plainColumn(QStringLiteral("Vereinsort"), QStringLiteral("vereinsort"))};

    d.editForm = QStringLiteral("frm_as_lvve_edit");
    d.style = EditStyle::OwnBar;
    d.editTooltips = false;
    d.codeField = QStringLiteral("venr");
    d.nameField = QStringLiteral("langbez");
    EditField copy{QStringLiteral("..."), QStringLiteral("kopie"), ControlKind::Button};
    copy.onClick = copyFromMember;
    d.fields = {shown(QStringLiteral("Verein Nr."), QStringLiteral("venr")),
                shown(QStringLiteral("Kurzbezeichnung"), QStringLiteral("kurzbez1")),
                shown(QString(), QStringLiteral("kurzbez2"), true),
                shown(QStringLiteral("Vereinsname"), QStringLiteral("langbez")),
                shown(QStringLiteral("Vereinsort"), QStringLiteral("vereinsort")),
                shown(QStringLiteral("BSB-Nr."), QStringLiteral("bsbnr")),
                typed(QStringLiteral("Anrede / Titel"), QStringLiteral("anrede")),
                typed(QString(), QStringLiteral("titel"), true),
                copy,
                typed(QStringLiteral("Vorname / Name"), QStringLiteral("vname")),
                typed(QString(), QStringLiteral("fname"), true),
                typed(QStringLiteral("Zusatz 1"), QStringLiteral("zusatz1")),
                typed(QStringLiteral("Zusatz 2"), QStringLiteral("zusatz2")),
                typed(QStringLiteral("Straße"), QStringLiteral("straße")),
                typed(QStringLiteral("Land / PLZ / Ort"), QStringLiteral("land")),
                typed(QString(), QStringLiteral("plz"), true),
                typed(QString(), QStringLiteral("ort"), true),
                typed(QStringLiteral("Telefon / Fax-Nr"), QStringLiteral("telefon")),
                typed(QString(), QStringLiteral("fax"), true),
                typed(QStringLiteral("EMail-Adresse"), QStringLiteral("email")),
                typed(QStringLiteral("Internet"), QStringLiteral("internet"))};

    d.keyField = QStringLiteral("venr");
    d.scheme = KeyScheme::TypedPlaceholder;
    d.newRefusal = CheckResult{QStringLiteral("Hinzufügen nicht möglich."), QStringLiteral("Hinweise")};
    d.deleteAlwaysRefused = true;
    d.deleteRefusal = QStringLiteral("Wert wird ist von anderer Tabelle gesperrt.");
    d.deleteCommit = engine::CommitScope::CurrentRow;
    return d;
}

} // namespace

const RefTableDef& tableLvve() {
    static const RefTableDef def = make();
    return def;
}

} // namespace reference
