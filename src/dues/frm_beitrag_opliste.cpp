/*
 * Offers the list of open items for one booking year or for all and prints it. create() reads the
 * years first and fills them into the form; cmdDo_Click turns the selection into the arguments of
 * openVopBeitrag and prints the cursor it gets. The "Alle" entry carries no data, and that absence
 * is what stands for "no year filter" between the two.
 */
#include "dues/frm_beitrag_opliste.h"

#include "dues/beitrag_listen.h"
#include "dues/frm_beitrag_liste.h"
#include "dues/sollstorno.h"
#include "forms/controls.h"
#include "forms/list_output.h"
#include "report/CursorSource.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace dues {

namespace {
const QString kCaption = QStringLiteral("OP-Liste");
}

// Returns null after showing the error when the years cannot be read; at that point no form exists
// yet, so nothing has to be deleted. The form has no parent, so whoever receives it has to see to
// its deletion.
FrmBeitragOpliste* FrmBeitragOpliste::create(engine::Database& db) {
    auto years = bookingYears(db);
    if (!years) {
        ui::showErrorBox(years.error(), QStringLiteral("frm_beitrag_opliste.init"));
        return nullptr;
    }
    auto* form = new FrmBeitragOpliste(db);
    // The year is stored as item data beside its text, which is what cmdDo_Click reads back.
    for (int y : *years)
        form->txt_buchjahr_->addItem(QString::number(y), y);
    // Selects the last year of the list. Without years only "Alle" is there, the count is 1 and
    // position 0 is chosen.
    form->txt_buchjahr_->setCurrentIndex(form->txt_buchjahr_->count() - 1);
    return form;
}

FrmBeitragOpliste::FrmBeitragOpliste(engine::Database& db) : db_(db) {
    setObjectName(QStringLiteral("frm_beitrag_opliste"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    txt_buchjahr_ = new forms::cbo(this);
    txt_buchjahr_->setObjectName(QStringLiteral("txt_buchjahr"));
    // Added before create() appends the years, so it stays at the top, and without item data.
    txt_buchjahr_->addItem(QStringLiteral("Alle"));
    lst_sort_ = new forms::cbo(this);
    lst_sort_->setObjectName(QStringLiteral("lst_sort"));
    lst_sort_->addItems({QStringLiteral("Betragsart"), QStringLiteral("Name")});
    // Preselects "Name"; cmdDo_Click only asks whether position 0, "Betragsart", is chosen.
    lst_sort_->setCurrentIndex(1);
    lst_Sortfolge_ = sortfolgeBox(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new forms::lbl(QStringLiteral("Buchungsjahr"), this), 0, 0);
    grid->addWidget(txt_buchjahr_, 0, 1);
    grid->addWidget(new forms::lbl(QStringLiteral("Sortieren nach"), this), 1, 0);
    grid->addWidget(lst_sort_, 1, 1);
    grid->addWidget(new forms::lbl(QStringLiteral("Sortierfolge"), this), 2, 0);
    grid->addWidget(lst_Sortfolge_, 2, 1);
    auto* cmdDo = new QPushButton(QStringLiteral("Ausführen"), this);
    cmdDo->setObjectName(QStringLiteral("cmdDo"));
    connect(cmdDo, &QPushButton::clicked, this, [this] { cmdDo_Click(); });
    auto* close = new forms::cmd_exit(this);
    close->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDo);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void FrmBeitragOpliste::cmdDo_Click() {
    // currentData() is invalid for "Alle", which becomes nullopt below; the entry "2023" gives the
    // number 2023.
    const QVariant year = txt_buchjahr_->currentData();
    engine::DataSession session(db_);
    auto cursor = openVopBeitrag(session, year.isValid() ? std::optional<int>(year.toInt()) : std::nullopt,
                                 QDate::currentDate().year(), lst_sort_->currentIndex() == 0,
                                 lst_Sortfolge_->currentIndex() == 1);
    if (!cursor) {
        ui::showErrorBox(cursor.error(), QStringLiteral("frm_beitrag_opliste.cmdDo"));
        return;
    }
    // As long as the result has no rows, the user gets a message and nothing is printed.
    if ((*cursor)->rowCount() == 0) {
        ui::messageBox(QStringLiteral("Liste enthält keine Daten."), kCaption, ui::Icon::Information);
        return;
    }
    // Reads from the cursor opened in `session`, so both must last until printList returns.
    report::CursorSource rows(**cursor);
    forms::printList(QStringLiteral("beitrag_op"), QStringLiteral("BeitragOP.pdf"), rows,
                     forms::clubContext(db_), false);
}

} // namespace dues
