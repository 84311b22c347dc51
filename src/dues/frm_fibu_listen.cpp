/*
 * Turns the user's selection of list type, account and sort order into a ListChoice and prints the
 * list it describes. Selecting a type refills the accounts through m_fill_konten(). The button
 * goes through cmdListe(), which sends the type number to one of the m_print methods; these all
 * end in printList(), where the cursor is built, checked for rows and handed to the report. The
 * booking year is read once in create() and stays fixed for the life of the form.
 */
#include "dues/frm_fibu_listen.h"

#include "app/app.h"
#include "dues/fibu_common.h"
#include "engine/Database.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace dues {

namespace {

// Marks the row for all accounts, and choice() compares against it. Real accounts are written
// without leading zeros, so even account 0 appears as "0" and cannot be mistaken for it.
const QString kAllAccounts = QStringLiteral("000000");

} // namespace

QWidget* FrmFibuListen::create(engine::Database& db) {
    auto year = db.queryValue(QStringLiteral("SELECT buchjahr FROM area.feinst ORDER BY rowid LIMIT 1"));
    // The year goes into the window title and every choice, so the form is not built when it
    // cannot be read.
    if (!year) {
        ui::showErrorBox(year.error(), QStringLiteral("frm_fibu_listen.Load"));
        return nullptr;
    }
    return new FrmFibuListen(db, int(year->toInt()));
}

FrmFibuListen::FrmFibuListen(engine::Database& db, int buchjahr) : forms::EditBase(db), buchjahr_(buchjahr) {
    setObjectName(QStringLiteral("frm_fibu_listen"));
    setWindowTitle(QStringLiteral("Auswertungen Buchungsjahr: %1").arg(buchjahr_));
    // The hook gets the addresses of both members, not their present values, so what printList()
    // stores shortly before printing is what counts.
    oPRN =
        printHookWithValues(*this, {{QStringLiteral("_ve"), &_ve}, {QStringLiteral("_rptitel"), &_rptitel}});

    auto* layout = new QGridLayout(this);
    auto* types = new QGroupBox(QStringLiteral("Listentyp..."), this);
    auto* typesLayout = new QVBoxLayout(types);
    lstListTyp_ = new QListWidget(types);
    lstListTyp_->setObjectName(QStringLiteral("lstListTyp"));
    for (const ListType& t : listTypes()) {
        auto* item = new QListWidgetItem(t.name, lstListTyp_);
        // The type number travels with the item, so the position in the list need not match the
        // number.
        item->setData(Qt::UserRole, t.number);
    }
    typesLayout->addWidget(lstListTyp_);
    layout->addWidget(types, 0, 0);

    lstKonten_ = new QTreeWidget(this);
    lstKonten_->setObjectName(QStringLiteral("lstKonten"));
    lstKonten_->setColumnCount(2);
    lstKonten_->setHeaderLabels({QStringLiteral("Konto"), QStringLiteral("Bezeichnung")});
    lstKonten_->setRootIsDecorated(false);
    layout->addWidget(lstKonten_, 0, 1);

    auto* sort = new QGroupBox(this);
    sort->setObjectName(QStringLiteral("opgSort"));
    auto* sortLayout = new QHBoxLayout(sort);
    optBelegdat_ = new QRadioButton(QStringLiteral("Belegdatum"), sort);
    optBelegdat_->setObjectName(QStringLiteral("optBelegdat"));
    optBelegnr_ = new QRadioButton(QStringLiteral("Beleg-Nr."), sort);
    optBelegnr_->setObjectName(QStringLiteral("optBelegnr"));
    optBelegdat_->setChecked(true);
    sortLayout->addWidget(optBelegdat_);
    sortLayout->addWidget(optBelegnr_);
    layout->addWidget(sort, 1, 0);

    auto* buttons = new QHBoxLayout;
    auto* cmdListe = new QPushButton(QStringLiteral("Liste erstellen"), this);
    cmdListe->setObjectName(QStringLiteral("cmdListe"));
    auto* cmdCloseBtn = new QPushButton(QStringLiteral("Schließen"), this);
    cmdCloseBtn->setObjectName(QStringLiteral("cmdClose"));
    buttons->addStretch(1);
    buttons->addWidget(cmdListe);
    buttons->addWidget(cmdCloseBtn);
    layout->addLayout(buttons, 1, 1);
    layout->setColumnStretch(1, 1);

    connect(lstListTyp_, &QListWidget::currentRowChanged, this, [this] { m_fill_konten(); });
    connect(cmdListe, &QPushButton::clicked, this, [this] { (void)this->cmdListe(); });
    connect(cmdCloseBtn, &QPushButton::clicked, this, [this] { cmdClose(); });

    // No type has been picked yet, so this first call puts in the row for all accounts that
    // choice() expects to find.
    m_fill_konten();
    resize(640, 360);
}

int FrmFibuListen::chosenType() const {
    const QListWidgetItem* item = lstListTyp_->currentItem();
    // The 0 stands for nothing chosen; cmdListe() answers it with a message in its default branch.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void FrmFibuListen::m_fill_konten() {
    lstKonten_->clear();
    auto* all = new QTreeWidgetItem(lstKonten_, {kAllAccounts, QStringLiteral("Alle Konten")});
    const ListType* t = listType(chosenType());
    // A type without an account kind cannot be narrowed, so its list keeps only the row for all
    // accounts.
    if (t && !t->kontoart.isEmpty()) {
        auto rows = session().database().query(
            QStringLiteral("SELECT kontonr, kontobez FROM area.konten WHERE kontoart = ? ORDER BY rowid"),
            {engine::Value(t->kontoart)});
        if (!rows)
            ui::showErrorBox(rows.error(), QStringLiteral("m_fill_konten"));
        else
            for (const engine::Row& r : *rows)
                new QTreeWidgetItem(lstKonten_, {QString::number(r[0].toInt()), r[1].toText().trimmed()});
    }
    // Done last and also after a failed query, so an account picked for the previous type never
    // carries over to the new one.
    lstKonten_->setCurrentItem(all);
}

ListChoice FrmFibuListen::choice() const {
    ListChoice c;
    c.type = chosenType();
    c.buchjahr = buchjahr_;
    const QTreeWidgetItem* account = lstKonten_->currentItem();
    // For all accounts konto keeps its default; a row reading "1200" sets it to 1200.
    if (account && account->text(0) != kAllAccounts)
        c.konto = account->text(0).toLongLong();
    // The sort buttons stay usable for every type but count only for 1, 2 and 4. With type 7
    // chosen and "Beleg-Nr." checked the flag is still false.
    c.byBelegnr = (c.type == 1 || c.type == 2 || c.type == 4) && optBelegnr_->isChecked();
    return c;
}

bool FrmFibuListen::cmdListe() {
    // Types that share a method still give different lists, because choice() reads the type number
    // again and printList() works from that.
    switch (chosenType()) {
    case 1:
        return m_print_f_buchungen();
    case 2:
    case 4:
        return m_print_ea_buchungen();
    case 3:
    case 5:
    case 6:
        return m_print_ea_konten();
    case 7:
        return m_print_ea_monat();
    case 8:
        return m_print_ust_buchung(QStringLiteral("U"));
    case 9:
        return m_print_ust_buchung(QStringLiteral("V"));
    case 10:
        return m_print_ust_monat();
    default:
        ui::messageBox(QStringLiteral("Keine Liste gewählt."), QStringLiteral("Auswertung"),
                       ui::Icon::Information);
        return false;
    }
}

bool FrmFibuListen::m_print_f_buchungen() {
    return printList(choice());
}

bool FrmFibuListen::m_print_ea_buchungen() {
    return printList(choice());
}

bool FrmFibuListen::m_print_ea_konten() {
    return printList(choice());
}

bool FrmFibuListen::m_print_ea_monat() {
    return printList(choice());
}

bool FrmFibuListen::m_print_ust_buchung(const QString& kind) {
    ListChoice c = choice();
    // The type follows from the argument, not from the selected row: "U" gives 8, anything else 9.
    // Year and account still come from the form.
    c.type = kind == QLatin1String("U") ? 8 : 9;
    return printList(c);
}

bool FrmFibuListen::m_print_ust_monat() {
    return printList(choice());
}

// The type must be one that listType() knows, as its entry is dereferenced for the report. Returns
// false when the cursor cannot be built or a row list is empty, otherwise what the print dialog
// reports.
bool FrmFibuListen::printList(const ListChoice& c) {
    auto cursor = openListCursor(session(), c);
    if (!cursor) {
        ui::showErrorBox(cursor.error(), QStringLiteral("frm_fibu_listen.Liste"));
        return false;
    }
    // Only row lists stop here when empty; the other types go on to the report even without rows.
    if (isRowList(c.type) && (*cursor)->rowCount() == 0) {
        ui::messageBox(QStringLiteral("Keine Daten verfügbar."), QStringLiteral("Buchen"),
                       ui::Icon::Information);
        return false;
    }
    // Both texts must be set before printWith(), since the print hook refers to these members.
    _ve = clubLongName(session().database());
    _rptitel = listTitle(c);
    // The fields of this list's cursor are published on the application object when there is one.
    // The cursor is then selected, so that it is the current one when printing starts.
    if (app::hasOApp())
        app::oApp()._felder = (*cursor)->layout().fields;
    (void)session().select((*cursor)->alias());
    return forms::printWith(oPRN, listType(c.type)->report, {});
}

void FrmFibuListen::cmdClose() {
    restoreModeToolbar();
    release();
}

} // namespace dues
