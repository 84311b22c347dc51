/*
 * Shows the postings of one member by booking year with their sums, and books charges and payments
 * on two tab pages. create() opens the postings cursor and then calls Init(), which can be called
 * again to point the same form at another member. yearChosen() is the centre of the display: it
 * stores pending edits, sets the filter for member and year, and has the sums computed. Choosing
 * an open posting on the payment page sets settle_ and settleId_, which decide what
 * _append_update_zahlung() books. syncing_ tells rowChosen() that the program is moving the grid,
 * and session_ points either to the shared data set or to own_.
 */
#include "dues/frm_edit_mitgl_kto.h"

#include "app/app.h"
#include "dues/konto_model.h"
#include "engine/Cursor.h"
#include "engine/ReadScope.h"
#include "engine/Transaction.h"
#include "forms/caller_session.h"
#include "forms/controls.h"
#include "forms/list_output.h"
#include "forms/money_picture.h"
#include "forms/printtools.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace dues {

namespace {

// This text is the object name, the key for isformopen() and closeform(), and the start of the
// places named in error boxes, so all of these change together.
const QString kForm = QStringLiteral("frm_edit_mitgl_kto");
const QString kAlias = QStringLiteral("mitglbu");
const QString kAlle = QStringLiteral("Alle");
const QString kFehler = QStringLiteral("Fehler");
const QString kLoeschen = QStringLiteral("Löschen");

engine::Date today() {
    return engine::Date::fromQDate(QDate::currentDate());
}

QString amountText(engine::Money m) {
    return forms::moneyPicture(m).trimmed();
}

// Amounts are typed as German text (the spin box Qt would offer stops at 99,99).
class AmountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The other two methods cast the editor to QLineEdit without a check, so this has to go on
    // returning one.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        return new QLineEdit(parent);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::DisplayRole).toString());
    }
    // The text goes to the model as typed; turning it into an amount is left to the model.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    }
};

// Null, invalid, blank and 0 all count as no id, and so does text that is not a number, because
// toLongLong() then gives 0. An argument list that is too short is covered too, since
// QVariantList::value() returns an invalid variant.
bool emptyId(const QVariant& id) {
    return id.isNull() || !id.isValid() || id.toString().trimmed().isEmpty() || id.toLongLong() == 0;
}

} // namespace

FrmEditMitglKto* FrmEditMitglKto::create(engine::Database& db, const QVariantList& args,
                                         engine::DataSession* shared) {
    // The id is checked before anything is built, so a call without a member opens no tables.
    if (emptyId(args.value(0))) {
        ui::messageBox(QStringLiteral("Mitglieds-Nr nicht übergeben."), QStringLiteral("FORM1.INIT"),
                       ui::Icon::Information);
        return nullptr;
    }
    auto* form = new FrmEditMitglKto(db);
    // Opening comes first because Init() needs the cursor to filter. A set passed in has
    // precedence, then the application's shared one; if neither exists, openPostings() gets null
    // and creates a set of its own. If either step fails, the form is deleted and the caller gets
    // nullptr.
    if (!form->openPostings(shared ? shared : memberSet()) || !form->Init(args)) {
        delete form;
        return nullptr;
    }
    return form;
}

engine::DataSession* FrmEditMitglKto::memberSet() {
    if (!app::hasOApp())
        return nullptr;
    // Only the application's shared set: a form with a set of its own keeps its tables to itself.
    // Re-pointing runs on every move, so an empty set is passed over without looking at the forms.
    engine::DataSession* shared = &app::oApp().datasession();
    // One of the two tables is enough. When only `mitgl` is open there, openPostings() opens the
    // postings in that set itself.
    for (const QString& alias : {kAlias, QStringLiteral("mitgl")})
        if (shared->isOpen(alias) && forms::sessionHolding(alias, nullptr) == shared)
            return shared;
    return nullptr;
}

FrmEditMitglKto::FrmEditMitglKto(engine::Database& db) : db_(db) {
    setObjectName(kForm);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    cboBuchjahr_ = new forms::cbo(this);
    cboBuchjahr_->setObjectName(QStringLiteral("cboBuchjahr"));
    // activated() is sent for the user's choice only, not for setCurrentIndex(). Code that changes
    // the year therefore calls yearChosen() itself, as showNewestYear() does.
    connect(cboBuchjahr_, &QComboBox::activated, this, [this] { yearChosen(); });
    auto* header = new QHBoxLayout;
    header->addWidget(new forms::lbl(QStringLiteral("Buchungsjahr"), this));
    header->addWidget(cboBuchjahr_);
    header->addStretch(1);

    grdBuchungen_ = new QTableView(this);
    grdBuchungen_->setObjectName(QStringLiteral("grdBuchungen"));
    grdBuchungen_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdBuchungen_->setSelectionMode(QAbstractItemView::SingleSelection);
    grdBuchungen_->verticalHeader()->hide();
    grdBuchungen_->horizontalHeader()->setStretchLastSection(true);

    auto sumField = [this](const char* name) {
        auto* edit = new forms::txt_reo(this);
        edit->setObjectName(QLatin1String(name));
        edit->setAlignment(Qt::AlignRight);
        QFont font = edit->font();
        font.setStyleStrategy(QFont::PreferNoShaping);
        edit->setFont(font);
        return edit;
    };
    txtSoll_ = sumField("txtSoll");
    txtHaben_ = sumField("txtHaben");
    txtSaldo_ = sumField("txtSaldo");
    auto* sums = new QGridLayout;
    sums->addWidget(new forms::lbl(QStringLiteral("Summen"), this), 0, 0);
    sums->addWidget(new forms::lbl(QStringLiteral("Soll"), this), 0, 1);
    sums->addWidget(txtSoll_, 0, 2);
    sums->addWidget(new forms::lbl(QStringLiteral("Haben"), this), 0, 3);
    sums->addWidget(txtHaben_, 0, 4);
    sums->addWidget(new forms::lbl(QStringLiteral("Saldo"), this), 0, 5);
    sums->addWidget(txtSaldo_, 0, 6);

    pgf_ = new QTabWidget(this);
    pgf_->setObjectName(QStringLiteral("pgf"));
    // The page values serve both as the index into pages_ and as the tab index, as active() and
    // pageActivated() rely on. The order in which the tabs are added therefore has to match these
    // values.
    pages_[Sollstellung] = buildPage(Sollstellung);
    pages_[Zahlung] = buildPage(Zahlung);
    connect(pgf_, &QTabWidget::currentChanged, this, [this](int index) { pageActivated(index); });

    auto* cmdDelete = new QPushButton(QStringLiteral("&Buchung löschen"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    auto* cmdPrint = new QPushButton(QStringLiteral("&Kontoauszug"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    auto* close = new forms::cmd_exit(this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setText(QStringLiteral("&Schließen")); // S before the pages' buttons take it
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdPrint);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(grdBuchungen_, 1);
    layout->addLayout(sums);
    layout->addWidget(pgf_);
    layout->addLayout(buttons);
    // The first tab became current while the pages were being built, before currentChanged was
    // connected, so the starting page is set up by hand.
    pageActivated(pgf_->currentIndex());
}

FrmEditMitglKto::~FrmEditMitglKto() {
    // The application's pointer is cleared only while it still names this form; an entry that has
    // moved on to another form stays.
    if (app::hasOApp() && app::oApp()._omitglkonto == this)
        app::oApp()._omitglkonto = nullptr;
    // The grid stops reading before the cursor closes; postings the form opened in the shared set
    // close with it, those of its own set with that set.
    if (postings_)
        postings_->removeListener(listener_);
    grdBuchungen_->setModel(nullptr);
    if (postings_ && openedPostings_ && session_ != own_.get())
        session_->close(kAlias);
}

FrmEditMitglKto::PageControls FrmEditMitglKto::buildPage(Page which) {
    const bool pay = which == Zahlung;
    // Object names end in the page value plus one: value 0 gives `txtArt1`, value 1 gives
    // `txtArt2`.
    const QString n = QString::number(int(which) + 1);
    PageControls p;
    p.page = new QWidget(pgf_);
    p.page->setObjectName(pay ? QStringLiteral("pgZahlung") : QStringLiteral("pgSollstellung"));
    const QString title = pay ? QStringLiteral("Zahlung") : QStringLiteral("Sollstellung");
    pgf_->addTab(p.page, title);
    p.caption = new forms::lbl(title, p.page);
    p.caption->setObjectName(QStringLiteral("lblCaption") + n);
    auto edit = [&](const QString& name) {
        auto* e = new forms::txt(p.page);
        e->setObjectName(name + n);
        return e;
    };
    p.art = edit(QStringLiteral("txtArt"));
    p.jahr = edit(QStringLiteral("txtJahr"));
    p.jahr->setValidator(new QIntValidator(0, 9999, p.jahr));
    p.betrag = edit(QStringLiteral("txtBetrag"));
    p.betrag->setAlignment(Qt::AlignRight);
    p.datum = edit(QStringLiteral("txtDatum"));
    p.text = edit(QStringLiteral("txtText"));
    p.pick = new QPushButton(QStringLiteral("..."), p.page);
    p.pick->setObjectName(QStringLiteral("cmdArt") + n);
    p.pick->setToolTip(QStringLiteral("Betragsart wählen..."));
    p.kinds = new QListWidget(p.page);
    p.kinds->setObjectName(QStringLiteral("lstArt") + n);
    p.kinds->hide();
    // `p` is a local that is returned at the end, so the lambdas capture the widget pointers and
    // not a reference to `p`.
    QListWidget* kinds = p.kinds;
    QLineEdit* art = p.art;
    connect(p.pick, &QPushButton::clicked, kinds, [kinds] { kinds->setVisible(!kinds->isVisible()); });
    connect(kinds, &QListWidget::itemClicked, art, [kinds, art](QListWidgetItem* item) {
        art->setText(item->text());
        kinds->hide();
    });

    p.neu = new QPushButton(pay ? QStringLiteral("Neue Zahlung") : QStringLiteral("Neue Buchung"), p.page);
    p.neu->setObjectName(QStringLiteral("cmdNeu") + n);
    p.neu->setToolTip(pay ? QStringLiteral("Neue Zahlung...") : QStringLiteral("Neue Sollstellung..."));
    p.save = new QPushButton(QStringLiteral("Speichern"), p.page);
    p.save->setObjectName(QStringLiteral("cmdSave") + n);
    p.save->setToolTip(pay ? QStringLiteral("Zahlung speichern...")
                           : QStringLiteral("Sollstellung speichern..."));
    p.undo = new QPushButton(QStringLiteral("Rückgängig"), p.page);
    p.undo->setObjectName(QStringLiteral("cmdUndo") + n);
    p.undo->setToolTip(pay ? QStringLiteral("Änderung zurücknehmen")
                           : QStringLiteral("Änderung zurücknehmen..."));
    p.save->setEnabled(false);
    p.undo->setEnabled(false);
    connect(p.neu, &QPushButton::clicked, this, [this, which] { newEntry(which); });
    // This button passes no page: _append_update_zahlung() takes it from the current tab, whereas
    // the other two buttons name theirs.
    connect(p.save, &QPushButton::clicked, this, [this] { _append_update_zahlung(); });
    connect(p.undo, &QPushButton::clicked, this, [this, which] { undo(which); });

    auto* grid = new QGridLayout(p.page);
    grid->addWidget(p.caption, 0, 0, 1, 3);
    grid->addWidget(new forms::lbl(QStringLiteral("Betragsart"), p.page), 1, 0);
    grid->addWidget(p.art, 1, 1);
    grid->addWidget(p.pick, 1, 2);
    grid->addWidget(p.kinds, 2, 1, 1, 2);
    grid->addWidget(new forms::lbl(QStringLiteral("Jahr"), p.page), 3, 0);
    grid->addWidget(p.jahr, 3, 1);
    grid->addWidget(new forms::lbl(QStringLiteral("Betrag"), p.page), 4, 0);
    grid->addWidget(p.betrag, 4, 1);
    grid->addWidget(
        new forms::lbl(pay ? QStringLiteral("Zahlung am") : QStringLiteral("Sollstellung am"), p.page), 5, 0);
    grid->addWidget(p.datum, 5, 1);
    grid->addWidget(new forms::lbl(QStringLiteral("Buchungstext"), p.page), 6, 0);
    grid->addWidget(p.text, 6, 1, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(p.neu);
    buttons->addWidget(p.save);
    buttons->addWidget(p.undo);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 3, 6, 1);
    setFieldsEnabled(p, false);
    return p;
}

// Connects the form to a postings cursor, in the given set or, for null, in a new set of its own.
// It serves the first opening and also the change of sets in Init(), so everything it sets up has
// to be undone by leavePostings(). When the table cannot be opened it returns false before
// session_ and postings_ are touched.
bool FrmEditMitglKto::openPostings(engine::DataSession* shared) {
    if (!shared)
        own_ = std::make_unique<engine::DataSession>(db_);
    engine::DataSession* set = shared ? shared : own_.get();
    // The shared set's postings are used as they are open there (another form of the set sees
    // the same rows); the table selected in it stays selected, as its forms work on that one.
    engine::Cursor* c = set->cursor(kAlias);
    // Remembers who opened the postings. Only when this form did so in the shared set may it close
    // them there; otherwise another user of the set would lose its cursor.
    openedPostings_ = c == nullptr;
    if (!c) {
        const QString selected = set->selectedAlias();
        // With row buffering, moving to another posting stores the one being left. That is why
        // rowChosen() has to expect a move to fail.
        auto opened = set->openTable(engine::kAreaSchema, kAlias, kAlias, engine::Buffering::Row);
        if (!opened) {
            ui::showErrorBox(opened.error(), kForm + QStringLiteral(".init"));
            own_.reset();
            return false;
        }
        c = *opened;
        if (shared && !selected.isEmpty())
            (void)set->select(selected);
    }
    session_ = set;
    postings_ = c;
    listener_ = c->addListener([this](const engine::CursorEvent&) {
        // The listener hears every event of the cursor and reacts only when the cursor is found
        // closed.
        if (postings_ && !postings_->isOpen())
            postingsClosed();
    });
    model_ = new KontoModel(*postings_, this);
    // Re-pointed at the next member, the grid mostly shows as many postings as before: it keeps
    // its rows and current cell, and the handler below puts it on the cursor's row.
    model_->setKeepsRowsOnReread(true);
    // setModel() gives the grid a new selection model, so the connection to currentRowChanged has
    // to be made after it, and again each time the postings are opened.
    grdBuchungen_->setModel(model_);
    grdBuchungen_->setItemDelegateForColumn(2, new AmountDelegate(grdBuchungen_));
    grdBuchungen_->setItemDelegateForColumn(3, new AmountDelegate(grdBuchungen_));
    connect(grdBuchungen_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { rowChosen(current.row()); });
    connect(model_, &KontoModel::amountEntered, this, [this] { recomputeSums(); });
    connect(model_, &ui::CursorModel::errorOccurred, this,
            [](const QString& message) { ui::showErrorBox(0, 0, kForm, QString(), message); });
    connect(model_, &ui::CursorModel::currentRowChanged, this, [this](int row) {
        // No current row, or a grid that is already on the row, needs no move. Otherwise syncing_
        // is set around the move, so that rowChosen() does not take it for a choice by the user.
        if (row < 0 || grdBuchungen_->currentIndex().row() == row)
            return;
        syncing_ = true;
        grdBuchungen_->setCurrentIndex(model_->index(row, 0));
        syncing_ = false;
    });
    return true;
}

// Takes the form off its cursor so that openPostings() can attach it to another one. Pending edits
// are stored first; if that fails, nothing has been taken apart yet and the form goes on with the
// set it has.
bool FrmEditMitglKto::leavePostings() {
    if (postings_->hasChanges()) {
        if (engine::Status s = postings_->commit(engine::CommitScope::AllRows, true); !s) {
            ui::showErrorBox(s.error(), kForm + QStringLiteral(".init"));
            return false;
        }
    }
    // The listener goes before the cursor is closed below, or that close would reach
    // postingsClosed() and shut the form down.
    postings_->removeListener(listener_);
    // QAbstractItemView does not delete the old selection model when it gets another model, so it
    // is fetched beforehand and deleted here.
    QItemSelectionModel* selection = grdBuchungen_->selectionModel();
    grdBuchungen_->setModel(nullptr);
    delete selection;
    delete model_;
    model_ = nullptr;
    // A set of the form's own is dropped with all its tables. In a shared set only postings that
    // this form opened are closed.
    if (session_ == own_.get())
        own_.reset();
    else if (openedPostings_)
        session_->close(kAlias);
    postings_ = nullptr;
    session_ = nullptr;
    return true;
}

void FrmEditMitglKto::postingsClosed() {
    // The shared set closed the postings (the member editor went): the form cannot go on.
    postings_->removeListener(listener_);
    // From here on the handlers find no cursor and return early, and the destructor neither
    // removes the listener again nor closes the alias.
    postings_ = nullptr;
    openedPostings_ = false;
    setEnabled(false);
    // This runs inside the cursor's own notification, so closing the form is put off until control
    // is back in the event loop. With the form as context object, the call is dropped if the form
    // is destroyed before then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (app::hasOApp() && app::oApp().isformopen(kForm) == this)
                (void)app::oApp().closeform(kForm);
            else
                hide();
        },
        Qt::QueuedConnection);
}

// Points the form at a member; `args` holds the id, then the two parts of the name. A change to
// the editor's set comes before mid_ is set. If the shared set cannot supply the postings after
// the old ones were left, a new set of the form's own is tried.
bool FrmEditMitglKto::Init(const QVariantList& args) {
    if (emptyId(args.value(0))) {
        ui::messageBox(QStringLiteral("Mitglieds-Nr nicht übergeben."), QStringLiteral("FORM1.INIT"),
                       ui::Icon::Information);
        return false;
    }
    // Re-pointed while the member editor is open, a form opened without it joins the editor's set.
    if (postings_ && session_ == own_.get())
        if (engine::DataSession* shared = memberSet(); shared && leavePostings() && !openPostings(shared))
            (void)openPostings(nullptr);
    // There is no cursor when both attempts to reopen failed, or when the shared set closed the
    // postings earlier.
    if (!postings_)
        return false;
    mid_ = args.value(0).toLongLong();
    if (app::hasOApp())
        app::oApp()._omitglkonto = this;
    const QString vname = args.value(1).toString().trimmed();
    const QString fname = args.value(2).toString().trimmed();
    // The outer trim removes the joining blank when one part is missing: an empty first part and
    // "Muster" give "Muster". Two empty parts leave nothing, and the placeholder is used.
    QString name = (vname + QLatin1Char(' ') + fname).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Unbekannt");
    setWindowTitle(QStringLiteral("Konto von ") + name);
    // A posting chosen for the previous member must not be settled by a save made for this one.
    settle_ = false;
    settleId_ = 0;

    // Re-pointed at another member, the form mostly finds the same years and kinds: the read of
    // the member's postings also tells whether the file changed since the lists were read.
    if (lists_.current(db_)) {
        showNewestYear();
        // The lists are checked again after the postings were read. If they went out of date in
        // between, the quick way is abandoned and everything is read again below under the lock.
        if (lists_.current(db_)) {
            fillKinds(active());
            return true;
        }
    }
    // The lists, the member's postings and their sums are read under one read lock.
    engine::ReadScope reads(db_);
    if (engine::Status s = lists_.refresh(db_); !s)
        ui::showErrorBox(s.error(), kForm + QStringLiteral(".init"));
    showNewestYear();
    fillKinds(active());
    return true;
}

// Takes the last entry, which is the newest as long as the years are listed in ascending order.
// With 2022 and 2023 the list is "Alle", 2022, 2023 and index 2 is chosen; without any year only
// "Alle" is left at index 0.
void FrmEditMitglKto::showNewestYear() {
    fillYears();
    cboBuchjahr_->setCurrentIndex(cboBuchjahr_->count() - 1);
    yearChosen();
}

// The list counts as unchanged when it has one entry more than there are years, starts with "Alle"
// and carries the same years in the same order. A rebuilt list loses the user's choice, so the
// callers set the current index afterwards.
void FrmEditMitglKto::fillYears() {
    // Re-pointing at another member mostly finds the same years: the list then stays as it is.
    const std::vector<int>& years = lists_.years();
    bool same = cboBuchjahr_->count() == int(years.size()) + 1 && cboBuchjahr_->itemText(0) == kAlle;
    for (int i = 0; same && i < int(years.size()); ++i)
        same = cboBuchjahr_->itemData(i + 1) == QVariant(years[size_t(i)]);
    if (same)
        return;
    cboBuchjahr_->clear();
    cboBuchjahr_->addItem(kAlle);
    for (int y : years)
        cboBuchjahr_->addItem(QString::number(y), y);
}

// "Alle" was added without item data, so its invalid variant becomes nullopt, meaning no limit by
// year. The other entries carry the year as a number.
std::optional<int> FrmEditMitglKto::shownYear() const {
    const QVariant year = cboBuchjahr_->currentData();
    if (!year.isValid())
        return std::nullopt;
    return year.toInt();
}

// Stores the grid's pending edits, then filters by member and year. When the edits cannot be
// stored the filter is left as it was, so they stay in the cursor and are not lost to the new
// read.
void FrmEditMitglKto::yearChosen() {
    if (!postings_)
        return;
    if (postings_->hasChanges()) {
        if (engine::Status s = postings_->commit(engine::CommitScope::AllRows, true); !s) {
            ui::showErrorBox(s.error(), kForm + QStringLiteral(".yearChosen"));
            return;
        }
    }
    // A new filter reads the list and its rows again from the store, with what others wrote
    // meanwhile, so no refresh follows it.
    if (engine::Status s = postings_->setFilter(kontoFilter(mid_, shownYear())); !s) {
        ui::showErrorBox(s.error(), kForm + QStringLiteral(".yearChosen"));
        return;
    }
    recomputeSums();
    focusList();
}

// Computes the sums from the postings the cursor holds under its current filter, then puts cursor
// and grid on the first one. It also runs after an amount was entered in the grid, so the current
// row moves to the top then too.
void FrmEditMitglKto::recomputeSums() {
    if (!postings_)
        return;
    sums_ = kontoSums(*postings_);
    showSums();
    // Set before goTop(), because that move reaches the grid through the model's currentRowChanged
    // signal.
    syncing_ = true;
    if (engine::Status s = postings_->goTop(); !s)
        ui::showErrorBox(s.error(), kForm + QStringLiteral(".recomputeSums"));
    // The move to the top has mostly put the grid on that row already.
    const int row = model_->currentRow();
    if (model_->rowCount() > 0 && row >= 0 && grdBuchungen_->currentIndex().row() != row)
        grdBuchungen_->setCurrentIndex(model_->index(row, 0));
    syncing_ = false;
}

void FrmEditMitglKto::showSums() {
    // A field is laid out anew only when its amount or colour changes.
    auto show = [](QLineEdit* field, engine::Money amount, std::optional<engine::Money>& shown) {
        // `shown` is empty until the first call, so the first amount is written even when it is
        // zero.
        if (shown == amount)
            return;
        shown = amount;
        field->setText(forms::moneyPicture(amount));
    };
    show(txtSoll_, sums_.soll, shown_[0]);
    show(txtHaben_, sums_.haben, shown_[1]);
    show(txtSaldo_, sums_.saldo, shown_[2]);
    // Only a balance above zero is blue; a balance of exactly zero is red like a negative one.
    const QColor colour = sums_.saldo > engine::Money() ? QColor(Qt::blue) : QColor(Qt::red);
    if (txtSaldo_->palette().color(QPalette::Text) != colour) {
        QPalette palette = txtSaldo_->palette();
        palette.setColor(QPalette::Text, colour);
        txtSaldo_->setPalette(palette);
    }
}

void FrmEditMitglKto::focusList() {
    grdBuchungen_->setFocus();
}

FrmEditMitglKto::PageControls& FrmEditMitglKto::active() {
    return pages_[pgf_->currentIndex() == Zahlung ? Zahlung : Sollstellung];
}

void FrmEditMitglKto::setFieldsEnabled(PageControls& p, bool on) {
    for (QWidget* w :
         {static_cast<QWidget*>(p.art), static_cast<QWidget*>(p.jahr), static_cast<QWidget*>(p.betrag),
          static_cast<QWidget*>(p.datum), static_cast<QWidget*>(p.text)})
        w->setEnabled(on);
    p.pick->setEnabled(on);
}

// Compares before refilling, as fillYears() does. Callers fill only the page in view; the other
// one catches up when pageActivated() brings it to the front.
void FrmEditMitglKto::fillKinds(PageControls& p) {
    const QStringList& kinds = lists_.kinds();
    bool same = p.kinds->count() == kinds.size();
    for (int i = 0; same && i < kinds.size(); ++i)
        same = p.kinds->item(i)->text() == kinds[i];
    if (same)
        return;
    p.kinds->clear();
    p.kinds->addItems(kinds);
}

// Opens the page's fields for an entry from scratch. The amount starts at zero and the kind empty,
// and _append_update_zahlung() refuses both, so an untouched form cannot be booked.
void FrmEditMitglKto::newEntry(Page which) {
    PageControls& p = pages_[which];
    setFieldsEnabled(p, true);
    p.art->clear();
    p.betrag->setText(amountText(engine::Money()));
    p.jahr->setText(QString::number(QDate::currentDate().year()));
    p.datum->setText(today().toGerman());
    p.text->setText(which == Zahlung ? QStringLiteral("Barzahlung")
                                     : QStringLiteral("Manuelle Sollstellung"));
    // A payment started with this button stands for itself: without this line the save would still
    // close the open posting chosen in the grid before.
    if (which == Zahlung)
        settle_ = false;
    p.save->setEnabled(true);
    p.undo->setEnabled(true);
}

// While an open posting is being settled, the fields are filled again from the cursor's current
// row. In the other cases there is no stored entry to go back to, so the page starts over as a new
// entry.
void FrmEditMitglKto::undo(Page which) {
    PageControls& p = pages_[which];
    if (which == Zahlung && settle_) {
        p.art->setText(postings_->value(QStringLiteral("betragsart")).toText().trimmed());
        p.betrag->setText(amountText(postings_->value(QStringLiteral("betrag_s")).toMoney()));
        p.jahr->setText(postings_->value(QStringLiteral("buchjahr")).toText());
        p.datum->setText(today().toGerman());
        p.text->setText(QStringLiteral("Barzahlung"));
        return;
    }
    newEntry(which);
}

// Marks the current page with a bold caption and locks its fields. They open again through
// newEntry() or, on the payment page, through the choice of an open posting.
void FrmEditMitglKto::pageActivated(int index) {
    for (int i = 0; i < int(pages_.size()); ++i) {
        PageControls& p = pages_[size_t(i)];
        if (!p.caption)
            continue;
        QFont font = p.caption->font();
        font.setBold(i == index);
        p.caption->setFont(font);
        if (i != index)
            continue;
        fillKinds(p);
        p.kinds->hide();
        setFieldsEnabled(p, false);
        // With its fields shut nothing can be entered, so nothing can be saved either.
        p.save->setEnabled(false);
        p.undo->setEnabled(false);
    }
}

void FrmEditMitglKto::rowChosen(int row) {
    if (syncing_ || row < 0 || !postings_)
        return;
    // The cursor follows the grid unless it is already on that row. In that case the code goes on
    // to the payment page all the same, so its fields are filled from the chosen posting.
    if (row != model_->currentRow() && !model_->setCurrentRow(row)) {
        // The row left could not be stored: the grid stays on it.
        syncing_ = true;
        if (model_->currentRow() >= 0)
            grdBuchungen_->setCurrentIndex(model_->index(model_->currentRow(), 0));
        syncing_ = false;
        return;
    }
    if (pgf_->currentIndex() != Zahlung)
        return;
    PageControls& p = pages_[Zahlung];
    if (postings_->value(QStringLiteral("offen")).toBool()) {
        // An open posting is offered for settlement in full: its amount and kind are copied, and
        // the text gets a suffix, so "Beitrag" becomes "Beitrag /BZ". With 2024 in the header the
        // year is 2024; with "Alle" a posting of 2022 gives 2022.
        setFieldsEnabled(p, true);
        p.betrag->setText(amountText(postings_->value(QStringLiteral("betrag_s")).toMoney()));
        p.text->setText(postings_->value(QStringLiteral("buchtext")).toText().trimmed() +
                        QStringLiteral(" /BZ"));
        p.art->setText(postings_->value(QStringLiteral("betragsart")).toText().trimmed());
        // With "Alle" in the header the posting's own year stands in for it.
        p.jahr->setText(shownYear() ? QString::number(*shownYear())
                                    : postings_->value(QStringLiteral("buchjahr")).toText());
        p.datum->setText(today().toGerman());
        settle_ = true;
        // The record number is kept so that the save names the posting to settle by its number and
        // not by wherever the cursor stands then.
        settleId_ = postings_->recNo();
        p.undo->setEnabled(true);
        p.save->setEnabled(true);
    } else {
        // A posting that is not open has nothing to settle. Dropping the number keeps the one
        // chosen before from being closed, and the zero amount makes a save refuse.
        p.betrag->setText(amountText(engine::Money()));
        p.text->clear();
        p.art->clear();
        settle_ = false;
        settleId_ = 0;
    }
}

// Books what the current page holds. All fields are checked before anything is stored; the first
// one that fails gets a message and the focus. The result is true only once the transaction has
// been committed.
bool FrmEditMitglKto::_append_update_zahlung() {
    if (!postings_)
        return false;
    const bool pay = pgf_->currentIndex() == Zahlung;
    PageControls& p = active();
    auto refuse = [](const QString& text, QLineEdit* field) {
        ui::messageBox(text, kFehler, ui::Icon::Information);
        field->setFocus();
        return false;
    };
    KontoEntry e;
    e.mid = mid_;
    // Text that is not an amount becomes zero and is refused with the same message as an empty
    // field. The date below is handled alike, with an empty date in place of zero.
    e.betrag = engine::Money::parse(p.betrag->text()).value_or(engine::Money());
    if (e.betrag.isZero())
        return refuse(QStringLiteral("Betrag fehlt."), p.betrag);
    e.betragsart = p.art->text().trimmed();
    if (e.betragsart.isEmpty())
        return refuse(QStringLiteral("Betragsart fehlt."), p.art);
    bool yearOk = false;
    // toInt() reports failure for an empty field as well as for text such as "20x4", so both are
    // refused.
    e.buchjahr = p.jahr->text().trimmed().toInt(&yearOk);
    if (!yearOk)
        return refuse(QStringLiteral("Buchungsjahr fehlt."), p.jahr);
    e.datum = engine::Date::parseGerman(p.datum->text().trimmed()).value_or(engine::Date());
    if (!e.datum.hasValue())
        return refuse(QStringLiteral("Zahlungsdatum fehlt."), p.datum);
    e.buchtext = p.text->text();

    // The entry, what it closes and the grid's pending edits are stored together or not at all.
    engine::Transaction tx(db_);
    // The status is passed along: the transaction's start, the grid's edits, the booking and the
    // commit each run only if everything before them succeeded, and the first error is the one
    // shown.
    engine::Status s = tx.begun();
    if (s && postings_->hasChanges())
        s = postings_->commit(engine::CommitScope::AllRows, true);
    if (s) {
        // On the payment page, settle_ decides between closing the chosen posting and booking a
        // free payment. The latter also gets the year in the header, which is nullopt for "Alle".
        // The other page books a charge.
        if (pay && settle_)
            s = settlePosting(db_, settleId_, e);
        else if (pay)
            s = bookPayment(db_, e, today(), shownYear());
        else
            s = bookCharge(db_, e, today());
    }
    if (s)
        s = tx.commit();
    if (!s) {
        (void)tx.rollback();
        // The fields and settle_ are left as they are after a failure, so the user can correct the
        // entry and save again.
        ui::showErrorBox(s.error(), kForm + QStringLiteral("._append_update_zahlung"));
        return false;
    }
    settle_ = false;
    settleId_ = 0;
    setFieldsEnabled(p, false);
    p.save->setEnabled(false);
    p.undo->setEnabled(false);

    // The form shows what is stored now; a new booking year joins the header's list.
    const QString chosen = cboBuchjahr_->currentText();
    if (engine::Status r = lists_.refresh(db_); !r)
        ui::showErrorBox(r.error(), kForm + QStringLiteral("._append_update_zahlung"));
    fillYears();
    // The chosen year is found again by its text, as a new year may have shifted the positions:
    // with 2024 shown, a first posting for 2023 moves it one place down. If the text is gone,
    // findText() gives -1 and the choice falls to "Alle".
    cboBuchjahr_->setCurrentIndex(std::max(0, cboBuchjahr_->findText(chosen)));
    fillKinds(p);
    // Setting the index does not run yearChosen(), so the filter stays and the new rows have to be
    // fetched by a refresh.
    if (engine::Status r = postings_->refresh(); !r)
        ui::showErrorBox(r.error(), kForm + QStringLiteral("._append_update_zahlung"));
    recomputeSums();
    focusList();
    return true;
}

// Deletes the current posting after a question and commits at once, so undo() cannot bring it
// back.
void FrmEditMitglKto::cmdDelete_Click() {
    if (!postings_ || postings_->eof() || postings_->bof())
        return;
    if (ui::messageBox(QStringLiteral("Aktuelle Buchung löschen?"), kLoeschen, ui::Icon::Question,
                       ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    engine::Status s = postings_->deleteRow();
    if (s)
        s = postings_->commit(engine::CommitScope::AllRows, true);
    if (!s) {
        // If the deletion or its commit fails, the row is reverted so that the cursor does not go
        // on holding a deletion that was not stored.
        postings_->revert(engine::CommitScope::CurrentRow);
        ui::showErrorBox(s.error(), kForm + QStringLiteral(".cmdDelete_Click"));
        return;
    }
    if (engine::Status r = postings_->refresh(); !r)
        ui::showErrorBox(r.error(), kForm + QStringLiteral(".cmdDelete_Click"));
    recomputeSums();
    focusList();
    ui::messageBox(QStringLiteral("Buchung gelöscht."), kLoeschen, ui::Icon::Information);
}

void FrmEditMitglKto::cmdPrint_Click() {
    if (!postings_)
        return;
    forms::Printtools printer(session_, this);
    printer.context = forms::clubContext(db_);
    // The window title, "Konto von" and the member's name as set by Init(), is handed to the
    // report under this key.
    printer.context.setValue(QStringLiteral("_konto"), windowTitle());
    // The statement prints the selected postings; in the shared set the table selected before
    // is selected again afterwards.
    const QString selected = session_->selectedAlias();
    (void)session_->select(kAlias);
    printer.printreport(QStringLiteral("mitgl_kto"));
    if (!selected.isEmpty())
        (void)session_->select(selected);
}

void FrmEditMitglKto::closeEvent(QCloseEvent* event) {
    // An edit of the grid not yet stored is stored now; when that fails the form stays open.
    if (postings_ && postings_->hasChanges()) {
        if (engine::Status s = postings_->commit(engine::CommitScope::AllRows, true); !s) {
            ui::showErrorBox(s.error(), kForm + QStringLiteral(".QueryUnload"));
            event->ignore();
            return;
        }
    }
    // Reached when the edits were stored or there were none, and also when the postings are
    // already closed, as after postingsClosed().
    QWidget::closeEvent(event);
}

} // namespace dues
