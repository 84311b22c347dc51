// The area form: layout, the buffer and its controls, the checks, saving, new area, closing.
#include "frame/frmopt.h"

#include "app/app.h"
#include "engine/Sql.h"
#include "forms/controls.h"
#include "frame/ben_table.h"
#include "frame/form_window.h"
#include "platform/PathLookup.h"
#include "ui/CursorModel.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace frame {

using engine::Value;

namespace {

const QString kBereich = QStringLiteral("Bereich");
const QString kSpeichern = QStringLiteral("Speichern");
const QString kHinweis = QStringLiteral("Hinweis");

// The parent passed to these three helpers owns the widget, so the members are plain pointers that
// this class does not delete. The object name is what findChild() looks a widget up by.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QLineEdit* edit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

// A folder as the user picked it, with '/' separators and without a trailing separator.
QString pickedFolder(const QString& path) {
    // On Windows "D:\MV\" comes out as "D:/MV". The length test keeps a lone "/" from being cut to
    // an empty string. A drive root "D:/" becomes "D:", which is right for the callers, because
    // they append "/" and a folder name.
    QString p = QDir::fromNativeSeparators(path.trimmed());
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

} // namespace

FrmOpt::FrmOpt(app::App& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName(QStringLiteral("frmopt"));
    setWindowTitle(QStringLiteral("Bereich bearbeiten..."));
    form_window::hideCloseButton(this);

    grdUser_ = new QTableView(this);
    grdUser_->setObjectName(QStringLiteral("grdUser"));
    grdUser_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdUser_->setSelectionMode(QAbstractItemView::SingleSelection);
    grdUser_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdUser_->verticalHeader()->hide();
    QFont bold = grdUser_->horizontalHeader()->font();
    bold.setBold(true);
    grdUser_->horizontalHeader()->setFont(bold);

    pgf_ = new QTabWidget(this);
    pgf_->setObjectName(QStringLiteral("Pageframe1"));

    cmdClose_ = button(this, QStringLiteral("cmdClose"), QStringLiteral("Schließen"));
    cmdRevert_ = button(this, QStringLiteral("cmdRevert"), QStringLiteral("Verwerfen"));
    cmdSave_ = button(this, QStringLiteral("cmdSave"), QStringLiteral("Speichern"));
    cmdDelete_ = button(this, QStringLiteral("cmdDelete"), QStringLiteral("Bereich löschen"));
    cmdAdd_ = button(this, QStringLiteral("cmdAdd"), QStringLiteral("Bereich anlegen"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdUser_);
    layout->addWidget(pgf_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAdd_);
    buttons->addWidget(cmdDelete_);
    buttons->addStretch();
    buttons->addWidget(cmdSave_);
    buttons->addWidget(cmdRevert_);
    buttons->addWidget(cmdClose_);
    layout->addLayout(buttons);

    auto opened = engine::Cursor::openTable(app_.db(), engine::kMainSchema, QStringLiteral("user"),
                                            QStringLiteral("user"), engine::Buffering::Table);
    if (!opened) {
        ui::showErrorBox(opened.error(), QStringLiteral("frmopt.Load"));
        return;
    }
    cursor_ = std::move(*opened);
    // A cursor that cannot be ordered is dropped again, so the rest of the class has a single
    // failure state to test: cursor_ is empty.
    if (engine::Status s = cursor_->setOrder(QStringLiteral("o_bid")); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frmopt.Load"));
        cursor_.reset();
        return;
    }

    // The pages can be built only once the cursor exists, because bindEdit() reads the field
    // widths from its layout.
    pgf_->addTab(buildDataPage(), QStringLiteral("Bereichsdaten"));
    pgf_->addTab(buildOptionsPage(), QStringLiteral("Bereichsoptionen"));

    model_ = new ui::CursorModel(*cursor_, this);
    model_->setReadOnly(true);
    model_->setColumns({QStringLiteral("o_bid"), QStringLiteral("o_bereich"), QStringLiteral("o_datendir")},
                       {QStringLiteral(" Bereich Nr"), QStringLiteral(" Bereichsname"),
                        QStringLiteral(" Datenverzeichnis")});
    grdUser_->setModel(model_);
    grdUser_->setColumnWidth(0, 75);
    grdUser_->setColumnWidth(1, 200);
    grdUser_->setColumnWidth(2, 250);
    connect(grdUser_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // showRow() itself sets the grid's current index, and that fires this signal too.
                // Without the showing_ test the form would answer its own refresh by moving the
                // cursor again.
                if (!showing_ && now.isValid())
                    model_->setCurrentRow(now.row());
            });
    // The lambda captures this, so the handle is kept and the destructor removes the listener.
    // Event kinds other than Moved and Reset do not redraw the controls from here.
    listener_ = cursor_->addListener([this](const engine::CursorEvent& e) {
        if (e.kind == engine::CursorEvent::Kind::Moved || e.kind == engine::CursorEvent::Kind::Reset)
            showRow();
    });

    connect(cmdClose_, &QPushButton::clicked, this, &FrmOpt::cmdClose_Click);
    connect(cmdRevert_, &QPushButton::clicked, this, &FrmOpt::cmdRevert_Click);
    connect(cmdSave_, &QPushButton::clicked, this, &FrmOpt::cmdSave_Click);
    connect(cmdDelete_, &QPushButton::clicked, this, &FrmOpt::cmdDelete_Click);
    connect(cmdAdd_, &QPushButton::clicked, this, &FrmOpt::cmdAdd_Click);
    connect(pgf_, &QTabWidget::currentChanged, this, [this](int page) {
        if (page != 1)
            return;
        // Page index 1 is the options page. The archive controls are set again from the buffered
        // o_arch when the user turns to it.
        setArchiveEnabled(current(QStringLiteral("o_arch")).toInt() == 1);
        optKQDatum_->setFocus();
    });

    // Opening: the reduced menu bar and a disabled main toolbar while the form is open.
    pgf_->setCurrentIndex(0);
    // finishRelease() is the counterpart: it loads the full menu and enables the toolbar again.
    // Without a loaded toolbar both the menu and the toolbar stay as they are.
    if (QToolBar* bar = app_.m_is_toolbar_loaded(QStringLiteral("tlb_mv"))) {
        app_.loadMenu(QStringLiteral("mv_main"));
        bar->setEnabled(false);
    }
    // The form starts by editing stored rows. The result of goTop() may be ignored, because
    // showRow() also copes with an empty table: it clears the controls and the grid selection.
    todo_ = 0;
    closeUser_ = false;
    (void)cursor_->goTop();
    showRow();
}

FrmOpt::~FrmOpt() {
    // cursor_ is empty when the constructor gave up early; then no listener was added either.
    if (cursor_)
        cursor_->removeListener(listener_);
}

QWidget* FrmOpt::buildDataPage() {
    auto* page = new QWidget(pgf_);
    page->setObjectName(QStringLiteral("Page1"));
    auto* form = new QFormLayout(page);

    eBID_ = edit(page, QStringLiteral("eBID"));
    eBID_->setEnabled(false);
    txt_o_bid_ = edit(page, QStringLiteral("txt_o_bid"));
    txt_o_bid_->setMaxLength(4);
    txt_o_bid_->setValidator(new QIntValidator(0, 9999, txt_o_bid_));
    txt_o_bid_->setReadOnly(true);
    auto* bidRow = new QHBoxLayout;
    bidRow->addWidget(eBID_);
    bidRow->addWidget(txt_o_bid_);
    form->addRow(QStringLiteral("Bereich"), bidRow);
    // The area number is deliberately left out of bindEdit(). Stored per keystroke, typing 12
    // would put 1 into the buffer first, which may belong to another area. acceptNumber() looks at
    // the whole number when editing ends, and showRow() handles this edit separately.
    connect(txt_o_bid_, &QLineEdit::editingFinished, this, [this] { (void)acceptNumber(); });

    ebereich_ = edit(page, QStringLiteral("ebereich"));
    form->addRow(QStringLiteral("Bereichsname"), ebereich_);
    bindEdit(ebereich_, QStringLiteral("o_bereich"));

    lstNutzer_ = new QComboBox(page);
    lstNutzer_->setObjectName(QStringLiteral("lstNutzer"));
    // The list alternates caption and key: "Verein" is shown while "VE" is kept as item data and
    // stored in o_nutzer. The loop steps by two and would skip a last caption that has no key.
    const QStringList kinds = QStringLiteral("Verein,VE,Kreis,KR,Landesverband,LV").split(QLatin1Char(','));
    for (int i = 0; i + 1 < kinds.size(); i += 2)
        lstNutzer_->addItem(kinds[i], kinds[i + 1]);
    form->addRow(QStringLiteral("Nutzertyp"), lstNutzer_);
    bound_.push_back({lstNutzer_, QStringLiteral("o_nutzer")});
    // activated fires on a choice by the user, not on setCurrentIndex(), so filling the box in
    // showRow() does not write back into the buffer.
    connect(lstNutzer_, &QComboBox::activated, this,
            [this](int i) { store(QStringLiteral("o_nutzer"), Value(lstNutzer_->itemData(i).toString())); });

    eanwNr_ = edit(page, QStringLiteral("eanwNr"));
    form->addRow(QStringLiteral("Vereins-Nr."), eanwNr_);
    bindEdit(eanwNr_, QStringLiteral("o_venr"));
    eanwVe_ = edit(page, QStringLiteral("eanwVe"));
    form->addRow(QStringLiteral("Vereinsname"), eanwVe_);
    bindEdit(eanwVe_, QStringLiteral("o_vename"));

    txt_o_datendir_ = edit(page, QStringLiteral("txt_o_datendir"));
    bindEdit(txt_o_datendir_, QStringLiteral("o_datendir"));
    cmdDatendir_ = button(page, QStringLiteral("cmdDatendir"), QStringLiteral("..."));
    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(txt_o_datendir_);
    dirRow->addWidget(cmdDatendir_);
    form->addRow(QStringLiteral("Datenverzeichnis"), dirRow);
    connect(cmdDatendir_, &QPushButton::clicked, this, &FrmOpt::cmdDatendir_Click);

    txt_wkjahr_ = edit(page, QStringLiteral("txt_wkjahr"));
    txt_wkjahr_->setValidator(new QIntValidator(0, 9999, txt_wkjahr_));
    for (QLineEdit* number : {txt_o_bid_, txt_wkjahr_})
        forms::selectOnEntry(number);
    form->addRow(QStringLiteral("Wettkampfjahr"), txt_wkjahr_);
    bindEdit(txt_wkjahr_, QStringLiteral("o_wkjahr"));

    cmd_activate_ = button(page, QStringLiteral("cmd_activate"), QStringLiteral("Bereich aktivieren"));
    cmd_new_db_ = button(page, QStringLiteral("cmd_new_db"), QStringLiteral("Neue Datenbank"));
    auto* actions = new QHBoxLayout;
    actions->addWidget(cmd_activate_);
    actions->addWidget(cmd_new_db_);
    form->addRow(actions);
    connect(cmd_activate_, &QPushButton::clicked, this, &FrmOpt::cmd_activate_Click);
    connect(cmd_new_db_, &QPushButton::clicked, this, &FrmOpt::cmd_new_db_Click);
    return page;
}

QWidget* FrmOpt::buildOptionsPage() {
    auto* page = new QWidget(pgf_);
    page->setObjectName(QStringLiteral("Page2"));
    auto* grid = new QGridLayout(page);
    int row = 0;
    optKQDatum_ = check(page, QStringLiteral("optKQDatum"),
                        QStringLiteral("ZORV-Eintrittsdatum als Vereins-Eintrittsdatum übernehmen"));
    optKQNR_ = check(page, QStringLiteral("optKQNR"), QStringLiteral("ZORV-Nr als Mitglieds-Nr übernehmen"));
    optARCHIV_ = check(page, QStringLiteral("optARCHIV"), QStringLiteral("Löschungen archivieren"));
    txt_o_archVerz_ = edit(page, QStringLiteral("txt_o_archVerz"));
    cmdArchVerz_ = button(page, QStringLiteral("cmdArchVerz"), QStringLiteral("..."));
    optBRIEFK_ = check(page, QStringLiteral("optBRIEFK"), QStringLiteral("Briefkopf drucken"));
    optABSETIK_ = check(page, QStringLiteral("optABSETIK"), QStringLiteral("Absender auf Etikett drucken"));
    optLOGIN_ = check(page, QStringLiteral("optLOGIN"), QStringLiteral("Passwortschutz"));
    optIntro_ = check(page, QStringLiteral("optIntro"), QStringLiteral("Intro anzeigen"));
    txt_o_plz_ = edit(page, QStringLiteral("txt_o_plz"));
    txt_o_anzbak_ = edit(page, QStringLiteral("txt_o_anzbak"));
    txt_o_anzbak_->setValidator(new QIntValidator(0, 99, txt_o_anzbak_));
    txt_fibu_ = edit(page, QStringLiteral("txt_fibu"));
    txt_fibu_->setValidator(new QIntValidator(0, 9999, txt_fibu_));
    for (QLineEdit* number : {txt_o_anzbak_, txt_fibu_})
        forms::selectOnEntry(number);

    grid->addWidget(optKQDatum_, row++, 0, 1, 3);
    grid->addWidget(optKQNR_, row++, 0, 1, 3);
    grid->addWidget(optARCHIV_, row++, 0, 1, 3);
    // The archive folder and its picker button share a grid row, so row is advanced with the
    // button and not with the edit. The labelled edits further down follow the same pattern.
    grid->addWidget(txt_o_archVerz_, row, 0, 1, 2);
    grid->addWidget(cmdArchVerz_, row++, 2);
    grid->addWidget(optBRIEFK_, row++, 0, 1, 3);
    grid->addWidget(optABSETIK_, row++, 0, 1, 3);
    grid->addWidget(optLOGIN_, row++, 0, 1, 3);
    grid->addWidget(optIntro_, row++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Standardpostleitzahl bei Neuanlage"), page), row, 0);
    grid->addWidget(txt_o_plz_, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Anzahl Sicherungen"), page), row, 0);
    grid->addWidget(txt_o_anzbak_, row++, 1, 1, 2);
    grid->addWidget(txt_fibu_, row++, 1, 1, 2);

    bindCheck(optKQDatum_, QStringLiteral("o_kqdat"));
    bindCheck(optKQNR_, QStringLiteral("o_kqnr"));
    bindCheck(optARCHIV_, QStringLiteral("o_arch"));
    bindEdit(txt_o_archVerz_, QStringLiteral("o_archverz"));
    bindCheck(optBRIEFK_, QStringLiteral("o_bkopf"));
    bindCheck(optABSETIK_, QStringLiteral("o_etkabs"));
    bindCheck(optLOGIN_, QStringLiteral("o_login"));
    bindCheck(optIntro_, QStringLiteral("o_intro"));
    bindEdit(txt_o_plz_, QStringLiteral("o_plz"));
    bindEdit(txt_o_anzbak_, QStringLiteral("o_anzbak"));
    bindEdit(txt_fibu_, QStringLiteral("o_fibu"));
    // This is the second slot on the same signal; bindCheck() connected the first, so o_arch is
    // stored before the folder controls change. clicked does not fire on setChecked(), hence
    // showRow() calls setArchiveEnabled() itself.
    connect(optARCHIV_, &QCheckBox::clicked, this, [this](bool on) { setArchiveEnabled(on); });
    connect(cmdArchVerz_, &QPushButton::clicked, this, &FrmOpt::cmdArchVerz_Click);
    return page;
}

// Ties an edit to a field in both directions: the entry in bound_ lets showRow() fill it, and
// textEdited, which setText() does not emit, stores what the user types. Text fields are limited
// to the column width. Other fields are stored as integers on each keystroke, so "42" gives 42 and
// an emptied edit gives 0.
void FrmOpt::bindEdit(QLineEdit* e, const QString& field) {
    bound_.push_back({e, field});
    if (const engine::FieldDef* f = cursor_->layout().field(field); f && f->type == engine::FieldType::Char)
        e->setMaxLength(f->width);
    connect(e, &QLineEdit::textEdited, this, [this, field](const QString& text) {
        const engine::FieldDef* f = cursor_->layout().field(field);
        if (f && f->type == engine::FieldType::Char)
            store(field, Value(text));
        else
            store(field, Value(text.trimmed().toInt()));
    });
}

// A box stores 1 or 0, and showRow() ticks it for exactly 1; any other value in the field shows as
// not ticked.
void FrmOpt::bindCheck(QCheckBox* box, const QString& field) {
    bound_.push_back({box, field});
    connect(box, &QCheckBox::clicked, this, [this, field](bool on) { store(field, Value(on ? 1 : 0)); });
}

void FrmOpt::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    form_window::hideCloseButton(this);
}

// True when the cursor stands on a real row. It is false for a missing cursor and for the
// positions before the first and after the last row, so callers need no separate test for an empty
// table.
bool FrmOpt::onRow() const {
    return cursor_ && !cursor_->eof() && !cursor_->bof();
}

Value FrmOpt::current(const QString& field) const {
    return onRow() ? cursor_->value(field) : Value();
}

int FrmOpt::rowBid() const {
    return int(current(QStringLiteral("o_bid")).toInt());
}

// While a new area is entered, the number comes from the edit, which can hold one that
// acceptNumber() has not put into the buffer. With 7 typed there, cmdDatendir_Click() proposes the
// folder name "DATEN7".
int FrmOpt::folderBid() const {
    return todo_ == 1 ? txt_o_bid_->text().trimmed().toInt() : rowBid();
}

// An empty aktdb means that no area is open. The number alone would not do, as aktbereich could
// match bid even then.
bool FrmOpt::isOpenArea(int bid) const {
    return !app_.aktdb.isEmpty() && app_.aktbereich == bid;
}

// Changes the buffer, not the database. The call does nothing while showRow() fills the controls,
// so a refresh cannot mark the row as changed, and nothing when there is no row to write to.
void FrmOpt::store(const QString& field, const Value& value) {
    if (showing_ || !onRow())
        return;
    if (engine::Status s = cursor_->set(field, value); !s)
        ui::showErrorBox(s.error(), QStringLiteral("frmopt"));
}

void FrmOpt::setArchiveEnabled(bool on) {
    txt_o_archVerz_->setEnabled(on);
    cmdArchVerz_->setEnabled(on);
}

// Copies the current row into the controls. showing_ breaks a loop: selecting the grid row fires
// currentRowChanged, which would move the model's row, raise a Moved event and end up here again.
// It also makes store() ignore calls during the refresh.
void FrmOpt::showRow() {
    if (!cursor_ || showing_)
        return;
    showing_ = true;
    const bool row = onRow();
    for (const Bound& b : bound_) {
        const engine::FieldDef* f = cursor_->layout().field(b.field);
        const Value v = current(b.field);
        // Without a row, edits become empty, boxes unticked and the list gets index -1. findData()
        // also returns -1 for a key that is not in the list, so an unknown o_nutzer shows as no
        // choice.
        if (auto* e = qobject_cast<QLineEdit*>(b.widget))
            e->setText(row && f ? ui::CursorModel::displayText(*f, v) : QString());
        else if (auto* c = qobject_cast<QCheckBox*>(b.widget))
            c->setChecked(row && v.toInt() == 1);
        else if (auto* combo = qobject_cast<QComboBox*>(b.widget))
            combo->setCurrentIndex(row ? combo->findData(v.toText().trimmed()) : -1);
    }
    eBID_->setText(row ? QString::number(rowBid()) : QString());
    // A new row has o_bid 0 until acceptNumber() stores a number. In that state the edit keeps its
    // text; otherwise a refresh, for instance after picking a folder, would overwrite a typed
    // number that was not accepted.
    if (todo_ == 0 || rowBid() != 0)
        txt_o_bid_->setText(row ? QString::number(rowBid()) : QString());
    txt_o_bid_->setReadOnly(todo_ != 1);
    setArchiveEnabled(row && current(QStringLiteral("o_arch")).toInt() == 1);
    const int r = model_ ? model_->currentRow() : -1;
    if (r >= 0)
        grdUser_->setCurrentIndex(model_->index(r, 0));
    else
        grdUser_->clearSelection();
    showing_ = false;
}

// Finds the row again by area number after a save, because the record number cannot serve: an
// appended row has a negative one before the commit. If the number is not found or the search
// fails, the first row is shown.
void FrmOpt::goToBid(int bid) {
    if (!cursor_)
        return;
    auto found = cursor_->seek(QStringLiteral("o_bid"), Value(bid));
    if (!found || !*found)
        (void)cursor_->goTop();
    showRow();
}

void FrmOpt::focusList() {
    grdUser_->setFocus();
}

// ---- checks ---------------------------------------------------------------------------------

bool FrmOpt::checkdata() {
    // The checks read the buffer, not the controls, so a typed area number must have passed
    // acceptNumber() first. They stop at the first missing value, so the user gets one message at
    // a time.
    auto refuse = [](const QString& text) {
        ui::messageBox(text, kBereich, ui::Icon::Information);
        return false;
    };
    if (rowBid() == 0)
        return refuse(QStringLiteral("Bereich muss > Null sein."));
    if (current(QStringLiteral("o_bereich")).toText().trimmed().isEmpty())
        return refuse(QStringLiteral("Bereichname nicht angegeben."));
    if (current(QStringLiteral("o_nutzer")).toText().trimmed().isEmpty())
        return refuse(QStringLiteral("Nutzertyp nicht angegeben."));
    if (current(QStringLiteral("o_datendir")).toText().trimmed().isEmpty())
        return refuse(QStringLiteral("Datenverzeichnis nicht angegeben."));
    return true;
}

bool FrmOpt::acceptNumber() {
    // Applies only to a new area; the number of a stored one is read-only. checkingNumber_ stops a
    // second run: a message box takes the focus from the edit, which can emit editingFinished
    // again while the first check is still waiting.
    if (todo_ != 1 || checkingNumber_ || !onRow())
        return true;
    const int number = txt_o_bid_->text().trimmed().toInt();
    if (number == rowBid())
        return true;
    checkingNumber_ = true;
    bool accepted = true;
    // Zero is neither looked up nor stored and counts as accepted here, so the user can leave the
    // edit. A new row that still has o_bid 0 is then refused by checkdata().
    if (number != 0) {
        // The row's own record number is excluded, so the count covers other stored areas with
        // this number. A failed query counts as not accepted, the same as a number already in use.
        auto taken =
            app_.db().queryValue(QStringLiteral("SELECT count(*) FROM %1 WHERE o_bid = ? AND rowid <> ?")
                                     .arg(engine::qualified(engine::kMainSchema, QStringLiteral("user"))),
                                 {number, cursor_->recNo()});
        if (!taken) {
            ui::showErrorBox(taken.error(), QStringLiteral("frmopt.txt_o_bid"));
            accepted = false;
        } else if (taken->toInt() > 0) {
            ui::messageBox(QStringLiteral("Bereich bereits angelegt."), kHinweis, ui::Icon::Information);
            accepted = false;
        } else {
            store(QStringLiteral("o_bid"), Value(number));
            eBID_->setText(QString::number(number));
        }
    }
    if (!accepted) {
        txt_o_bid_->setFocus();
        txt_o_bid_->selectAll();
    }
    checkingNumber_ = false;
    return accepted;
}

// Only a successful login is remembered, so an area is not asked for twice by this form once it
// succeeded. A refused or cancelled login leaves no trace, and the next attempt shows the dialog
// again.
bool FrmOpt::loginFor(int bid) {
    if (authorised_.contains(bid))
        return true;
    const auto answer = app_.doformreturnvalue(QStringLiteral("frmLogin"), {bid});
    if (answer && answer->toBool()) {
        authorised_.insert(bid);
        return true;
    }
    ui::messageBox(QStringLiteral("Sie haben keine Berechtigung für diesen Bereich."), kBereich,
                   ui::Icon::Information);
    return false;
}

bool FrmOpt::protectedActionAllowed(int bid, qint64 rowid) {
    // A row without a positive rowid is not in the table yet, and an area created in this form
    // belongs to the current user's own work, so neither needs a login.
    if (rowid <= 0 || createdHere_.contains(bid))
        return true;
    // Reads o_login from the database, not from the buffer: unticking the box without saving does
    // not lift the login. If the query fails, the action is refused.
    auto login =
        app_.db().queryValue(QStringLiteral("SELECT o_login FROM %1 WHERE rowid = ?")
                                 .arg(engine::qualified(engine::kMainSchema, QStringLiteral("user"))),
                             {rowid});
    if (!login) {
        ui::showErrorBox(login.error(), QStringLiteral("frmopt"));
        return false;
    }
    return login->toInt() != 1 || loginFor(bid);
}

bool FrmOpt::protectedChangesAllowed() {
    if (!cursor_)
        return true;
    // Compares buffered rows with their stored state before a commit. Example: stored o_login 1
    // and o_datendir "D:/A", buffered "D:/B": folderMoved is true and loginFor() is asked. If only
    // the area name changed, neither condition holds and no login appears. The loop covers the
    // whole cursor, because cmdSave_Click() commits all rows at once.
    const QString table = engine::qualified(engine::kMainSchema, QStringLiteral("user"));
    const int bidField = cursor_->fieldIndex(QStringLiteral("o_bid"));
    const int loginField = cursor_->fieldIndex(QStringLiteral("o_login"));
    const int dirField = cursor_->fieldIndex(QStringLiteral("o_datendir"));
    const int archField = cursor_->fieldIndex(QStringLiteral("o_archverz"));
    for (int pos = 0; pos < cursor_->size(); ++pos) {
        const qint64 id = cursor_->recNoAt(pos);
        if (id <= 0)
            continue;
        auto stored = app_.db().query(
            QStringLiteral("SELECT o_bid, o_login, o_datendir, o_archverz FROM %1 WHERE rowid = ?")
                .arg(table),
            {id});
        if (!stored) {
            ui::showErrorBox(stored.error(), QStringLiteral("frmopt"));
            return false;
        }
        // The indexes follow the SELECT list: 0 is o_bid, 1 o_login, 2 o_datendir, 3 o_archverz.
        // Areas stored without login protection need no comparison.
        if (stored->empty() || (*stored)[0][1].toInt() != 1)
            continue;
        const auto& was = (*stored)[0];
        const bool protectionOff = cursor_->valueAt(pos, loginField).toInt() != 1;
        const bool folderMoved =
            cursor_->valueAt(pos, dirField).toText().trimmed() != was[2].toText().trimmed() ||
            cursor_->valueAt(pos, archField).toText().trimmed() != was[3].toText().trimmed();
        const int bid = int(was[0].toInt());
        if ((protectionOff || folderMoved) && !createdHere_.contains(bid) &&
            int(cursor_->valueAt(pos, bidField).toInt()) == bid && !loginFor(bid))
            return false;
    }
    return true;
}

void FrmOpt::defaultArchiveFolder() {
    // Must run before the commit, so that the folder name is saved with the row. It fills the
    // current row only and keeps a name already given. "D:/MV/DATEN5/" as data folder gives
    // "D:/MV/DATEN5/Archiv".
    if (!onRow() || !current(QStringLiteral("o_archverz")).toText().trimmed().isEmpty())
        return;
    const QString datendir = current(QStringLiteral("o_datendir")).toText().trimmed();
    if (datendir.isEmpty())
        return;
    // Opening an area makes its archive folder; one without a name would stop every opening, also
    // while archiving is off. The area gets the folder "Archiv" in its data folder.
    QString folder = QDir::fromNativeSeparators(datendir);
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    store(QStringLiteral("o_archverz"), Value(folder + QStringLiteral("/Archiv")));
}

FrmOpt::SaveAnswer FrmOpt::saveQuestion() {
    // The typed number has to reach the buffer first, or rowChanged() and the commit would miss
    // it. Cancelled covers the Cancel button as well as a failed check, a refused login and a
    // failed commit; callers take it as a sign to stop and leave the form as it is.
    if (!acceptNumber())
        return SaveAnswer::Cancelled;
    if (!onRow() || !cursor_->rowChanged())
        return SaveAnswer::Unchanged;
    if (!checkdata())
        return SaveAnswer::Cancelled;
    const ui::Answer answer = ui::messageBox(QStringLiteral("Änderung speichern?"), kSpeichern,
                                             ui::Icon::Question, ui::Buttons::YesNoCancel);
    if (answer == ui::Answer::Yes) {
        if (!protectedChangesAllowed())
            return SaveAnswer::Cancelled;
        defaultArchiveFolder();
        // Number and appended state are read before the commit, because a new row is recognised by
        // its negative record number and is found again by its area number. Only the current row
        // is written; pending edits in other rows stay buffered.
        const int bid = rowBid();
        const bool appended = cursor_->recNo() < 0;
        if (engine::Status s = cursor_->commit(engine::CommitScope::CurrentRow, true); !s) {
            ui::showErrorBox(s.error(), QStringLiteral("frmopt.Speichern"));
            return SaveAnswer::Cancelled;
        }
        if (appended)
            createdHere_.insert(bid);
        goToBid(bid);
        // The login switch of the open area governs its settings menu.
        if (isOpenArea(bid)) {
            // goToBid() has made the saved row current, so o_login is the stored value. ilogin is
            // set before skipmenu() so that the menu is updated with the new state.
            app_.ilogin = current(QStringLiteral("o_login")).toInt() == 1;
            app_.skipmenu();
        }
        return SaveAnswer::Saved;
    }
    if (answer == ui::Answer::No) {
        // Discarding a row that was just appended can leave the cursor without a row, so the first
        // one is taken then.
        cursor_->revert(engine::CommitScope::CurrentRow);
        if (!onRow())
            (void)cursor_->goTop();
        showRow();
        return SaveAnswer::Discarded;
    }
    return SaveAnswer::Cancelled;
}

// ---- buttons --------------------------------------------------------------------------------

void FrmOpt::cmdSave_Click() {
    if (!cursor_ || !acceptNumber())
        return;
    // For a new area checkdata() comes before saveQuestion(), which answers Unchanged before
    // reaching its own checks; makeDb() would then run for an incomplete row. The database is made
    // after the row is stored, and not after Discarded or Cancelled.
    if (todo_ == 1) {
        if (!checkdata())
            return;
        const SaveAnswer answer = saveQuestion();
        if (answer == SaveAnswer::Saved || answer == SaveAnswer::Unchanged)
            makeDb();
        // Once the new row is stored (or thrown away) the form edits the row it shows; a further
        // "Speichern" must not make that area's database again.
        if (answer == SaveAnswer::Saved || answer == SaveAnswer::Discarded) {
            todo_ = 0;
            showRow();
        }
        return;
    }
    if (onRow() && cursor_->rowChanged() && !checkdata())
        return;
    if (!protectedChangesAllowed())
        return;
    defaultArchiveFolder();
    const int bid = rowBid();
    // Outside the new-area mode, the edits of all rows are written together and without a
    // question. If that fails, all of them are thrown away, not just those of the row shown.
    if (engine::Status s = cursor_->commit(engine::CommitScope::AllRows, true); !s) {
        cursor_->revert(engine::CommitScope::AllRows);
        showRow();
        ui::messageBox(QStringLiteral("Fehler beim Speichern.\nÄnderungen wurden verworfen."), kSpeichern,
                       ui::Icon::Information);
        return;
    }
    goToBid(bid);
    if (isOpenArea(bid))
        app_._anzahlbackup = int(current(QStringLiteral("o_anzbak")).toInt());
    const QString folder = current(QStringLiteral("o_datendir")).toText().trimmed();
    // goToBid() has refreshed the edit, so it holds the saved number of backups. It is also
    // written to MV.INI in the area's data folder; a failure there is ignored, as the row is
    // already committed.
    if (!folder.isEmpty())
        (void)app_.writeini(QStringLiteral("BackUp"), QStringLiteral("AnzahlBackUp"),
                            txt_o_anzbak_->text().trimmed(),
                            platform::paths::locate(folder, QStringLiteral("MV.INI")));
    // A failure here is reported but undoes nothing: the area is already saved, so the success
    // message still follows.
    auto added = ben_rows::ensureDefaultUser(app_.db(), bid, initialPassword(app_.paths().workingFolder()));
    if (!added)
        ui::showErrorBox(added.error(), QStringLiteral("frmopt.Speichern"));
    ui::messageBox(QStringLiteral("Änderungen gespeichert."), kSpeichern, ui::Icon::Information);
}

void FrmOpt::cmdAdd_Click() {
    // A changed current row must be saved or discarded before a new one is appended; Cancelled
    // leaves the user on it.
    if (!cursor_ || saveQuestion() == SaveAnswer::Cancelled)
        return;
    todo_ = 1;
    if (engine::Status s = cursor_->appendBlank(); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frmopt.Bereich anlegen"));
        todo_ = 0;
        return;
    }
    pgf_->setCurrentIndex(0);
    store(QStringLiteral("o_anzbak"), Value(5));
    // The zero is written by hand, since showRow() leaves this edit alone while a new row has
    // o_bid 0; otherwise the number of the area shown before would remain.
    txt_o_bid_->setText(QStringLiteral("0"));
    showRow();
    txt_o_bid_->setFocus();
}

void FrmOpt::cmdRevert_Click() {
    if (!cursor_)
        return;
    cursor_->revert(engine::CommitScope::AllRows);
    if (todo_ == 1 || !onRow()) {
        (void)cursor_->goTop();
        focusList();
    }
    todo_ = 0;
    showRow();
}

void FrmOpt::cmdDatendir_Click() {
    if (!onRow())
        return;
    const QString name = QStringLiteral("DATEN%1").arg(folderBid());
    // The area name is the caption; the dialog's text "Datenverzeichnis" stands in while it has none.
    const QString areaName = current(QStringLiteral("o_bereich")).toText().trimmed();
    const auto picked = ui::Dialogs::instance().pickFolder(
        areaName.isEmpty() ? QStringLiteral("Datenverzeichnis") : areaName, app_.cprogdir);
    // A cancelled picker leaves the area as it was.
    if (!picked)
        return;
    // The user picks the parent folder, and the area's own folder name is appended: "D:/MV" for
    // area 7 gives "D:/MV/DATEN7". store() changes the buffer only, so showRow() is needed to
    // bring the path into the edit.
    store(QStringLiteral("o_datendir"), Value(pickedFolder(*picked) + QLatin1Char('/') + name));
    showRow();
}

void FrmOpt::cmdArchVerz_Click() {
    if (!onRow())
        return;
    // The current archive folder is the caption; the text "Verzeichnis wählen" while there is none.
    const QString archive = current(QStringLiteral("o_archverz")).toText().trimmed();
    const auto picked = ui::Dialogs::instance().pickFolder(
        archive.isEmpty() ? QStringLiteral("Verzeichnis wählen") : archive, app_.cprogdir);
    if (!picked)
        return;
    // As with the data folder, the picked folder is the parent: "E:/Sicher" gives
    // "E:/Sicher/Archiv".
    store(QStringLiteral("o_archverz"), Value(pickedFolder(*picked) + QStringLiteral("/Archiv")));
    showRow();
}

// ---- closing --------------------------------------------------------------------------------

bool FrmOpt::closeCheck() {
    // An unchanged row lets the form close at once. An incomplete one keeps it open before any
    // question is asked. Answering No discards the row and also allows closing.
    if (!cursor_ || !onRow() || !cursor_->rowChanged())
        return true;
    return checkdata() && saveQuestion() != SaveAnswer::Cancelled;
}

void FrmOpt::cmdClose_Click() {
    // The order matters: finishRelease() restores the menu, so it may run only when closing is
    // allowed, and it sets releasing_ before closeFrame(), since closeEvent() passes that flag on.
    if (closeCheck() && finishRelease())
        form_window::closeFrame(this);
}

bool FrmOpt::finishRelease() {
    // Returns true so that callers can chain it behind closeCheck() with &&.
    releasing_ = true;
    released_ = true;
    // With an open area the full menu bar and the main toolbar come back; after a failed
    // activation the reduced menu bar and the disabled toolbar stay.
    if (QToolBar* bar = app_.m_is_toolbar_loaded(QStringLiteral("tlb_mv")); bar && !app_.aktdb.isEmpty()) {
        app_.loadMenu(QStringLiteral("mv_menu"));
        bar->setEnabled(true);
    }
    return true;
}

void FrmOpt::closeEvent(QCloseEvent* event) {
    // A close request from the window system goes through the same checks and the same release as
    // the button "Schließen".
    form_window::decideClose(event, releasing_, [this] { return closeCheck() && finishRelease(); });
}

} // namespace frame
