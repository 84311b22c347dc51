/*
 * Builds the controls of one address-book entry into a layout the caller supplies and hands back
 * the ones the form still has to work with. Text boxes are bound to `adr` as they are made, while
 * the drop-downs are only created and named, so the form fills and binds them afterwards. The
 * cursor is fetched during the build, so `adr` has to be open in the form's session before.
 */
#include "reference/adr_entry.h"

#include "forms/controls.h"
#include "reference/adr_contacts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace reference {

namespace {
const QString kAdr = QStringLiteral("adr");
}

// Clearing first makes a second call replace the list instead of extending it. Adding to an empty
// combo box can make Qt select the first item, and FrmAdrVe binds its combos only after this call.
void fillChoices(QComboBox* combo, const Choices& choices) {
    combo->clear();
    for (const Choice& c : choices)
        combo->addItem(c.text, c.value.toVariant());
}

AdrEntryControls buildAdrEntry(forms::EditBase& form, QWidget* parent, QVBoxLayout* layout, bool withGroup,
                               std::function<bool()> askEntry) {
    AdrEntryControls out;
    // The object name is built from the field, and FrmAdrVe::dataok finds the name box again as
    // "txt_adresse". The length is set after the binding, so it stands whatever the binding does;
    // 0 sets none.
    auto line = [&](QWidget* owner, const QString& field, int typed = 0) {
        auto* box = new forms::txt(owner);
        box->setObjectName(QStringLiteral("txt_") + field);
        form.bind(kAdr, field, box);
        if (typed > 0)
            box->setMaxLength(typed);
        return box;
    };
    auto combo = [&](const QString& field) {
        auto* box = new forms::cbo(parent);
        box->setObjectName(QStringLiteral("cbo_") + field);
        return box;
    };
    auto* head = new QFormLayout;
    // Up to 40 characters may be typed; the field keeps 30.
    head->addRow(QStringLiteral("Bezeichnung"), line(parent, QStringLiteral("adresse"), 40));
    if (withGroup) {
        out.group = combo(QStringLiteral("grp_id"));
        head->addRow(QStringLiteral("Gruppe"), out.group);
    }
    out.club = combo(QStringLiteral("venr"));
    head->addRow(QStringLiteral("Zum Verein"), out.club);
    layout->addLayout(head);

    out.pages = new QTabWidget(parent);
    out.pages->setObjectName(QStringLiteral("pgf1"));
    auto* adr = new QWidget(out.pages);
    auto* page = new QFormLayout(adr);
    auto pair = [&](const QString& a, const QString& b) {
        auto* row = new QHBoxLayout;
        row->addWidget(line(adr, a));
        row->addWidget(line(adr, b), 2);
        return row;
    };
    page->addRow(QStringLiteral("Anrede / Titel"), pair(QStringLiteral("anrede"), QStringLiteral("titel")));
    page->addRow(QStringLiteral("Vorname / Name"), pair(QStringLiteral("vname"), QStringLiteral("fname")));
    page->addRow(QStringLiteral("Zusatz 1"), line(adr, QStringLiteral("zusatz1")));
    page->addRow(QStringLiteral("Zusatz 2"), line(adr, QStringLiteral("zusatz2")));
    page->addRow(QStringLiteral("Straße / Nr"), line(adr, QStringLiteral("straße")));
    auto* place = new QHBoxLayout;
    auto* land = line(adr, QStringLiteral("land"));
    auto* plz = line(adr, QStringLiteral("plz"));
    auto* ort = line(adr, QStringLiteral("ort"));
    forms::markAddressLine(land, plz, ort);
    place->addWidget(land);
    place->addWidget(plz);
    place->addWidget(ort, 3);
    page->addRow(QStringLiteral("PLZ / Ort"), place);
    out.pages->addTab(adr, QStringLiteral("Adresse"));
    // The pointer is caught once: if it is null here, the contacts get an empty entry number for
    // good.
    engine::Cursor* entries = form.cursor(kAdr);
    out.contacts = new AdrContacts(
        form.session(),
        [entries] { return entries ? entries->value(QStringLiteral("adr_id")) : engine::Value(); },
        std::move(askEntry), out.pages);
    out.pages->addTab(out.contacts, QStringLiteral("Telefon / Fax..."));
    layout->addWidget(out.pages, 1);
    return out;
}

} // namespace reference
