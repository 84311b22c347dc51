// The address book `adr`: the list shows the entries of the address group chosen in the table box;
// a new entry lands in that group. The entry form holds the short name, the club choice, the
// address page and the contact grid. A short name is required while a new entry is entered or
// after it was typed into; names may repeat. Deleting an entry deletes its contact rows with it.
#include "reference/adr_contacts.h"
#include "reference/frm_tblbox.h"
#include "reference/ref_edit_form.h"
#include "reference/ref_list_form.h"
#include "reference/table_checks.h"

#include <QTabWidget>

namespace reference {

using engine::Value;

namespace {

const QString kContacts = QStringLiteral("mitgltel");

// The group chosen in the box, as a whole number (a value arriving as text is converted).
engine::Filter chosenGroup(RefListForm& list, QWidget* box) {
    QVariant chosen;
    if (auto* tblbox = qobject_cast<FrmTblbox*>(box))
        chosen = tblbox->chosenGroup();
    bool ok = false;
    const qlonglong group = chosen.toString().trimmed().toLongLong(&ok);
    list.cfilter = ok ? QVariant(group) : QVariant();
    return engine::Filter::equals(QStringLiteral("grp_id"), ok ? Value(int64_t(group)) : Value());
}

// `m_check_dz`: a short name while a new entry is entered or after typing into it.
CheckResult m_check_dz(RefEditForm& form) {
    if (!form.statusaddnew && !form._changed)
        return {};
    if (keyText(form.value(QStringLiteral("adresse"))).isEmpty())
        return {QStringLiteral("Kurzbezeichnung nicht angegeben.")};
    return {};
}

AdrContacts* contactsOf(RefEditForm& form) {
    return form.findChild<AdrContacts*>(QStringLiteral("adr_contacts"));
}

void addContactPage(RefEditForm& form) {
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("pgf1"));
    if (!pages)
        return;
    RefEditForm* f = &form;
    auto* contacts = new AdrContacts(
        form.dataSession(), [f] { return f->value(QStringLiteral("adr_id")); },
        [f] { return f->daten.daten_geaendert(); }, pages);
    pages->addTab(contacts, QStringLiteral("Telefon / Fax..."));
    // Showing a page redraws it.
    QObject::connect(pages, &QTabWidget::currentChanged, &form, [f] { f->refresh(); });
}

RefTableDef make() {
    RefTableDef d;
    d.table = QStringLiteral("adr");
    d.listForm = QStringLiteral("frm_as_adr");
    d.listCaption = QStringLiteral("Adressen");
    d.opens = {{QStringLiteral("adr"), engine::Buffering::Row, {}},
               {kContacts, engine::Buffering::Row, {}},
               {QStringLiteral("lvve"), engine::Buffering::None, {}},
               {QStringLiteral("telbez"), engine::Buffering::None, {}},
               {QStringLiteral("grp"), engine::Buffering::None, {}}};
    d.columns = {orderedByTag(QStringLiteral("Adressbezeichnung"), QStringLiteral("adresse"),
                              QStringLiteral("adresse")),
                 orderedByTag(QStringLiteral("Name"), QStringLiteral("fname"), QStringLiteral("adr_id")),
                 plainColumn(QStringLiteral("Vorname"), QStringLiteral("vname"), true),
                 plainColumn(QStringLiteral("Ort"), QStringLiteral("ort"), true)};
    d.boxFilter = chosenGroup;
    d.closeAlsoAsks = {kContacts};

    d.editForm = QStringLiteral("frm_as_adr_edit");
    d.style = EditStyle::OwnBar;
    d.codeField = QStringLiteral("adr_id");
    d.nameField = QStringLiteral("adresse");
    EditField name = textField(QStringLiteral("Bezeichnung"), QStringLiteral("adresse"), 40);
    name.setsChanged = true;
    EditField club{QStringLiteral("Zum Verein"), QStringLiteral("venr"), ControlKind::Combo};
    club.readChoices = clubChoices;
    const QString page = QStringLiteral("Adresse");
    auto onPage = [&page](const QString& label, const QString& field, bool sameRow = false) {
        EditField f{label, field};
        f.page = page;
        f.sameRow = sameRow;
        return f;
    };
    d.fields = {name,
                club,
                {QStringLiteral("Nr"), QStringLiteral("adr_id"), ControlKind::Hidden},
                {QStringLiteral("Gruppe"), QStringLiteral("grp_id"), ControlKind::Hidden},
                onPage(QStringLiteral("Anrede / Titel"), QStringLiteral("anrede")),
                onPage(QString(), QStringLiteral("titel"), true),
                onPage(QStringLiteral("Vorname / Name"), QStringLiteral("vname")),
                onPage(QString(), QStringLiteral("fname"), true),
                onPage(QStringLiteral("Zusatz 1"), QStringLiteral("zusatz1")),
                onPage(QStringLiteral("Zusatz 2"), QStringLiteral("zusatz2")),
                onPage(QStringLiteral("Straße / Nr"), QStringLiteral("straße")),
                onPage(QStringLiteral("PLZ / Ort"), QStringLiteral("land")),
                onPage(QString(), QStringLiteral("plz"), true),
                onPage(QString(), QStringLiteral("ort"), true)};
    for (EditField& f : d.fields)
        if (f.kind == ControlKind::Hidden)
            f.enabled = false;
    d.startValues = {{QStringLiteral("adresse"), Value(QString())}, {QStringLiteral("venr"), Value()}};
    d.focusField = QStringLiteral("adresse");

    d.keyField = QStringLiteral("adr_id");
    d.scheme = KeyScheme::AutoIncrement;
    d.keyCheck = m_check_dz;
    d.deleteCommit = engine::CommitScope::CurrentRow;
    d.deleteRow = [](RefEditForm& form) {
        engine::Cursor* contacts = form.dataSession().cursor(kContacts);
        if (!contacts)
            return false;
        const bool deleted = deleteEntryWithContacts(*form.cursor(), *contacts, form.def().editForm);
        if (deleted) {
            form.statusaddnew = false;
            form._changed = false;
        }
        return deleted;
    };
    // The new entry is in the group the list shows.
    d.afterNewRow = [](RefEditForm& form) {
        if (RefListForm* list = form.listForm())
            form.set(QStringLiteral("grp_id"),
                     list->cfilter.isValid() ? Value(int64_t(list->cfilter.toLongLong())) : Value());
    };
    d.afterRevert = [](RefEditForm& form) { form._changed = false; };
    d.afterBuild = addContactPage;
    d.afterRefresh = [](RefEditForm& form) {
        if (AdrContacts* contacts = contactsOf(form))
            contacts->follow();
    };
    return d;
}

} // namespace

const RefTableDef& tableAdr() {
    static const RefTableDef def = make();
    return def;
}

} // namespace reference
