/*
 * Entry form for bookings of one booking year, with the journal above and the input fields below.
 * create checks that accounts, tax rates and a booking year exist, and the constructor opens the
 * table buchung, whose cursor feeds the grid through model_. Input runs in a chain: the booking
 * kind decides which accounts are offered, the counter account sets the tax kind, the tax kind and
 * document date give the rate, and rate and amount give the tax. Each step writes its result into
 * a field from which the next one reads, so their order matters.
 */
#include "dues/frm_buchen.h"

#include "dues/fibu_account_pick.h"
#include "dues/fibu_common.h"
#include "dues/fibu_journal_model.h"
#include "engine/Database.h"
#include "forms/buttonbar.h"
#include "forms/controls.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace dues {

using engine::Money;
using engine::Value;

namespace {

const QString kCaption = QStringLiteral("Buchen");

// The table name goes into the SQL text itself, so only fixed names may be passed. A failed read
// counts as 0, which makes create report the table as not set up.
int countRows(engine::Database& db, const QString& table) {
    auto n = db.queryValue(QStringLiteral("SELECT count(*) FROM area.%1").arg(table));
    return n ? int(n->toInt()) : 0;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const QString& tip = {}) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

// A picture of the bitmaps folder, else the style's picture (the button has no caption).
QIcon pictureOr(const QString& file, QStyle::StandardPixmap fallback) {
    const QIcon icon = forms::barPicture(file);
    return icon.isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}

} // namespace

// Names just the first missing piece. The chain stops there, so the later tables are not even
// counted: without accounts the user hears nothing yet about rates or the year.
QWidget* FrmBuchen::create(engine::Database& db) {
    const QString missing =
        countRows(db, QStringLiteral("konten")) == 0   ? QStringLiteral("Noch keine Konten angelegt.")
        : countRows(db, QStringLiteral("steuer")) == 0 ? QStringLiteral("Steuersätze fehlen.")
        : countRows(db, QStringLiteral("feinst")) == 0 ? QStringLiteral("Buchungsjahr noch nicht festgelegt.")
                                                       : QString();
    if (!missing.isEmpty()) {
        ui::messageBox(QStringLiteral("Buchen nicht möglich.\n") + missing, kCaption, ui::Icon::Information);
        return nullptr;
    }
    // Sorting by rowid makes the choice definite if feinst has several rows: the first one stored
    // supplies the year.
    auto year = db.queryValue(QStringLiteral("SELECT buchjahr FROM area.feinst ORDER BY rowid LIMIT 1"));
    auto* form = new FrmBuchen(db, year ? int(year->toInt()) : 0);
    // A missing cursor is the sign that the constructor gave up. The form then has no controls, so
    // it must be deleted and not shown.
    if (!form->buchung()) {
        delete form;
        return nullptr;
    }
    return form;
}

// On a failed opening it returns before any control is built. Code that can run on such a form,
// like the destructor, has to allow for a missing grid.
FrmBuchen::FrmBuchen(engine::Database& db, int buchjahr) : forms::EditBase(db), buchjahr_(buchjahr) {
    setObjectName(QStringLiteral("frm_buchen"));
    setWindowTitle(QStringLiteral("Buchen im Buchungsjahr: %1").arg(buchjahr_));
    _main_alias = QStringLiteral("buchung");
    _acheckAlias = {QStringLiteral("buchung")};
    oPRN = printHookWithVe(*this, &_ve);
    journal_ = std::make_unique<Journal>(db, buchjahr_);
    // The alias given here is the one that buchung() looks up and that _main_alias and
    // _acheckAlias name, so all of them have to change together.
    auto opened =
        session().openTable(engine::kAreaSchema, QStringLiteral("buchung"), QStringLiteral("buchung"));
    if (!opened || !journal_->opened()) {
        ui::showErrorBox(opened ? journal_->opened().error() : opened.error(),
                         QStringLiteral("frm_buchen.Load"));
        // The table may have opened although the journal did not. Closing it makes buchung()
        // answer nullptr in both cases, which is the only thing create tests.
        session().close(QStringLiteral("buchung"));
        return;
    }

    auto* layout = new QVBoxLayout(this);
    grdBuchung_ = new QTableView(this);
    grdBuchung_->setObjectName(QStringLiteral("grdBuchung"));
    // The grid only displays. New and changed values go through the entry fields, so that account,
    // rate and tax are worked out together.
    grdBuchung_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grdBuchung_, 1);
    model_ = std::make_unique<JournalModel>(*buchung());
    model_->setReadOnly(true);
    model_->useJournalColumns();
    connectGrid(grdBuchung_, model_.get());
    grdBuchung_->horizontalHeader()->setStretchLastSection(true);

    auto* entry = new QGridLayout;
    layout->addLayout(entry);
    int row = 0;
    auto label = [this](const QString& caption) { return new forms::lbl(caption, this); };

    lst_BuchArt_ = new forms::cbo(this);
    lst_BuchArt_->setObjectName(QStringLiteral("lst_BuchArt"));
    lst_BuchArt_->addItem(QStringLiteral("A Ausgabe"), QStringLiteral("A"));
    lst_BuchArt_->addItem(QStringLiteral("E Einnahme"), QStringLiteral("E"));
    lst_BuchArt_->addItem(QStringLiteral("T Transfer"), QStringLiteral("T"));
    lst_BuchArt_->addItem(QStringLiteral("V Vortrag"), QStringLiteral("V"));
    // Starts without a choice, so kind() is empty until the user picks one. The one-letter code is
    // kept as item data, and the code below compares that, never the caption.
    lst_BuchArt_->setCurrentIndex(-1);
    lbl_buchart_ = new QLabel(QStringLiteral("Buchung?"), this);
    lbl_buchart_->setObjectName(QStringLiteral("lbl_buchart"));
    entry->addWidget(label(QStringLiteral("Buchung")), row, 0);
    entry->addWidget(lst_BuchArt_, row, 1);
    entry->addWidget(lbl_buchart_, row++, 2, 1, 2);

    txt_belegdat_ = new forms::txt(this);
    txt_belegdat_->setObjectName(QStringLiteral("txt_belegdat"));
    entry->addWidget(label(QStringLiteral("Belegdatum")), row, 0);
    entry->addWidget(txt_belegdat_, row++, 1);

    txt_belegnr_ = new forms::txt(this);
    txt_belegnr_->setObjectName(QStringLiteral("txt_belegnr"));
    // The upper limit is the largest signed 32-bit number.
    txt_belegnr_->setValidator(new QIntValidator(0, 2147483647, txt_belegnr_));
    cmdGetBelegNr_ = button(this, QStringLiteral("cmdGetBelegNr"), QStringLiteral("..."),
                            QStringLiteral("Nächste Belgenummer..."));
    entry->addWidget(label(QStringLiteral("Belegnummer")), row, 0);
    entry->addWidget(txt_belegnr_, row, 1);
    entry->addWidget(cmdGetBelegNr_, row++, 2);

    txt_buchtext_ = new forms::txt(this);
    txt_buchtext_->setObjectName(QStringLiteral("txt_buchtext"));
    txt_buchtext_->setMaxLength(50);
    cmdSelText_ = new forms::cmd_sel(this);
    cmdSelText_->setObjectName(QStringLiteral("cmdSelText"));
    cmdSelText_->_value = QStringLiteral("Buchtext");
    entry->addWidget(label(QStringLiteral("Buchungstext")), row, 0);
    entry->addWidget(txt_buchtext_, row, 1, 1, 2);
    entry->addWidget(cmdSelText_, row++, 3);

    // Builds one row with two lists for the same account, by number and by name, and ties them
    // together in an AccountPick. It captures row by reference and moves it on, so the order of
    // the calls fixes the order on screen.
    auto accountRow = [&](const QString& caption, const QString& name) {
        auto* byNumber = new QComboBox(this);
        byNumber->setObjectName(QStringLiteral("cbo_%1_nr").arg(name));
        auto* byName = new QComboBox(this);
        byName->setObjectName(QStringLiteral("cbo_%1_bez").arg(name));
        entry->addWidget(label(caption), row, 0);
        entry->addWidget(byNumber, row, 1);
        entry->addWidget(byName, row++, 2, 1, 2);
        return new AccountPick(byNumber, byName, this);
    };
    konto_ = accountRow(QStringLiteral("Konto"), QStringLiteral("konto"));
    gkonto_ = accountRow(QStringLiteral("Gegenkonto"), QStringLiteral("gkonto"));

    txt_betrag_ = new forms::txt(this);
    txt_betrag_->setObjectName(QStringLiteral("txt_betrag"));
    cmdBrutto_ = button(this, QStringLiteral("cmdBrutto"), QStringLiteral("B"),
                        QStringLiteral("Bruttobetrag berechnen..."));
    entry->addWidget(label(QStringLiteral("Betrag")), row, 0);
    entry->addWidget(txt_betrag_, row, 1);
    entry->addWidget(cmdBrutto_, row++, 2);

    lst_steuerart_ = new forms::cbo(this);
    lst_steuerart_->setObjectName(QStringLiteral("lst_steuerart"));
    lst_steuerart_->addItems(taxKinds());
    lst_steuerart_->setCurrentIndex(0);
    txt_stsatz_ = new forms::txt_reo(this);
    txt_stsatz_->setObjectName(QStringLiteral("txt_stsatz"));
    txt_stbetrag_ = new forms::txt_reo(this);
    txt_stbetrag_->setObjectName(QStringLiteral("txt_stbetrag"));
    entry->addWidget(label(QStringLiteral("Steuer")), row, 0);
    entry->addWidget(lst_steuerart_, row, 1);
    entry->addWidget(txt_stsatz_, row, 2);
    entry->addWidget(txt_stbetrag_, row++, 3);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto* cmdBuchen = button(this, QStringLiteral("cmdBuchen"), QStringLiteral("&Buchen"));
    auto* cmdEdit = button(this, QStringLiteral("cmdEdit"), QStringLiteral("B&earbeiten"));
    auto* cmdDel = button(this, QStringLiteral("cmdDelete"), QStringLiteral("&Löschen"));
    auto* cmdDiscard = button(this, QStringLiteral("cmdVerwerfen"), QStringLiteral("&Verwerfen"));
    auto* cmdPrintBtn = button(this, QStringLiteral("cmdPrint"), QStringLiteral("Journal"));
    auto* cmdFilterBtn =
        button(this, QStringLiteral("cmdFilter"), QString(), QStringLiteral("Filter bearbeiten..."));
    cmdFilterBtn->setIcon(pictureOr(QStringLiteral("filter.bmp"), QStyle::SP_FileDialogContentsView));
    auto* cmdAll = button(this, QStringLiteral("cmdAlle"), QString(), QStringLiteral("Alle Datensätze..."));
    cmdAll->setIcon(pictureOr(QStringLiteral("alle.bmp"), QStyle::SP_FileDialogListView));
    auto* cmdCloseBtn = button(this, QStringLiteral("cmdClose"), QStringLiteral("&Schließen"));
    auto* sort = new QGroupBox(QStringLiteral("Journal sortiert nach?"), this);
    sort->setObjectName(QStringLiteral("opgSort"));
    auto* sortLayout = new QHBoxLayout(sort);
    optBelegdat_ = new QRadioButton(QStringLiteral("Belegdatum"), sort);
    optBelegdat_->setObjectName(QStringLiteral("optBelegdat"));
    optBelegnr_ = new QRadioButton(QStringLiteral("Beleg-Nr."), sort);
    optBelegnr_->setObjectName(QStringLiteral("optBelegnr"));
    optBelegdat_->setChecked(true);
    sortLayout->addWidget(optBelegdat_);
    sortLayout->addWidget(optBelegnr_);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdBuchen, cmdEdit, cmdDel, cmdDiscard, cmdPrintBtn,
                                                      sort, cmdFilterBtn, cmdAll, cmdCloseBtn})
        buttons->addWidget(w);

    // activated reports only choices by the user. m_choose_buchart can therefore set the list
    // index itself without being called again.
    connect(lst_BuchArt_, &QComboBox::activated, this,
            [this](int i) { m_choose_buchart(lst_BuchArt_->itemData(i).toString()); });
    // Only the counter account is connected, because the tax kind comes from it. Picking in konto_
    // leaves the tax fields alone.
    connect(gkonto_, &AccountPick::picked, this, [this](int64_t nr) { m_get_kto_daten(nr); });
    // The rate has to be written before the tax is calculated, since m_ber_stbetrag reads it back
    // from txt_stsatz_.
    connect(lst_steuerart_, &QComboBox::activated, this, [this] {
        m_get_stsatz(lst_steuerart_->currentText());
        m_ber_stbetrag();
    });
    connect(txt_betrag_, &QLineEdit::editingFinished, this, [this] { (void)amountLeft(); });
    connect(cmdBrutto_, &QPushButton::clicked, this, [this] { cmdBrutto(); });
    connect(cmdGetBelegNr_, &QPushButton::clicked, this, [this] { cmdGetBelegNr(); });
    // The local button has the same name as the method and hides it, hence the explicit this->.
    connect(cmdBuchen, &QPushButton::clicked, this, [this] { (void)this->cmdBuchen(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { (void)cmdBearbeiten(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { (void)cmdDelete(); });
    connect(cmdDiscard, &QPushButton::clicked, this, [this] { m_init_control(); });
    connect(cmdPrintBtn, &QPushButton::clicked, this, [this] { (void)cmdPrint(); });
    connect(cmdFilterBtn, &QPushButton::clicked, this, [this] { cmdFilter(); });
    connect(cmdAll, &QPushButton::clicked, this, [this] { m_set_standardfilter(); });
    connect(cmdCloseBtn, &QPushButton::clicked, this, [this] { cmdClose(); });

    // Runs last because all three calls need finished controls and the open cursor. With no kind
    // chosen yet, m_enabled_ctrl leaves the counter account and the gross button usable.
    m_set_standardfilter();
    m_init_control();
    m_enabled_ctrl();
    resize(860, 560);
}

// The grid is a child widget and is deleted only in the base class destructor, after the member
// model_ is already gone. Detaching it here keeps the view from holding a destroyed model. The
// test covers a form whose constructor stopped early.
FrmBuchen::~FrmBuchen() {
    if (grdBuchung_)
        grdBuchung_->setModel(nullptr);
}

// Answers nullptr when the table is not open. Past create the cursor is there, which is why the
// other methods use it without a test.
engine::Cursor* FrmBuchen::buchung() const {
    return cursor(QStringLiteral("buchung"));
}

QString FrmBuchen::kind() const {
    return lst_BuchArt_->currentIndex() < 0 ? QString() : lst_BuchArt_->currentData().toString();
}

void FrmBuchen::setMoney(forms::txt* field, Money m) {
    field->setText(m.toString(2));
}

// Text that is no amount, an empty field included, reads as zero. Callers can therefore calculate
// without an error path, and amountLeft treats both cases as a missing amount.
Money FrmBuchen::money(const forms::txt* field) const {
    return Money::parse(field->text()).value_or(Money());
}

// Drops the user's own filter and goes back to the basic one: this booking year, buchtyp 0, and no
// rows with buchart "U". A failure is reported, and the cursor still moves to the first row.
void FrmBuchen::m_set_standardfilter() {
    using engine::Filter;
    userFilter_ = Filter();
    const Filter standard =
        Filter::equals(QStringLiteral("buchjahr"), Value(buchjahr_)) &&
        Filter::equals(QStringLiteral("buchtyp"), Value(0)) &&
        Filter::compare(QStringLiteral("buchart"), Filter::Op::Ne, Value(QStringLiteral("U")));
    if (engine::Status s = buchung()->setFilter(standard); !s)
        ui::showErrorBox(s.error(), QStringLiteral("m_set_standardfilter"));
    (void)buchung()->goTop();
}

// Applies a kind to the whole form. For "E" the caption becomes "Einnahme buchen", gkonto_ is
// filled with "E" and konto_ with "N"; for "T" both lists get "N". A code not in the list clears
// the choice and shows "Buchung?".
void FrmBuchen::m_choose_buchart(const QString& code) {
    const int at = lst_BuchArt_->findData(code);
    lst_BuchArt_->setCurrentIndex(at);
    static const QHash<QString, QString> captions = {
        {QStringLiteral("A"), QStringLiteral("Ausgabe buchen")},
        {QStringLiteral("E"), QStringLiteral("Einnahme buchen")},
        {QStringLiteral("T"), QStringLiteral("Transferbuchung")},
        {QStringLiteral("V"), QStringLiteral("Vortragsbuchung")}};
    lbl_buchart_->setText(at < 0 ? QStringLiteral("Buchung?")
                                 : captions.value(code, QStringLiteral("Buchen?")));
    // Has to follow setCurrentIndex, because m_enabled_ctrl reads the kind from the list and not
    // from code.
    m_enabled_ctrl();
    // A carry-forward has no counter account and so no VAT: no rate lookup would ever reset it.
    if (code == QLatin1String("V")) {
        lst_steuerart_->setCurrentIndex(0);
        setMoney(txt_stsatz_, Money());
        setMoney(txt_stbetrag_, Money());
    }
    engine::Database& db = session().database();
    // For "V" neither branch runs and the counter list keeps its old entries, but m_enabled_ctrl
    // has already disabled it.
    if (code == QLatin1String("A") || code == QLatin1String("E"))
        gkonto_->fill(db, code);
    else if (code == QLatin1String("T"))
        gkonto_->fill(db, QStringLiteral("N"));
    konto_->fill(db, QStringLiteral("N"));
}

// Switches the tax list only off, never on. Whether it may be used depends on the tax kind, so
// m_get_stsatz enables it once an account or kind is known.
void FrmBuchen::m_enabled_ctrl() {
    const QString k = kind();
    const bool carry = k == QLatin1String("V");
    const bool transfer = k == QLatin1String("T");
    gkonto_->setEnabled(!carry);
    cmdBrutto_->setEnabled(!carry && !transfer);
    if (carry || transfer)
        lst_steuerart_->setEnabled(false);
}

// Carries the tax kind of the picked account over into the form. An unknown account, a null kind
// or a failed read changes nothing, so the previous kind and rate stay.
void FrmBuchen::m_get_kto_daten(int64_t kontonr) {
    auto art = session().database().queryValue(
        QStringLiteral("SELECT steuerart FROM area.konten WHERE kontonr = ? ORDER BY rowid LIMIT 1"),
        {Value(kontonr)});
    if (!art || art->isNull())
        return;
    // The kind is trimmed because the list is searched for the exact text. Without a match the
    // selection stays, while the rate below is still looked up with the account's text.
    const int at = lst_steuerart_->findText(art->toText().trimmed());
    if (at >= 0)
        lst_steuerart_->setCurrentIndex(at);
    m_get_stsatz(art->toText().trimmed());
}

// Reads the rate table afresh on each call, so rates changed meanwhile take effect. The row is
// chosen by the document date; a date that cannot be read is passed on as an empty one.
void FrmBuchen::m_get_stsatz(const QString& steuerart) {
    rates_ = readRateRows(session().database());
    const engine::Date date =
        engine::Date::parseGerman(txt_belegdat_->text()).value_or(engine::Date::empty());
    const std::optional<RateRow> row = rateRowFor(rates_, date);
    const bool takesRate = rateKindOf(steuerart) != RateKind::None;
    // The rate is zero when no row fits the date or the kind takes no rate. m_ber_stbetrag then
    // works with zero instead of a rate left from the previous choice.
    setMoney(txt_stsatz_, row && takesRate ? rateOf(*row, steuerart) : Money());
    lst_steuerart_->setEnabled(takesRate);
}

// Treats the amount field as gross, so the tax is contained in it and the amount itself is not
// changed.
void FrmBuchen::m_ber_stbetrag() {
    setMoney(txt_stbetrag_, taxFromGross(money(txt_betrag_), money(txt_stsatz_)));
}

// Runs when the amount field is left or Enter is pressed. It demands an amount other than zero,
// rewrites it with two decimals and recalculates the tax.
bool FrmBuchen::amountLeft() {
    // A hidden form, for example one that is closing, can still lose focus. It must not raise the
    // message then.
    if (!isVisible())
        return true;
    if (money(txt_betrag_).isZero()) {
        ui::messageBox(QStringLiteral("Betrag fehlt."), QStringLiteral("Hinweis"), ui::Icon::Information);
        // Delayed until the current focus change is over, since setting the focus right away would
        // be overtaken by it.
        QTimer::singleShot(0, txt_betrag_, [field = txt_betrag_] { field->setFocus(); });
        return false;
    }
    setMoney(txt_betrag_, money(txt_betrag_));
    m_ber_stbetrag();
    return true;
}

// Takes the typed amount as net and replaces it with the gross amount. For 100.00 with a tax of
// 19.00 from taxOnNet, the tax field gets 19.00 and the amount 119.00. Clicking the button first
// triggers amountLeft, whose tax figure is overwritten here.
void FrmBuchen::cmdBrutto() {
    const Money rate = money(txt_stsatz_);
    // Without a positive rate there is nothing to add, so both fields stay as typed.
    if (rate <= Money())
        return;
    const Money net = money(txt_betrag_);
    const Money tax = taxOnNet(net, rate);
    setMoney(txt_stbetrag_, tax);
    setMoney(txt_betrag_, net + tax);
}

// Only proposes a number in the field; the user can still change it. If the lookup fails, the old
// number and the focus stay where they were.
void FrmBuchen::cmdGetBelegNr() {
    auto next = journal_->nextBelegnr();
    if (!next) {
        ui::showErrorBox(next.error(), QStringLiteral("cmdGetBelegNr"));
        return;
    }
    txt_belegnr_->setText(QString::number(*next));
    txt_buchtext_->setFocus();
}

// Empties the entry fields for the next booking and also serves "Verwerfen". Booking kind and
// accounts stay chosen. Setting texts from code does not emit editingFinished, so the zero amount
// raises no message from amountLeft.
void FrmBuchen::m_init_control() {
    txt_belegdat_->clear();
    txt_buchtext_->clear();
    txt_belegnr_->setText(QStringLiteral("0"));
    setMoney(txt_betrag_, Money());
    setMoney(txt_stbetrag_, Money());
    // The tax kind stays for the next booking, and its rate with it.
    editId_ = 0;
    // Cleared together with editId_, so that nothing of a booking taken up for editing carries
    // over into the next entry.
    readBack_.reset();
    lst_BuchArt_->setFocus();
}

} // namespace dues
