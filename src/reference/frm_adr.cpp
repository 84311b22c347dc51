/*
 * Runs the detail form of an address-book entry from opening to deletion. The constructor lays out
 * the controls without binding them; `open` then runs Init, and only after that succeeds are the
 * fields bound and the contact page added. `lines_` pairs each text box of the address page with
 * its field and later drives both binding and enabling. Refresh is the common redraw after a page
 * change or a delete and passes the current entry on to the contacts.
 */
#include "reference/frm_adr.h"

#include "app/app.h"
#include "engine/Cursor.h"
#include "forms/controls.h"
#include "forms/edit_bars.h"
#include "reference/adr_contacts.h"
#include "reference/adr_print.h"
#include "reference/frmtblview.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace reference {

using engine::Value;

namespace {

const QString kAdr = QStringLiteral("adr");
const QString kContacts = QStringLiteral("mitgltel");
constexpr int kTypedName = 50; // typed; the first 30 are stored

// A drop-down whose items show a text and store a value, with the value in a second column.
void fill(QComboBox* combo, const Choices& choices, bool valueColumn) {
    // The combo is the model's parent and so frees it. The value goes into Qt::UserRole, where
    // QComboBox looks by default for an item's data.
    auto* model = new QStandardItemModel(0, valueColumn ? 2 : 1, combo);
    for (const Choice& c : choices) {
        QList<QStandardItem*> row;
        auto* text = new QStandardItem(c.text);
        text->setData(c.value.toVariant(), Qt::UserRole);
        row << text;
        if (valueColumn)
            row << new QStandardItem(c.value.toText().trimmed());
        model->appendRow(row);
    }
    combo->setModel(model);
    if (valueColumn) {
        // The combo's standard popup is a list of one column, so a tree view without header or
        // branches is needed to show the second.
        auto* view = new QTreeView(combo);
        view->setHeaderHidden(true);
        view->setRootIsDecorated(false);
        view->setItemsExpandable(false);
        // setView hands the view the combo's model. The resize modes have to follow it, since
        // before that the header has no sections 0 and 1 to set.
        combo->setView(view);
        view->header()->setStretchLastSection(false);
        view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        view->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    }
    // Setting a model can make Qt select its first item; -1 takes that back, so no choice shows
    // that nobody made.
    combo->setCurrentIndex(-1);
}

} // namespace

// Only builds and names the controls. No cursor is touched here, since bindings and contacts wait
// for bindFields.
FrmAdr::FrmAdr(engine::DataSession& session, QWidget* parent) : forms::FormEditNoNav(session, parent) {
    setObjectName(QStringLiteral("frm_adr"));
    setWindowTitle(QStringLiteral("Adresse bearbeiten..."));
    _main_alias = kAdr;
    _primary_key = QStringLiteral("adr_id");
    _count_checkalias = 2;
    _primary_txt_control = QStringLiteral("txtAdresse");
    _do_fill_listfield = true;
    creportname = QStringLiteral("adr_daten");

    auto* layout = new QVBoxLayout(this);
    // The button bar is not part of this layout, so the top margin keeps room for it: a bar 32
    // pixels high gives a margin of 40.
    layout->setContentsMargins(8, edit_no_nav1->sizeHint().height() + 8, 8, 8);
    auto* top = new QFormLayout;
    txtAdresse = new forms::txt(this);
    txtAdresse->setObjectName(QStringLiteral("txtAdresse"));
    top->addRow(QStringLiteral("Bezeichnung"), txtAdresse);
    cboGruppe = new forms::cbo(this);
    cboGruppe->setObjectName(QStringLiteral("cboGruppe"));
    top->addRow(QStringLiteral("Gruppe"), cboGruppe);
    cboVerein = new forms::cbo(this);
    cboVerein->setObjectName(QStringLiteral("cboVerein"));
    top->addRow(QStringLiteral("Zum Verein"), cboVerein);
    layout->addLayout(top);

    pgf1 = new QTabWidget(this);
    pgf1->setObjectName(QStringLiteral("pgf1"));
    auto* page = new QWidget(pgf1);
    auto* form = new QFormLayout(page);
    // Each box is noted in `lines_`, so a box added through this helper is bound by bindFields and
    // enabled or disabled by Refresh without further code.
    auto line = [this, page](const char* name, const QString& field) {
        auto* edit = new forms::txt(page);
        edit->setObjectName(QString::fromUtf8(name));
        lines_.emplace_back(field, edit);
        return edit;
    };
    auto pair = [](QWidget* a, QWidget* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(a);
        row->addWidget(b);
        return row;
    };
    form->addRow(QStringLiteral("Anrede / Titel"), pair(line("txtAnrede", QStringLiteral("anrede")),
                                                        line("txtTitel", QStringLiteral("titel"))));
    form->addRow(QStringLiteral("Vorname / Name"),
                 pair(line("txtVname", QStringLiteral("vname")), line("txtFname", QStringLiteral("fname"))));
    form->addRow(QStringLiteral("Zusatz 1"), line("txtZusatz1", QStringLiteral("zusatz1")));
    form->addRow(QStringLiteral("Zusatz 2"), line("txtZusatz2", QStringLiteral("zusatz2")));
    form->addRow(QStringLiteral("Straße / Nr"), line("txtStrasse", QStringLiteral("straße")));
    auto* place = new QHBoxLayout;
    auto* land = line("txtLand", QStringLiteral("land"));
    auto* plz = line("txtPlz", QStringLiteral("plz"));
    auto* ort = line("txtOrt", QStringLiteral("ort"));
    forms::markAddressLine(land, plz, ort);
    place->addWidget(land);
    place->addWidget(plz);
    place->addWidget(ort, 1);
    form->addRow(QStringLiteral("PLZ / Ort"), place);
    // Adding the first page makes it current and emits currentChanged. The signal is connected
    // only afterwards, so the form is not redrawn while it is still being built.
    pgf1->addTab(page, QStringLiteral("Adresse"));
    layout->addWidget(pgf1, 1);
    // Showing a page redraws it.
    connect(pgf1, &QTabWidget::currentChanged, this, [this] { Refresh(); });
    resize(560, 420);

    edit_no_nav1->setClick(QStringLiteral("cmdDelete"), [this] { return deleteEntry(); });
    edit_no_nav1->setClick(QStringLiteral("cmdPrint"), [this] { return print(); });
}

// Arguments missing from a short list are read as empty texts. Without a running application, or
// when the contact table or Init fails, the result is null and no form is left behind.
QWidget* FrmAdr::open(const QVariantList& args) {
    if (!app::hasOApp())
        return nullptr;
    engine::DataSession& session = app::oApp().datasession();
    // The contact lines are the explorer's; opened alone, the form opens them row-buffered.
    if (!session.isOpen(kContacts))
        if (auto opened =
                session.openTable(engine::kAreaSchema, kContacts, kContacts, engine::Buffering::Row);
            !opened.ok()) {
            ui::showErrorBox(opened.status().error(), QStringLiteral("frm_adr"));
            return nullptr;
        }
    auto* form = new FrmAdr(session);
    // Stays unset when no third argument came, so Init can tell a missing key from one that was
    // passed but is null.
    std::optional<Value> key;
    if (args.size() > 2)
        key = Value::fromVariant(args[2]);
    if (!form->Init(args.value(0).toString(), args.value(1).toString(), key)) {
        delete form;
        return nullptr;
    }
    // bindFields creates the contact grid, so the Refresh after it is the first one that can show
    // contact rows.
    form->bindFields();
    form->Refresh();
    return form;
}

// Groups come in stored order, clubs by number with the number in a second column. A failed group
// query leaves the group list empty.
void FrmAdr::_fill_listcontroll() {
    engine::Database& db = session().database();
    Choices groups;
    if (auto rows = db.query(QStringLiteral("SELECT grp_id, grp_bez FROM area.grp ORDER BY rowid"));
        rows.ok())
        for (const engine::Row& r : *rows)
            groups.push_back({r[1].toText().trimmed(), r[0]});
    fill(cboGruppe, groups, false);
    fill(cboVerein, clubChoicesByNumber(db), true);
}

// Must run once per form: each call would add another contact page.
void FrmAdr::bindFields() {
    bind(kAdr, QStringLiteral("adresse"), txtAdresse);
    // Set after the binding, so this limit stands whatever length the binding sets.
    txtAdresse->setMaxLength(kTypedName);
    bind(kAdr, QStringLiteral("grp_id"), cboGruppe);
    bind(kAdr, QStringLiteral("venr"), cboVerein);
    for (const auto& [field, edit] : lines_)
        bind(kAdr, field, edit);
    // The contact kinds are read when the grid is made, once, as the form opens.
    FormEditNoNav* self = this;
    // The callbacks hold a bare pointer to the form. That works because the grid is a child of
    // `pgf1`, which the form owns, so the grid goes with the form.
    contacts = new AdrContacts(
        session(),
        [self] {
            // Between rows there is no entry, and the empty value says so instead of a number from
            // a row that is not there.
            engine::Cursor* c = self->cursor(kAdr);
            return c && !c->eof() && !c->bof() ? c->value(QStringLiteral("adr_id")) : Value();
        },
        [self] { return self->checkdata(); }, pgf1);
    pgf1->addTab(contacts, QStringLiteral("Telefon / Fax..."));
}

// May run before bindFields, when `contacts` is still null; the test at the end allows for that.
void FrmAdr::Refresh() {
    forms::FormEditNoNav::Refresh();
    // Without a current entry there is nothing to type into.
    engine::Cursor* c = cursor(kAdr);
    const bool row = c && !c->eof() && !c->bof();
    txtAdresse->setEnabled(row);
    cboGruppe->setEnabled(row);
    cboVerein->setEnabled(row);
    for (const auto& [field, edit] : lines_)
        edit->setEnabled(row);
    if (contacts)
        contacts->follow();
}

// Checks the group, then the name, and stops at the first one missing with the focus on its
// control. The club may stay empty.
bool FrmAdr::dataok() {
    // What is still only in the controls has to reach the cursor first, or the checks would judge
    // the old values.
    writeBindings();
    engine::Cursor* c = cursor(kAdr);
    if (!c || c->eof() || c->bof())
        return true;
    auto stop = [](const QString& text, QWidget* field) {
        ui::messageBox(text, QStringLiteral("Speichern"), ui::Icon::Information);
        field->setFocus();
        return false;
    };
    // A group number of 0 counts as no group, just like null.
    if (c->value(QStringLiteral("grp_id")).isNull() || c->value(QStringLiteral("grp_id")).toInt() == 0)
        return stop(QStringLiteral("Gruppe nicht ausgewählt."), cboGruppe);
    if (c->value(QStringLiteral("adresse")).toText().trimmed().isEmpty())
        return stop(QStringLiteral("Bezeichnung nicht angegeben."), txtAdresse);
    return true;
}

bool FrmAdr::deleteEntry() {
    engine::Cursor* entries = cursor(kAdr);
    engine::Cursor* lines = cursor(kContacts);
    // askDelete stands last in the chain, so the user is asked only when there is an entry to
    // delete.
    if (!entries || !lines || entries->eof() || entries->bof() || !forms::askDelete())
        return false;
    // The entry and its contact lines go in one transaction, or neither.
    if (!deleteEntryWithContacts(*entries, *lines, objectName())) {
        // After a failed write both cursors still hold their rows, so the redraw shows the entry
        // as it was.
        Refresh();
        return false;
    }
    // Reached only once the delete is written, so _delete_node does not run for an entry that
    // still exists.
    statusaddnew = false;
    _enabled_control(_primary_key_control, false);
    _delete_node();
    Refresh();
    return true;
}

bool FrmAdr::print() {
    engine::Cursor* c = cursor(kAdr);
    return c && printAdrDaten(*this, *c);
}

// Runs at each showing, so a form that was hidden is placed again when it comes back.
void FrmAdr::showEvent(QShowEvent* e) {
    forms::FormEditNoNav::showEvent(e);
    FrmTblview::placeBeside(this);
}

} // namespace reference
