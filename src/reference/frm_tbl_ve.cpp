/*
 * Runs the club window: a list with a tree beside a tabbed edit form, all working on the current
 * row of `ve`. `open` opens the tables, builds and binds the controls, rewires the button bar and
 * then shows the first club, or appends one when the area has none. Saving, closing and printing
 * go through `dataok`, which moves the controls into the row and tests the required fields, before
 * pending edits are settled. A negative record number marks a club still being added, and this
 * decides whether its number can be typed and whether it may be dropped without a question.
 * `Refresh` brings the controls, the memo and the contact page back in line with the row.
 */
#include "reference/frm_tbl_ve.h"

#include "app/app.h"
#include "engine/Cursor.h"
#include "engine/DataSession.h"
#include "engine/Date.h"
#include "forms/buttonbar.h"
#include "forms/controls.h"
#include "forms/edit_bars.h"
#include "forms/frm_edit.h"
#include "forms/printtools.h"
#include "forms/tree_nodes.h"
#include "reference/adr_contacts.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace reference {

using engine::Buffering;
using engine::Cursor;
using engine::Value;

namespace {

const QString kVe = QStringLiteral("ve");
const QString kContacts = QStringLiteral("mitgltel");

struct Opened {
    const char* table;
    Buffering buffering;
};
// The tables of the set; wbk and wbkeintr are there for the firearm cards of the club.
const Opened kTables[] = {
    {"ve", Buffering::Row},       {"mitgltel", Buffering::Row}, {"telbez", Buffering::None},
    {"sb", Buffering::None},      {"sk", Buffering::None},      {"mitgl", Buffering::None},
    {"mitglve", Buffering::None}, {"wbk", Buffering::Row},      {"wbkeintr", Buffering::Row}};

// Null is empty for either kind. Otherwise a number is empty at 0 and a text when only blanks
// remain: `sb` = 0 and `kurzbez2` = "   " both count as missing.
bool emptyField(const Cursor& c, const QString& field, bool number) {
    const Value v = c.value(field);
    if (v.isNull())
        return true;
    return number ? v.toInt() == 0 : v.toText().trimmed().isEmpty();
}

QString trimmedText(const Value& v) {
    return v.isNull() ? QString() : v.toText().trimmed();
}

} // namespace

// ---- the object of club mode ------------------------------------------------------------------

FrmTblVeForm::FrmTblVeForm(FrmTblVe& set) : set_(set) {
    setObjectName(QStringLiteral("frm_tbl_ve"));
}

// Gives an invalid QVariant when the alias is not open or has no current row. Text comes back
// without surrounding blanks, other types as they are.
QVariant FrmTblVeForm::fieldValue(const QString& alias, const QString& field) const {
    Cursor* c = set_.session().cursor(alias);
    if (!c || c->eof() || c->bof())
        return {};
    const Value v = c->value(field);
    return v.isText() ? QVariant(v.toText().trimmed()) : v.toVariant();
}

// True for an appended row, recognised by its negative record number, as long as no field state is
// '4'. A single '4' anywhere in the state string makes the club count as touched, and from then on
// it is checked and saved like others.
bool untouchedNewClub(const Cursor& ve) {
    return !ve.eof() && !ve.bof() && ve.recNo() < 0 && !ve.fieldStates().contains(QLatin1Char('4'));
}

// Returns the captions of the empty required fields, in the order the message shows them; an empty
// list means the row may be saved. A new club with only its number and `langbez` filled yields
// "Kurzbezeichnung, Vereinsort, Gründungsjahr, Schützenbezirk, Schützenkreis". A stored row with a
// blank number yields nothing, however many other fields are empty.
QStringList missingClubFields(const Cursor& ve) {
    if (ve.eof() || ve.bof() || untouchedNewClub(ve))
        return {};
    // A club being added needs its number; a stored row without one is no club.
    const bool added = ve.recNo() < 0;
    const bool numbered = !trimmedText(ve.value(QStringLiteral("venr"))).isEmpty();
    if (!numbered && !added)
        return {};
    struct Required {
        const char* field;
        const char* caption;
        bool number;
    };
    static const Required required[] = {
        {"kurzbez2", "Kurzbezeichnung", false}, {"langbez", "Vereinsbezeichnung", false},
        {"vereinsort", "Vereinsort", false},    {"gruend1", "Gründungsjahr", false},
        {"sb", "Schützenbezirk", true},         {"sk", "Schützenkreis", true}};
    QStringList missing;
    if (!numbered)
        missing << QStringLiteral("Verein Nr.");
    for (const Required& r : required)
        if (emptyField(ve, QString::fromUtf8(r.field), r.number))
            missing << QString::fromUtf8(r.caption);
    return missing;
}

// ---- the form set -----------------------------------------------------------------------------

FrmTblVe::FrmTblVe(engine::DataSession& shared) : forms::FormsetTblTree(shared) {
    face_ = std::make_unique<FrmTblVeForm>(*this);
    // The sub-windows may release the forms first (the program ending); then they are gone here.
    connect(frm_list, &QObject::destroyed, this, [this] { frm_list = nullptr; });
    connect(frm_edit, &QObject::destroyed, this, [this] { frm_edit = nullptr; });
}

// Deleting a null pointer does nothing, so a form that was destroyed earlier is simply skipped.
// The forms go before the tables because their controls are bound to the cursors. Only tables
// listed in `opened_` are closed; those that were already open in the session belong to other
// users of it.
FrmTblVe::~FrmTblVe() {
    delete frm_edit;
    frm_edit = nullptr;
    delete frm_list;
    frm_list = nullptr;
    // The shared session outlives the set unless the program is ending.
    if (app::hasOApp() && &app::oApp().datasession() == &session())
        for (const QString& table : opened_)
            session().close(table);
}

Cursor* FrmTblVe::ve() const {
    return session().cursor(kVe);
}

// A table already open is used as it stands, with whatever buffering it has, and is not entered in
// `opened_`. On a failure the tables opened so far remain listed there, and the destructor, called
// by `open`, closes them.
bool FrmTblVe::openTables() {
    for (const Opened& t : kTables) {
        const QString table = QString::fromLatin1(t.table);
        if (session().isOpen(table))
            continue;
        auto c = session().openTable(engine::kAreaSchema, table, table, t.buffering);
        if (!c.ok()) {
            ui::showErrorBox(c.status().error(), QStringLiteral("frm_tbl_ve.Load"));
            return false;
        }
        opened_ << table;
    }
    if (engine::Status s = ve()->setOrder(QStringLiteral("venr")); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_tbl_ve.Load"));
        return false;
    }
    (void)ve()->goTop();
    return true;
}

// The order of steps matters. The body needs its layout before head and pages are added, and
// `fillCircles` needs the combo box made in `buildPages`. `startFirstClub` comes before
// `showFirstClubNode`, whose closing `Refresh` then finds the appended row and unlocks its number
// field.
FrmTblVe* FrmTblVe::open(engine::DataSession& shared) {
    auto* set = new FrmTblVe(shared);
    if (!set->openTables()) {
        delete set;
        return nullptr;
    }
    set->_main_alias = kVe;
    set->_acheckAlias = {kVe, kContacts};
    set->_feld_spalte1 = QStringLiteral("venr");
    set->_feld_spalte2 = QStringLiteral("kurzbez1");
    set->_feld_spalte3 = QStringLiteral("kurzbez2");
    set->_tree_group = 3;
    set->_tree_alias1 = QStringLiteral("sb");
    set->_tree_key1 = QStringLiteral("sb");
    set->_tree_value1 = QStringLiteral("sbbez");
    set->_tree_alias = QStringLiteral("sk");
    set->_tree_key = QStringLiteral("sk");
    set->_tree_value = QStringLiteral("skbez");
    set->frm_list->setWindowTitle(QStringLiteral("Verein(e)"));
    set->frm_edit->setWindowTitle(QStringLiteral("Verein bearbeiten..."));
    // Both windows carry a plain pointer to the object owned by `face_`, so it is valid only while
    // the set exists.
    const QVariant face = QVariant::fromValue<QObject*>(set->face_.get());
    set->frm_list->setProperty("formSet", face);
    set->frm_edit->setProperty("formSet", face);

    auto* body = new QVBoxLayout(set->frm_edit->body());
    body->setContentsMargins(0, 0, 0, 0);
    set->buildHead(set->frm_edit->body());
    set->buildPages(set->frm_edit->body());
    set->wireBar();
    set->frm_edit->resize(640, 520);

    // Club mode: the club toolbar (with the menu bar mv_ve) in place of the mode toolbar.
    if (app::hasOApp()) {
        app::App& a = app::oApp();
        if (QToolBar* current = a.m_is_toolbar_loaded(a.c_akt_toolbar))
            current->hide();
        // This too is a pointer without ownership; `closeSet` clears it before the set can go.
        a._o_form = set->face_.get();
        a.loadMenu(QStringLiteral("mv_ve"));
        a.add_toolbar(QStringLiteral("tlb_ve"));
    }
    set->Init();
    set->place(set->frm_edit);
    set->fillCircles(Value());
    set->startFirstClub();
    set->showFirstClubNode();
    return set;
}

// Acts only when the cursor stands past its last row and the database itself counts no clubs. A
// failed count also appends nothing, so a read error cannot produce a stray new club.
void FrmTblVe::startFirstClub() {
    Cursor* c = ve();
    if (!c || !c->eof())
        return;
    if (auto rows = session().database().queryValue(QStringLiteral("SELECT count(*) FROM area.ve"));
        !rows.ok() || rows->toInt() > 0)
        return;
    // A fresh area has no club yet: the form starts the first one, whose number is typed here.
    if (engine::Status s = c->appendBlank(); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_tbl_ve.Load"));
        return;
    }
    pages_->setCurrentIndex(0);
}

void FrmTblVe::setNumberEditable(bool editable) {
    venr_->setReadOnly(!editable);
    venr_->setEnabled(editable);
}

// Call `dataok` first: its `writeBindings` moves typed text into the row, and without that a club
// whose text is still only in the controls could look untouched and be reverted. Only the current
// row is reverted. Returns true when a row was dropped.
bool FrmTblVe::dropUntouchedNewClub() {
    Cursor* c = ve();
    if (!c || !untouchedNewClub(*c))
        return false;
    c->revert(engine::CommitScope::CurrentRow);
    Refresh();
    return true;
}

void FrmTblVe::buildHead(QWidget* body) {
    auto* head = new QFormLayout;
    // Makes a text box bound to a field of `ve` and names it after the field, so `venr` becomes
    // `txt_venr`.
    auto line = [&](const QString& field) {
        auto* box = new forms::txt(body);
        box->setObjectName(QStringLiteral("txt_") + field);
        frm_edit->bind(kVe, field, box);
        return box;
    };
    venr_ = line(QStringLiteral("venr"));
    venr_->setMaxLength(4);
    setNumberEditable(false);
    head->addRow(QStringLiteral("Verein Nr."), venr_);
    auto* names = new QHBoxLayout;
    names->addWidget(line(QStringLiteral("kurzbez1")));
    names->addWidget(line(QStringLiteral("kurzbez2")), 3);
    head->addRow(QStringLiteral("Kurzbezeichnung"), names);
    head->addRow(QStringLiteral("BSB-Nr."), line(QStringLiteral("bsbnr")));
    head->addRow(QStringLiteral("Vereinsname"), line(QStringLiteral("langbez")));
    head->addRow(QStringLiteral("Vereinsort"), line(QStringLiteral("vereinsort")));
    // The cast holds because `open` puts a QVBoxLayout on this body beforehand. Head and pages are
    // appended to it, so calling `buildHead` first keeps the head on top.
    static_cast<QVBoxLayout*>(body->layout())->addLayout(head);
}

void FrmTblVe::buildPages(QWidget* body) {
    pages_ = new QTabWidget(body);
    pages_->setObjectName(QStringLiteral("pgf1"));
    static_cast<QVBoxLayout*>(body->layout())->addWidget(pages_, 1);

    auto page = [&](const QString& caption) {
        auto* w = new QWidget(pages_);
        auto* form = new QFormLayout(w);
        pages_->addTab(w, caption);
        return std::make_pair(w, form);
    };
    auto line = [&](QWidget* parent, const QString& field) {
        auto* box = new forms::txt(parent);
        box->setObjectName(QStringLiteral("txt_") + field);
        frm_edit->bind(kVe, field, box);
        return box;
    };
    auto check = [&](QWidget* parent, const QString& field, const QString& caption) {
        auto* box = new forms::chk(caption, parent);
        box->setObjectName(QStringLiteral("chk_") + field);
        frm_edit->bind(kVe, field, box);
        return box;
    };
    // Puts two fields on one line; only the second has a stretch factor, so it takes the spare
    // width.
    auto pair = [&](QWidget* parent, const QString& a, const QString& b) {
        auto* row = new QHBoxLayout;
        row->addWidget(line(parent, a));
        row->addWidget(line(parent, b), 2);
        return row;
    };

    // "Adresse"
    auto [adr, adrForm] = page(QStringLiteral("Adresse"));
    adrForm->addRow(QStringLiteral("Anrede / Titel"),
                    pair(adr, QStringLiteral("anrede"), QStringLiteral("titel")));
    adrForm->addRow(QStringLiteral("Vorname / Name"),
                    pair(adr, QStringLiteral("vname"), QStringLiteral("fname")));
    adrForm->addRow(QStringLiteral("Zusatz 1"), line(adr, QStringLiteral("zusatz1")));
    adrForm->addRow(QStringLiteral("Zusatz 2"), line(adr, QStringLiteral("zusatz2")));
    adrForm->addRow(QStringLiteral("Straße / Nr"), line(adr, QStringLiteral("straße")));
    auto* place = new QHBoxLayout;
    forms::txt* land = line(adr, QStringLiteral("land"));
    forms::txt* plz = line(adr, QStringLiteral("plz"));
    forms::txt* ort = line(adr, QStringLiteral("ort"));
    forms::markAddressLine(land, plz, ort);
    place->addWidget(land);
    place->addWidget(plz);
    place->addWidget(ort, 3);
    adrForm->addRow(QStringLiteral("PLZ / Ort"), place);
    auto* pick = new QPushButton(QStringLiteral("..."), adr);
    pick->setObjectName(QStringLiteral("cmdAdresse"));
    pick->setToolTip(QStringLiteral("Adresse aus Mitgliedertabelle wählen..."));
    connect(pick, &QPushButton::clicked, this, &FrmTblVe::copyAddress);
    adrForm->addRow(QString(), pick);

    // "Telefon / Fax..."
    contacts_ = new AdrContacts(
        session(), [this] { return ve() ? ve()->value(QStringLiteral("venr")) : Value(); },
        [this] { return frm_edit->checkdata(); }, pages_, QStringLiteral("venr"));
    // After a contact is deleted, the club is shown afresh and `ve` is made the session's selected
    // table again.
    contacts_->afterDelete = [this] {
        Refresh();
        (void)session().select(kVe);
    };
    pages_->addTab(contacts_, QStringLiteral("Telefon / Fax..."));

    // "Gründung"
    auto [gr, grForm] = page(QStringLiteral("Gründung"));
    grForm->addRow(QStringLiteral("Gründungsjahr"), line(gr, QStringLiteral("gruend1")));
    grForm->addRow(QStringLiteral("Zweitgründung"), line(gr, QStringLiteral("gruend2")));
    grForm->addRow(QString(), check(gr, QStringLiteral("eintrag"), QStringLiteral("Eingetragen")));
    grForm->addRow(QStringLiteral("Amtsgericht"), line(gr, QStringLiteral("gericht")));
    grForm->addRow(QStringLiteral("Landkreis"), line(gr, QStringLiteral("landkreis")));
    grForm->addRow(QString(), check(gr, QStringLiteral("gemeinntz"), QStringLiteral("Gemeinnützig")));
    // A date that does not exist is named with its caption, and the stored date stays.
    auto* freist = new forms::txt(gr);
    freist->setObjectName(QStringLiteral("txt_freistdat"));
    // Connected before `bind`, because Qt calls slots in the order of connection and this test
    // should precede any handler bound to the same signal. An empty text passes. For "31.02.2020"
    // the message appears and the box returns to the row's date.
    connect(freist, &QLineEdit::editingFinished, this, [this, freist] {
        const QString typed = freist->text().trimmed();
        if (typed.isEmpty() || engine::Date::parseGerman(typed))
            return;
        ui::messageBox(QStringLiteral("Das Datum \"%1\" bei \"Freistellung am\" ist ungültig.").arg(typed),
                       QStringLiteral("Hinweis"), ui::Icon::Information);
        freist->setText(ve() && !ve()->eof() ? ve()->value(QStringLiteral("freistdat")).toDate().toGerman()
                                             : QString());
        freist->setModified(false);
    });
    frm_edit->bind(kVe, QStringLiteral("freistdat"), freist);
    grForm->addRow(QStringLiteral("Freistellung am"), freist);

    // "Hausbank": account number of at most 10 digits, bank code of 8.
    auto [bank, bankForm] = page(QStringLiteral("Hausbank"));
    forms::txt* konto = line(bank, QStringLiteral("kontonr"));
    // The pattern sets an upper bound only: an empty field is accepted, and so is any shorter run
    // of digits. The bank code below works the same way with 8.
    konto->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), konto));
    forms::txt* blz = line(bank, QStringLiteral("blz"));
    blz->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,8}")), blz));
    bankForm->addRow(QStringLiteral("Konto-Nr."), konto);
    bankForm->addRow(QStringLiteral("Bankleitzahl"), blz);
    bankForm->addRow(QStringLiteral("Bank"), line(bank, QStringLiteral("bank")));
    bankForm->addRow(QStringLiteral("Kontoname"), line(bank, QStringLiteral("kontoname")));
    bankForm->addRow(QString(),
                     check(bank, QStringLiteral("bankeinz"), QStringLiteral("Einzugsermächtigung LV")));

    // "Sonstiges"
    auto [misc, miscForm] = page(QStringLiteral("Sonstiges"));
    cboSb_ = new forms::cbo(misc);
    cboSb_->setObjectName(QStringLiteral("cbo_sb"));
    cboSk_ = new forms::cbo(misc);
    cboSk_->setObjectName(QStringLiteral("cbo_sk"));
    miscForm->addRow(QStringLiteral("Schützenbezirk"), cboSb_);
    miscForm->addRow(QStringLiteral("Schützenkreis"), cboSk_);
    miscForm->addRow(QString(), check(misc, QStringLiteral("bogenabt"), QStringLiteral("Bogenabteilung")));
    miscForm->addRow(QString(), check(misc, QStringLiteral("eigenst"), QStringLiteral("Eigenständig")));
    miscForm->addRow(QStringLiteral("Etikett-Absender"), line(misc, QStringLiteral("absender")));
    edtSonstig_ = new QPlainTextEdit(misc);
    edtSonstig_->setObjectName(QStringLiteral("edt_sonstig"));
    miscForm->addRow(QStringLiteral("Info"), edtSonstig_);
    // The memo is not bound, so each change is written to the row at once and `writeBindings` has
    // no part in it. `showing_` is set while `Refresh` fills the editor; without it, merely
    // displaying a club would write to its row and could mark it as edited.
    connect(edtSonstig_, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_ && ve() && !ve()->eof())
            (void)ve()->set(QStringLiteral("sonstig"), Value::memo(edtSonstig_->toPlainText()));
    });

    // The district list; a district picked refills the circle list only. An empty district or
    // circle table is named when its list is opened.
    cboSb_->setSource(QStringLiteral("Bezirke"), QStringLiteral("frm_as_sb"), [this](forms::cbo& box) {
        readChoices(box, QStringLiteral("SELECT sbbez, sb FROM area.sb ORDER BY rowid"), {});
    });
    // The null district makes this source list the circles of all districts.
    cboSk_->setSource(QStringLiteral("Kreise"), QStringLiteral("frm_as_sk"),
                      [this](forms::cbo& box) { readCircles(box, Value()); });
    frm_edit->bind(kVe, QStringLiteral("sb"), cboSb_);
    frm_edit->bind(kVe, QStringLiteral("sk"), cboSk_);
    // `activated` fires only for a choice made by the user, not when code sets the index. Showing
    // another club therefore does not refill the circle list.
    connect(cboSb_, &QComboBox::activated, this,
            [this](int index) { fillCircles(Value::fromVariant(cboSb_->itemData(index))); });
    // Showing a page redraws it.
    connect(pages_, &QTabWidget::currentChanged, this, [this] { Refresh(); });
}

// The query must return the name first and the number second. A row ("Nord ", 12) becomes the
// entry "Nord  12" with 12 as its data. Entries are appended to what the box holds, and a failed
// query adds none.
void FrmTblVe::readChoices(QComboBox& box, const QString& sql, const std::vector<Value>& params) {
    if (auto rows = session().database().query(sql, params); rows.ok())
        for (const engine::Row& r : *rows)
            box.addItem(r[0].toText().trimmed() + QStringLiteral("  ") + QString::number(r[1].toInt()),
                        QVariant(qlonglong(r[1].toInt())));
}

// A null district needs a statement of its own: in SQL `sb = NULL` matches no row, so binding it
// would give an empty list instead of all circles.
void FrmTblVe::readCircles(QComboBox& box, const Value& district) {
    if (district.isNull())
        readChoices(box, QStringLiteral("SELECT skbez, sk FROM area.sk ORDER BY rowid"), {});
    else
        readChoices(box, QStringLiteral("SELECT skbez, sk FROM area.sk WHERE sb = ? ORDER BY rowid"),
                    {district});
}

// The box is cleared first because `readCircles` only appends. Clearing also removes the shown
// choice, so the form is refreshed from the row afterwards.
void FrmTblVe::fillCircles(const Value& district) {
    cboSk_->clear();
    readCircles(*cboSk_, district);
    Refresh();
}

void FrmTblVe::wireBar() {
    forms::nav_tbl* bar = frm_edit->Nav_tbl1;
    // Clubs are neither added nor deleted from this bar. The click action is replaced as well as
    // the button disabled, so the default action does not run even if the button is enabled again.
    for (const char* name : {"cmdAddNew", "cmdDelete"}) {
        bar->setClick(QString::fromLatin1(name), [] { return false; });
        if (QPushButton* b = bar->button(QString::fromLatin1(name)))
            b->setEnabled(false);
    }
    // A club being added in which nothing was typed is dropped without a question when the form
    // hides.
    bar->setClick(QStringLiteral("cmdClose"), [this, bar] {
        if (!dataok())
            return false;
        (void)dropUntouchedNewClub();
        return bar->runDefault(QStringLiteral("cmdClose"));
    });
    // `Refresh` runs whether or not the save succeeded, so the number field is locked or left open
    // according to the row's state after the attempt.
    bar->setClick(QStringLiteral("cmdSave"), [this] {
        if (!dataok())
            return false;
        const bool saved = saveCheck();
        Refresh();
        return saved;
    });
    // Undo skips `dataok`, since incomplete entries must not prevent their own removal. The result
    // of the default action is ignored and the first page comes forward either way.
    bar->setClick(QStringLiteral("cmdUndo"), [this, bar] {
        (void)bar->runDefault(QStringLiteral("cmdUndo"));
        pages_->setCurrentIndex(0);
        Refresh();
        return true;
    });
    bar->setClick(QStringLiteral("cmdPrint"), [this] { return print(); });
    // A print handler that is already set is kept. Otherwise each report gets its own short-lived
    // `Printtools` on this session.
    if (!frm_edit->oPRN)
        frm_edit->oPRN = [this](const QString& report, const engine::Filter& filter) {
            forms::Printtools tools(&session(), frm_edit);
            return tools.printreport(report, filter);
        };
}

// Returns at once when the edit form has been destroyed, which can happen before the set goes. The
// memo is replaced only if its text differs, because `setPlainText` resets the caret and the undo
// history, which would disturb someone typing. `contacts_` follows last, once the club's own
// fields are shown.
void FrmTblVe::Refresh() {
    if (!frm_edit)
        return;
    showing_ = true;
    // The number is typed only for a club being added; a stored club keeps its number.
    setNumberEditable(ve() && !ve()->eof() && ve()->recNo() < 0);
    FormsetTblTree::Refresh();
    const Value memo = ve() && !ve()->eof() ? ve()->value(QStringLiteral("sonstig")) : Value();
    if (edtSonstig_ && edtSonstig_->toPlainText() != memo.toText())
        edtSonstig_->setPlainText(memo.toText());
    showing_ = false;
    if (contacts_)
        contacts_->follow();
}

// The search is skipped for a blank number, since every label contains the empty string and the
// first node would be picked. Otherwise the first node, in the order added, with the number
// anywhere in its label wins. `NodeClick` is called explicitly, as setting the current item is not
// a click.
void FrmTblVe::showFirstClubNode() {
    const QString shown = ve() && !ve()->eof() ? trimmedText(ve()->value(QStringLiteral("venr"))) : QString();
    if (!shown.isEmpty())
        for (QTreeWidgetItem* node : forms::treesearch::nodesInAddedOrder(oTree))
            if (node->text(0).contains(shown, Qt::CaseInsensitive)) {
                oTree->setCurrentItem(node);
                NodeClick(node);
                break;
            }
    Refresh();
    frm_edit->show();
    if (QWidget* sub = frm_edit->parentWidget())
        sub->show();
}

// The bindings are written first so that the test sees what is on the screen, including text just
// typed. An untouched new club passes, which lets `closeSet` and the close button drop it
// afterwards.
bool FrmTblVe::dataok() {
    frm_edit->writeBindings();
    Cursor* c = ve();
    const QStringList missing = c ? missingClubFields(*c) : QStringList();
    if (missing.isEmpty())
        return true;
    ui::messageBox(QStringLiteral("Fehlende Angaben bei\n") + missing.join(QStringLiteral(", ")),
                   QStringLiteral("Prüfung"), ui::Icon::Information);
    return false;
}

// The base class may still refuse to close, so the toolbar is switched back only after it agreed.
// `_o_form` is cleared only if it still points to this set's object; another form may have taken
// the place meanwhile.
bool FrmTblVe::closeSet() {
    if (!dataok())
        return false;
    (void)dropUntouchedNewClub();
    if (!FormsetTblTree::closeSet())
        return false;
    // Back to the main toolbar and the main menu bar.
    if (app::hasOApp()) {
        app::App& a = app::oApp();
        if (a._o_form == face_.get())
            a._o_form = nullptr;
        a.add_toolbar(QStringLiteral("tlb_mv"));
    }
    return true;
}

void FrmTblVe::copyAddress() {
    Cursor* c = ve();
    if (!c || c->eof())
        return;
    // Typed text goes into the row before anything is read, so the picker gets the number as it
    // now stands and the closing `Refresh` does not overwrite open entries.
    frm_edit->writeBindings();
    const QString venr = trimmedText(c->value(QStringLiteral("venr")));
    const auto picked =
        ui::FormRegistry::instance().doformreturnvalue(QStringLiteral("frm_sel_mitgl"), {venr, false, false});
    // Anything but a non-blank string, such as a picker left without a choice, counts as no member
    // and ends in the message below.
    const QString mkqnr =
        picked && picked->typeId() == QMetaType::QString ? picked->toString().trimmed() : QString();
    if (mkqnr.isEmpty()) {
        ui::messageBox(QStringLiteral("Keine Mitglieder für den Verein verfügbar."), QStringLiteral("Verein"),
                       ui::Icon::Information);
        return;
    }
    static const QStringList fields{QStringLiteral("anrede"),  QStringLiteral("titel"),
                                    QStringLiteral("fname"),   QStringLiteral("vname"),
                                    QStringLiteral("zusatz1"), QStringLiteral("zusatz2"),
                                    QStringLiteral("straße"),  QStringLiteral("land"),
                                    QStringLiteral("plz"),     QStringLiteral("ort")};
    // The column names come from the fixed list above and are quoted as SQL identifiers, while the
    // member key is passed as a parameter. The result has the order of `fields`, which is why
    // `r[i]` belongs to `fields[i]` in the loop below.
    QStringList quoted;
    for (const QString& f : fields)
        quoted << QStringLiteral("\"%1\"").arg(f);
    auto rows = session().database().query(
        QStringLiteral("SELECT %1 FROM area.mitgl WHERE rtrim(mkqnr) = ? LIMIT 1").arg(quoted.join(u',')),
        {Value(mkqnr)});
    if (!rows.ok() || rows->empty()) {
        ui::messageBox(QStringLiteral("Keinen Eintrag gefunden."), QStringLiteral("Adresse"),
                       ui::Icon::Information);
    } else {
        // Unsaved edits of the club row; each value cut to the club field's width.
        const engine::Row& r = rows->front();
        // The first refused field ends the copying; fields set before it keep their new values in
        // the row.
        for (int i = 0; i < fields.size(); ++i)
            if (engine::Status s = c->set(fields[i], r[size_t(i)]); !s) {
                ui::showErrorBox(s.error(), QStringLiteral("frm_tbl_ve.copyAddress"));
                break;
            }
    }
    (void)session().select(kVe);
    Refresh();
}

bool FrmTblVe::saveCheck() {
    // A club being added in which nothing was typed holds nothing to save.
    return (ve() && untouchedNewClub(*ve())) || frm_edit->checkdata();
}

// The report starts only after the required fields are complete and `saveCheck` has settled
// pending edits. The trimmed number then restricts `ve_daten` to the shown club; without a current
// row the filter receives a null value.
bool FrmTblVe::print() {
    if (!dataok() || !saveCheck())
        return false;
    Cursor* c = ve();
    (void)session().select(kVe);
    const Value venr = c && !c->eof() ? Value(trimmedText(c->value(QStringLiteral("venr")))) : Value();
    return forms::printWith(frm_edit->oPRN, QStringLiteral("ve_daten"),
                            engine::Filter::equals(QStringLiteral("venr"), venr));
}

} // namespace reference
