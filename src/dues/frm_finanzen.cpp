/*
 * Shows the bookings of one account for the booking year, read-only, with their sum. The tree on
 * the left is filled once from the accounts, and each node's key carries the account kind and
 * number. NodeClick() takes that key apart and builds a filter, which m_set_standardfilter()
 * applies both to the form's own cursor and to a sum query, so grid and total describe the same
 * rows. m_fill_tree() and NodeClick() must therefore agree on the layout of the key.
 */
#include "dues/frm_finanzen.h"

#include "dues/fibu_common.h"
#include "dues/fibu_journal_model.h"
#include "engine/Database.h"
#include "forms/buttonbar.h"
#include "forms/money_picture.h"
#include "forms/tree_nodes.h"
#include "ui/ErrorBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace dues {

using engine::Filter;
using engine::Value;

namespace {

// The number is stored with the node and also picks its icon; imageOf() treats everything but the
// group number as an account.
constexpr int kGroupImage = 1;
constexpr int kAccountImage = 2;

QIcon imageOf(int image) {
    return forms::graphicsPicture(image == kGroupImage ? QStringLiteral("fibu_gruppe.png")
                                                       : QStringLiteral("fibu_konto.png"));
}

QTreeWidgetItem* addImagedNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& key,
                               const QString& text, int image) {
    QTreeWidgetItem* node = forms::addNode(tree, parent, key, text, image);
    // addNode() may return no node, and this null is passed on because m_fill_tree() uses it to
    // try another key. The search control is told only about nodes that exist.
    if (node) {
        node->setIcon(0, imageOf(image));
        forms::treesearch::noteAdded(node);
    }
    return node;
}

} // namespace

QWidget* FrmFinanzen::create(engine::Database& db) {
    auto year = db.queryValue(QStringLiteral("SELECT buchjahr FROM area.feinst ORDER BY rowid LIMIT 1"));
    if (!year) {
        ui::showErrorBox(year.error(), QStringLiteral("frm_finanzen.Load"));
        return nullptr;
    }
    auto* form = new FrmFinanzen(db, int(year->toInt()));
    // A constructor cannot return a failure, so the missing cursor is the sign that opening
    // failed. The user has already seen the error, and the half-built form is deleted here.
    if (!form->buchung()) {
        delete form;
        return nullptr;
    }
    return form;
}

FrmFinanzen::FrmFinanzen(engine::Database& db, int buchjahr) : forms::EditBase(db), buchjahr_(buchjahr) {
    setObjectName(QStringLiteral("frm_finanzen"));
    setWindowTitle(QStringLiteral("Kontenanzeige: %1").arg(buchjahr_));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    // Its own cursor on the bookings, apart from the journal's.
    auto opened = session().openTable(engine::kAreaSchema, QStringLiteral("buchung"),
                                      QStringLiteral("buchung_finanzen"));
    // Stops before any control exists; create() then discards the form, and the destructor has to
    // cope with a null grid.
    if (!opened) {
        ui::showErrorBox(opened.error(), QStringLiteral("frm_finanzen.Load"));
        return;
    }

    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(this);
    layout->addWidget(split, 1);

    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    oTree_ = new QTreeWidget(left);
    oTree_->setObjectName(QStringLiteral("oTree"));
    oTree_->setHeaderHidden(true);
    leftLayout->addWidget(oTree_, 1);
    treesearch_ = new forms::treesearch(left);
    treesearch_->setObjectName(QStringLiteral("Treesearch1"));
    leftLayout->addWidget(treesearch_);

    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    grdBuchung_ = new QTableView(right);
    grdBuchung_->setObjectName(QStringLiteral("grdBuchung"));
    grdBuchung_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = std::make_unique<JournalModel>(*buchung());
    // The grid starts no editor and the model takes no edits, so the bookings can only be looked
    // at here.
    model_->setReadOnly(true);
    model_->useJournalColumns();
    connectGrid(grdBuchung_, model_.get());
    grdBuchung_->horizontalHeader()->setStretchLastSection(true);
    rightLayout->addWidget(grdBuchung_, 1);

    auto* bottom = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Saldo / Summe:"), right);
    txtSumme_ = new QLineEdit(right);
    txtSumme_->setObjectName(QStringLiteral("txtSumme"));
    txtSumme_->setReadOnly(true);
    txtSumme_->setAlignment(Qt::AlignRight);
    label->setBuddy(txtSumme_);
    auto* cmdCloseBtn = new QPushButton(QStringLiteral("Schließen"), right);
    cmdCloseBtn->setObjectName(QStringLiteral("cmdClose"));
    bottom->addWidget(label);
    bottom->addWidget(txtSumme_);
    bottom->addStretch(1);
    bottom->addWidget(cmdCloseBtn);
    rightLayout->addLayout(bottom);
    split->setStretchFactor(1, 1);

    connect(oTree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { NodeClick(node); });
    connect(cmdCloseBtn, &QPushButton::clicked, this, [this] { cmdClose(); });

    // A condition no row meets: the grid starts empty with the sum 0.
    m_set_standardfilter(Filter::isNull(QStringLiteral("id")));
    m_fill_tree();
    resize(900, 560);
}

FrmFinanzen::~FrmFinanzen() {
    // The model is destroyed with the members, before the base class deletes the grid, so the grid
    // is detached first.
    if (grdBuchung_)
        grdBuchung_->setModel(nullptr);
}

engine::Cursor* FrmFinanzen::buchung() const {
    return cursor(QStringLiteral("buchung_finanzen"));
}

void FrmFinanzen::showEvent(QShowEvent* e) {
    forms::EditBase::showEvent(e);
    // The viewer fills the main window, without minimise or maximise button.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
        if (QMdiArea* area = sub->mdiArea())
            sub->setGeometry(area->viewport()->rect());
        // Qt hides a window when its flags change, so it has to be shown again after the button
        // hint is removed.
        sub->show();
    }
}

void FrmFinanzen::m_fill_tree() {
    oTree_->clear();
    const struct {
        const char* key;
        const char* text;
    } groups[] = {{"N_", "Finanzkonten"}, {"E_", "Einnahmekonten"}, {"A_", "Ausgabekonten"}};
    // The groups must exist before the accounts, which look up their parent by kind plus
    // underscore: kind "E" finds "E_".
    for (const auto& g : groups)
        addImagedNode(oTree_, nullptr, QString::fromLatin1(g.key), QString::fromUtf8(g.text), kGroupImage);
    auto rows = session().database().query(QStringLiteral(
        "SELECT kontoart, kontonr, kontobez FROM area.konten WHERE kontoart IN ('N', 'E', 'A') "
        "ORDER BY kontoart, kontonr, rowid"));
    if (!rows) {
        ui::showErrorBox(rows.error(), QStringLiteral("m_fill_tree"));
        return;
    }
    for (const engine::Row& r : *rows) {
        const QString kind = r[0].toText().trimmed();
        const int64_t nr = r[1].toInt();
        QTreeWidgetItem* group = forms::findNode(oTree_, kind + u'_');
        // The number is padded to eight digits so that it sits at a fixed place in the key: kind
        // "E" and account 4100 give "E00004100_". The visible text pads with blanks instead, which
        // lines the numbers up on the right.
        const QString key = QStringLiteral("%1%2_").arg(kind).arg(nr, 8, 10, QLatin1Char('0'));
        const QString text = QStringLiteral("%1 - %2").arg(nr, 8).arg(r[2].toText().trimmed());
        QTreeWidgetItem* node = addImagedNode(oTree_, group, key, text, kAccountImage);
        // An account number that occurs twice would get a key already in use. The loop then tries
        // "E00004100_2", "E00004100_3" and so on until a node is created. The suffix comes after
        // the part NodeClick() reads, so such nodes show the same bookings.
        for (int n = 2; !node; ++n)
            node = addImagedNode(oTree_, group, key + QString::number(n), text, kAccountImage);
    }
    oTree_->expandAll();
}

void FrmFinanzen::NodeClick(QTreeWidgetItem* node) {
    const QString key = forms::nodeKey(node);
    // Group keys such as "N_" have two characters and name no account; a click on one leaves grid
    // and sum as they are.
    if (key.size() <= 2)
        return;
    const QString kind = key.left(1);
    // Takes the eight digits after the kind letter: "E00004100_" gives "00004100" and so 4100.
    // This holds for account numbers of at most eight digits.
    const int64_t nr = key.mid(1, 8).toLongLong();
    Filter filter = Filter::equals(QStringLiteral("buchjahr"), Value(buchjahr_)) &&
                    Filter::equals(QStringLiteral("konto"), Value(nr));
    // Finance accounts show the rows with buchtyp 0. Income and expense accounts show those above
    // 0 whose buchart is also the clicked kind, so for account 4100 under "E" a row with buchart
    // "A" stays out.
    if (kind == QLatin1String("N"))
        filter = filter && Filter::equals(QStringLiteral("buchtyp"), Value(0));
    else
        filter = filter && Filter::compare(QStringLiteral("buchtyp"), Filter::Op::Gt, Value(0)) &&
                 Filter::equals(QStringLiteral("buchart"), Value(kind));
    m_set_standardfilter(filter);
    m_show_column(kind != QLatin1String("N"));
}

// Needs an open cursor. The filter is set before moving to the first row, so that the move lands
// on a matching one, and it is skipped if setting the filter failed.
void FrmFinanzen::m_set_standardfilter(const Filter& filter) {
    engine::Status s = buchung()->setFilter(filter);
    if (s)
        s = buchung()->goTop();
    // The database adds up the rows from the filter's own condition and parameters, so the grid
    // need not be walked. Without a match sum() would be NULL; coalesce turns that into 0.
    auto sum = session().database().queryValue(
        QStringLiteral("SELECT coalesce(sum(betrag), 0) FROM area.buchung WHERE ") + filter.sql(),
        filter.params());
    // A cursor error is reported ahead of a query error. In both cases the old sum stays in summe_
    // and in the field.
    if (!s || !sum) {
        ui::showErrorBox(s ? sum.error() : s.error(), QStringLiteral("m_set_standardfilter"));
        return;
    }
    // The sum arrives as a whole number of money units and is taken over without rounding.
    summe_ = engine::Money::fromUnits(sum->toInt());
    txtSumme_->setText(forms::moneyPicture(summe_).trimmed());
}

void FrmFinanzen::m_show_column(bool show) {
    // The tax columns lie side by side from kFirstTaxColumn on. They are hidden for finance
    // accounts and come back with the next income or expense account.
    for (int i = 0; i < JournalModel::kTaxColumns; ++i)
        grdBuchung_->setColumnHidden(JournalModel::kFirstTaxColumn + i, !show);
}

void FrmFinanzen::cmdClose() {
    restoreModeToolbar();
    release();
}

} // namespace dues
