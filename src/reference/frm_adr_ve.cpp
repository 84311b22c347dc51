/*
 * Edits the address entries of a single club, given by its number, in a form that opens its own
 * tables. `open` fixes the order: tables and club filter first, then the controls bound to them,
 * then the buttons, and Init last. Changes to entries and contacts wait in table buffers, so
 * several rows can be pending until they are saved, undone or deleted. Adding asks about pending
 * changes first, whereas undo drops them in both tables.
 */
#include "reference/frm_adr_ve.h"

#include "engine/Cursor.h"
#include "forms/buttonbar.h"
#include "forms/checkdata.h"
#include "forms/edit_bars.h"
#include "reference/adr_contacts.h"
#include "reference/adr_print.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace reference {

using engine::Buffering;
using engine::CommitScope;
using engine::Cursor;
using engine::Value;

namespace {

const QString kAdr = QStringLiteral("adr");
const QString kContacts = QStringLiteral("mitgltel");

// The query has to yield the label first and the key second. If it fails, the list is empty.
Choices rowsAsChoices(engine::Database& db, const QString& sql, bool withNumber) {
    Choices out;
    auto rows = db.query(sql);
    if (!rows.ok())
        return out;
    for (const engine::Row& r : *rows) {
        const QString label = r[0].toText().trimmed();
        // Text keys lose their padding in the label and in the stored value alike, so "1234  " is
        // stored as "1234"; a numeric key is passed on unchanged. With the number, a club reads
        // like "Name  1234".
        const QString key = r[1].isText() ? r[1].toText().trimmed() : r[1].toText();
        out.push_back(
            {withNumber ? label + QStringLiteral("  ") + key : label, r[1].isText() ? Value(key) : r[1]});
    }
    return out;
}

} // namespace

// The number is trimmed once here, since it serves both as the filter value and as the club of new
// entries.
FrmAdrVe::FrmAdrVe(engine::Database& db, const QString& venr)
    : forms::FormEditNoNav(db), _venr(venr.trimmed()) {
    setObjectName(QStringLiteral("frm_adr_ve"));
    setWindowTitle(QStringLiteral("Adresse bearbeiten..."));
    _main_alias = kAdr;
    _primary_key = QStringLiteral("adr_id");
    _count_checkalias = 2;
    _do_fill_listfield = true;
}

Cursor* FrmAdrVe::entries() const {
    return cursor(kAdr);
}

bool FrmAdrVe::openTables() {
    // Only the two tables edited here are buffered; the other three are just read. Table buffering
    // keeps changes to more than one row, which is why checkdata and undo deal with all pending
    // rows.
    const std::pair<const char*, Buffering> tables[] = {{"adr", Buffering::Table},
                                                        {"mitgltel", Buffering::Table},
                                                        {"grp", Buffering::None},
                                                        {"ve", Buffering::None},
                                                        {"telbez", Buffering::None}};
    for (const auto& [name, buffering] : tables) {
        auto c = session().openTable(engine::kAreaSchema, QString::fromLatin1(name),
                                     QString::fromLatin1(name), buffering);
        if (!c.ok()) {
            ui::showErrorBox(c.status().error(), QStringLiteral("frm_adr_ve.Init"));
            return false;
        }
    }
    // Only the entries of the club are reachable; the first in stored order is shown.
    if (engine::Status s = entries()->setFilter(engine::Filter::equals(QStringLiteral("venr"), Value(_venr)));
        !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_adr_ve.Init"));
        return false;
    }
    (void)entries()->goTop();
    return true;
}

// Gives null when a table, the filter or Init fails; the half-built form is deleted then.
FrmAdrVe* FrmAdrVe::open(engine::Database& db, const QString& venr) {
    auto* form = new FrmAdrVe(db, venr);
    // Has to come before buildAdrEntry, which binds to the `adr` cursor and keeps a pointer to it.
    if (!form->openTables()) {
        delete form;
        return nullptr;
    }
    auto* layout = new QVBoxLayout(form);
    layout->addWidget(form->edit_no_nav1);
    form->controls_ = buildAdrEntry(*form, form, layout, true, [form] { return form->checkdata(); });
    // Redrawing moves the contact grid along; selecting `adr` afterwards makes the entries the
    // current table again.
    form->controls_.contacts->afterDelete = [form] {
        form->Refresh();
        (void)form->session().select(kAdr);
    };
    // The list is filled before the control is bound, so the items exist by then. The choices come
    // from `ve`, not from the directory that FrmAdr offers.
    fillChoices(form->controls_.club,
                rowsAsChoices(db, QStringLiteral("SELECT langbez, venr FROM area.ve ORDER BY rowid"), true));
    form->bind(kAdr, QStringLiteral("venr"), form->controls_.club);

    forms::edit_no_nav* bar = form->edit_no_nav1;
    bar->setClick(QStringLiteral("cmdAddNew"), [form] { return form->addEntry(); });
    bar->setClick(QStringLiteral("cmdUndo"), [form] { return form->undo(); });
    bar->setClick(QStringLiteral("cmdDelete"), [form] { return form->deleteEntry(); });
    bar->setClick(QStringLiteral("cmdPrint"), [form] { return printAdrDaten(*form, *form->entries()); });
    // Comes after the controls are built, because _fill_listcontroll works on `controls_.group`,
    // which is null until then.
    if (!form->Init(QStringLiteral("0"), QStringLiteral("<adr><mitgltel>"))) {
        delete form;
        return nullptr;
    }
    form->resize(560, 440);
    return form;
}

void FrmAdrVe::_fill_listcontroll() {
    fillChoices(controls_.group,
                rowsAsChoices(session().database(),
                              QStringLiteral("SELECT grp_bez, grp_id FROM area.grp ORDER BY rowid"), false));
    bind(kAdr, QStringLiteral("grp_id"), controls_.group);
}

// `contacts` is null until buildAdrEntry has returned, and a redraw before that skips the grid.
void FrmAdrVe::Refresh() {
    forms::FormEditNoNav::Refresh();
    if (controls_.contacts)
        controls_.contacts->follow();
}

// Checks group, name and club in this order and reports only the first one missing. Without a
// current entry there is nothing to check, and the answer is true.
bool FrmAdrVe::dataok() {
    writeBindings();
    Cursor* c = entries();
    if (!c || c->eof() || c->bof())
        return true;
    auto stop = [this](const QString& text, QWidget* field) {
        ui::messageBox(text, QStringLiteral("Speichern"), ui::Icon::Information);
        // The name box is looked up by its object name, and that search can come back null.
        if (field)
            field->setFocus();
        return false;
    };
    const Value group = c->value(QStringLiteral("grp_id"));
    if (group.isNull() || group.toInt() == 0)
        return stop(QStringLiteral("Gruppe nicht ausgewählt."), controls_.group);
    if (c->value(QStringLiteral("adresse")).toText().trimmed().isEmpty())
        return stop(QStringLiteral("Bezeichnung nicht angegeben."),
                    findChild<QLineEdit*>(QStringLiteral("txt_adresse")));
    // The club is required here because the filter shows only entries carrying the club's number;
    // one without a club would drop out of the form.
    if (c->value(QStringLiteral("venr")).toText().trimmed().isEmpty())
        return stop(QStringLiteral("Verein nicht ausgewählt."), controls_.club);
    return true;
}

bool FrmAdrVe::checkdata() {
    // Text still in the controls counts as a change only once it is in the cursor.
    writeBindings();
    forms::PerAliasRules rules;
    rules.refresh = [this] { Refresh(); };
    rules.anyPendingRow = true;
    // Each table with pending rows is asked about in turn, so none is dropped unasked.
    bool discarded = false;
    for (const QString& alias : _acheckAlias) {
        // One alias per call gives each table its own question. A refusal ends the loop at once,
        // and what was already answered for an earlier table stands.
        const forms::CheckOutcome outcome = forms::checkEachAlias(session(), {alias}, rules);
        if (!outcome.proceed)
            return false;
        // One discarded table is enough: `adr` saved and `mitgltel` discarded gives true.
        discarded = discarded || outcome.discarded;
    }
    _lastcheck_discarded = discarded;
    return true;
}

// A new entry that was not saved yet must be complete before another is added, and pending changes
// are settled before the row is appended.
bool FrmAdrVe::addEntry() {
    if (statusaddnew && !dataok())
        return false;
    if (!checkdata())
        return false;
    // The new row carries the club number from the start, so it passes the filter and stays
    // reachable.
    if (engine::Status s = entries()->appendRow({{QStringLiteral("venr"), Value(_venr)}}); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("cmdAddNew.Click"));
        return false;
    }
    statusaddnew = true;
    Refresh();
    return true;
}

bool FrmAdrVe::undo() {
    if (ui::messageBox(QStringLiteral("Änderungen verwerfen?"), QStringLiteral("Löschen"), ui::Icon::Question,
                       ui::Buttons::YesNo) != ui::Answer::Yes)
        return false;
    // Takes back all pending rows of both tables, also those of entries other than the one shown.
    for (const QString& alias : {kAdr, kContacts})
        if (Cursor* c = cursor(alias))
            c->revert(CommitScope::AllRows);
    // Reverting an appended row can leave the cursor past the end, so it goes back to the first
    // entry.
    if (entries()->eof())
        (void)entries()->goTop();
    statusaddnew = false;
    Refresh();
    return true;
}

bool FrmAdrVe::deleteEntry() {
    Cursor* c = entries();
    Cursor* contacts = cursor(kContacts);
    if (!c || !contacts || c->eof() || c->bof() || !forms::askDelete())
        return false;
    // On failure the entry stays current, and neither the position nor `statusaddnew` changes.
    if (!deleteEntryWithContacts(*c, *contacts, objectName()))
        return false;
    (void)c->goTop();
    statusaddnew = false;
    Refresh();
    return true;
}

} // namespace reference
