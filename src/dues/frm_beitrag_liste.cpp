/*
 * Builds the dialog in code and prints two lists from it. Each print method opens its own session,
 * has a cursor built in it, wraps that in a CursorSource and hands it to forms::printList; errors
 * end in a message box. The choices travel as plain numbers, radio button ids and combo box
 * positions cast to enums, so the order of the captions is part of the logic.
 */
#include "dues/frm_beitrag_liste.h"

#include "dues/beitrag_listen.h"
#include "engine/DataSession.h"
#include "forms/controls.h"
#include "forms/list_output.h"
#include "report/CursorSource.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QButtonGroup>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dues {

namespace {
const QString kCaption = QStringLiteral("Betragsübersicht");
}

// Position 0 is ascending and 1 descending; this form and the OP list both test for position 1, so
// the two entries must not be swapped.
QComboBox* sortfolgeBox(QWidget* parent) {
    auto* box = new forms::cbo(parent);
    box->setObjectName(QStringLiteral("lst_Sortfolge"));
    box->addItems({QStringLiteral("Aufsteigend"), QStringLiteral("Absteigen")});
    return box;
}

// Keeps only a reference to the database, which therefore has to outlive the form.
FrmBeitragListe::FrmBeitragListe(engine::Database& db, QWidget* parent) : QWidget(parent), db_(db) {
    setObjectName(QStringLiteral("frm_beitrag_liste"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    optWahl_ = new QButtonGroup(this);
    auto* options = new QVBoxLayout;
    // Ids count from 1, "Bankabbucher" to "Alle" as 4, and cmdDo_Click casts the checked id
    // straight to BetragWahl. A new or moved caption has to be matched there.
    int id = 1;
    for (const char* caption : {"Bankabbucher", "Barzahler", "Beitragsfrei", "Alle"}) {
        auto* option = new QRadioButton(QString::fromUtf8(caption), this);
        option->setObjectName(QStringLiteral("optWahl%1").arg(id));
        // The id goes up only after its use here, so the button named optWahl1 also has id 1.
        optWahl_->addButton(option, id++);
        options->addWidget(option);
    }
    // button() gives null for an id not in the group, so the value of BetragWahl::Alle must be one
    // of those given out above.
    optWahl_->button(int(BetragWahl::Alle))->setChecked(true);

    txt_austritt_ = new forms::txt(this);
    txt_austritt_->setObjectName(QStringLiteral("txt_austritt"));
    txt_austritt_->setText(engine::Date::fromQDate(QDate::currentDate()).toGerman());
    auto* leaving = new QHBoxLayout;
    leaving->addWidget(new forms::lbl(QStringLiteral("Austritte nach dem"), this));
    leaving->addWidget(txt_austritt_);
    leaving->addWidget(new forms::lbl(QStringLiteral("aufführen."), this));

    lst_sort_ = new forms::cbo(this);
    lst_sort_->setObjectName(QStringLiteral("lst_sort"));
    lst_sort_->addItems(
        {QStringLiteral("Geburtsjahr (Alter)"), QStringLiteral("Beitrag"), QStringLiteral("Name")});
    // Preselects "Name". The position is later cast to BetragSort, so the entries have to follow
    // that enum's order.
    lst_sort_->setCurrentIndex(2);
    lst_Sortfolge_ = sortfolgeBox(this);
    auto* sort = new QGridLayout;
    sort->addWidget(new forms::lbl(QStringLiteral("Sortieren nach"), this), 0, 0);
    sort->addWidget(lst_sort_, 0, 1);
    sort->addWidget(new forms::lbl(QStringLiteral("Sortierfolge"), this), 1, 0);
    sort->addWidget(lst_Sortfolge_, 1, 1);

    auto* cmdDo = new QPushButton(QStringLiteral("Ausführen"), this);
    cmdDo->setObjectName(QStringLiteral("cmdDo"));
    // With `this` as context object the connection ends together with the form, so the lambda
    // cannot run on a destroyed one.
    connect(cmdDo, &QPushButton::clicked, this, [this] { cmdDo_Click(); });
    auto* command1 = new QPushButton(QStringLiteral("Zahlerliste"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    connect(command1, &QPushButton::clicked, this, [this] { m_liste_zahler(); });
    auto* close = new forms::cmd_exit(this);
    close->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDo);
    buttons->addWidget(command1);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(leaving);
    layout->addLayout(sort);
    layout->addLayout(buttons);
}

void FrmBeitragListe::cmdDo_Click() {
    // Empty and unreadable input both end as an empty date, so the one check below catches either;
    // the focus then goes back to the field.
    const engine::Date austritt =
        engine::Date::parseGerman(txt_austritt_->text().trimmed()).value_or(engine::Date());
    if (!austritt.hasValue()) {
        ui::messageBox(QStringLiteral("Austrittsdatum muss angegeben werden."), QStringLiteral("Fehler"),
                       ui::Icon::Information);
        txt_austritt_->setFocus();
        return;
    }
    BetragUebRun run;
    // One button is checked from the start and the group is exclusive by default, so checkedId()
    // does not return -1 here.
    run.wahl = BetragWahl(optWahl_->checkedId());
    run.austritt = austritt;
    run.sort = BetragSort(lst_sort_->currentIndex());
    run.descending = lst_Sortfolge_->currentIndex() == 1;
    run.currentYear = QDate::currentDate().year();
    // Local to this call: session and cursor have to stay alive until printList has read the rows.
    engine::DataSession session(db_);
    auto cursor = openCurBetrag(session, run);
    if (!cursor) {
        ui::showErrorBox(cursor.error(), QStringLiteral("frm_beitrag_liste.cmdDo"));
        return;
    }
    // An empty result gets a message instead of a printout without rows.
    if ((*cursor)->rowCount() == 0) {
        ui::messageBox(QStringLiteral("Bericht enthält keine Daten."), kCaption, ui::Icon::Information);
        return;
    }
    report::CursorSource rows(**cursor);
    forms::printList(QStringLiteral("betrag_ueb"), QStringLiteral("BetragUebersicht.pdf"), rows,
                     forms::clubContext(db_));
}

// Uses none of the form's choices: payment, leaving date and sorting act on the overview only.
void FrmBeitragListe::m_liste_zahler() {
    engine::DataSession session(db_);
    auto cursor = openCurZahler(session);
    if (!cursor) {
        ui::showErrorBox(cursor.error(), QStringLiteral("frm_beitrag_liste.m_liste_zahler"));
        return;
    }
    report::CursorSource rows(**cursor);
    forms::printList(QStringLiteral("beitrag_zahler"), QStringLiteral("BeitragZahler.pdf"), rows,
                     forms::clubContext(db_));
}

} // namespace dues
