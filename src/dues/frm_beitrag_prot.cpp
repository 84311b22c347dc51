/*
 * Lists the posting groups of a booking year and, depending on the mode, prints or cancels them.
 * create opens the form only when postings exist, load fills the year list, and _fill_solldat
 * reads the groups of the chosen year into groups_ with one row for each. A row carries its index
 * into groups_, so rows and vector have to be rebuilt together; chosenGroups uses these indexes to
 * turn marked rows back into groups. cmdDo_Click then follows storno_ to the print query or to the
 * cancellation, which reads the list again when it succeeds.
 */
#include "dues/frm_beitrag_prot.h"

#include "engine/Cursor.h"
#include "engine/DataSession.h"
#include "engine/Sql.h"
#include "forms/controls.h"
#include "forms/list_output.h"
#include "report/CursorSource.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace dues {

namespace {

const QString kProtokoll = QStringLiteral("Protokoll");
const QString kStorno = QStringLiteral("Storno Sollstellung");
// Text of the single row shown when the year has no group. That row carries no kGroupRole value,
// which is how the click handlers tell it from a real group.
const QString kPlaceholder = QStringLiteral("<Keine Tag>");
// Item data role on column 0 that holds the row's index into groups_. The index is good only until
// the next _fill_solldat.
constexpr int kGroupRole = Qt::UserRole + 1;

QString dateText(const engine::Value& stored) {
    return stored.toDate().toGerman();
}

} // namespace

// The count covers all booking years, so a form can open although the year shown first has no
// group to list. A failed read and an empty table both answer nullptr, but with different
// messages.
FrmBeitragProt* FrmBeitragProt::create(engine::Database& db, const QString& mode) {
    auto any = db.queryValue(QStringLiteral("SELECT count(*) FROM area.mitglbu"));
    if (!any) {
        ui::showErrorBox(any.error(), QStringLiteral("frm_beitrag_prot.init"));
        return nullptr;
    }
    if (any->toInt() == 0) {
        ui::messageBox(QStringLiteral("Noch keine Sollstellung durchgeführt."), kProtokoll,
                       ui::Icon::Information);
        return nullptr;
    }
    auto* form = new FrmBeitragProt(db, mode);
    // Reading the years can fail and a constructor cannot answer that, so load is a separate step.
    // The form has no parent yet, so it must be deleted here by hand.
    if (!form->load()) {
        delete form;
        return nullptr;
    }
    return form;
}

// The mode is compared trimmed and without regard to case, so " stornosoll " also selects
// cancelling. Every other text, an empty one included, gives the protocol mode.
FrmBeitragProt::FrmBeitragProt(engine::Database& db, const QString& mode)
    : db_(db), mode_(mode),
      storno_(mode.trimmed().compare(QStringLiteral("StornoSoll"), Qt::CaseInsensitive) == 0) {
    setObjectName(QStringLiteral("frm_beitrag_prot"));
    setWindowTitle(storno_ ? QStringLiteral("Sollstellung stornieren")
                           : QStringLiteral("Protokoll der Sollstellung"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    txt_buchjahr_ = new forms::cbo(this);
    txt_buchjahr_->setObjectName(QStringLiteral("txt_buchjahr"));
    lst_SollDat_ = new QTreeWidget(this);
    lst_SollDat_->setObjectName(QStringLiteral("lst_SollDat"));
    lst_SollDat_->setColumnCount(2);
    lst_SollDat_->setHeaderHidden(true);
    lst_SollDat_->setRootIsDecorated(false);
    // Several rows can be marked in both modes. Cancelling takes all of them, while the protocol
    // without "Alle" prints just one.
    lst_SollDat_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    chkAlle_ = new forms::chk(QStringLiteral("Alle"), this);
    chkAlle_->setObjectName(QStringLiteral("chkAlle"));
    cmdDo_ = new QPushButton(QStringLiteral("Ausführen"), this);
    cmdDo_->setObjectName(QStringLiteral("cmdDo"));
    auto* close = new forms::cmd_exit(this);
    close->setObjectName(QStringLiteral("cmdClose"));

    auto* layout = new QVBoxLayout(this);
    auto* label = new forms::lbl(QStringLiteral("Sollstellung(en)"), this);
    label->setObjectName(QStringLiteral("lblSollDat"));
    layout->addWidget(new forms::lbl(QStringLiteral("Buchungsjahr"), this));
    layout->addWidget(txt_buchjahr_);
    layout->addWidget(label);
    layout->addWidget(lst_SollDat_, 1);
    layout->addWidget(chkAlle_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdDo_);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // activated fires on a choice by the user, not on setCurrentIndex. That is why load has to
    // call _fill_solldat itself after preselecting a year.
    connect(txt_buchjahr_, &QComboBox::activated, this, [this] { _fill_solldat(); });
    connect(cmdDo_, &QPushButton::clicked, this, [this] { cmdDo_Click(); });
}

bool FrmBeitragProt::load() {
    auto years = bookingYears(db_);
    if (!years) {
        ui::showErrorBox(years.error(), QStringLiteral("frm_beitrag_prot.init"));
        return false;
    }
    years_ = *years;
    for (int y : years_)
        txt_buchjahr_->addItem(QString::number(y), y);
    // Preselects the last year in the order bookingYears delivers. With no years the index becomes
    // -1 and chosenYear answers 0, because the missing item data converts to 0.
    txt_buchjahr_->setCurrentIndex(txt_buchjahr_->count() - 1);
    _fill_solldat();
    return true;
}

int FrmBeitragProt::chosenYear() const {
    return txt_buchjahr_->currentData().toInt();
}

// Clears rows and groups_ before reading, so no old index can point into a new vector. When the
// read fails, groups_ stays empty and the user sees the placeholder row after the error box.
void FrmBeitragProt::_fill_solldat() {
    lst_SollDat_->clear();
    groups_.clear();
    auto groups = postingGroups(db_, chosenYear(), storno_);
    if (!groups)
        ui::showErrorBox(groups.error(), QStringLiteral("frm_beitrag_prot._fill_solldat"));
    else
        groups_ = *groups;
    for (size_t i = 0; i < groups_.size(); ++i) {
        auto* item = new QTreeWidgetItem({dateText(groups_[i].solldat), groups_[i].betragsart.trimmed()});
        item->setData(0, kGroupRole, qulonglong(i));
        lst_SollDat_->addTopLevelItem(item);
    }
    if (groups_.empty()) {
        auto* item = new QTreeWidgetItem({kPlaceholder, QString()});
        // Enabled but not selectable, so the placeholder can never count as a marked row.
        item->setFlags(Qt::ItemIsEnabled);
        lst_SollDat_->addTopLevelItem(item);
    }
    lst_SollDat_->resizeColumnToContents(0);
}

// Walks the rows from top to bottom, so the order of clicking does not matter: with rows 2 and 0
// marked the answer is groups_[0], groups_[2]. "Alle" ignores the marks and can answer an empty
// vector when the year has no groups.
std::vector<PostingGroup> FrmBeitragProt::chosenGroups() const {
    if (chkAlle_->isChecked())
        return groups_;
    std::vector<PostingGroup> chosen;
    for (int i = 0; i < lst_SollDat_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lst_SollDat_->topLevelItem(i);
        const QVariant g = item->data(0, kGroupRole);
        // The validity test matters because a missing role value would convert to index 0, which
        // does not exist in an empty groups_.
        if (item->isSelected() && g.isValid())
            chosen.push_back(groups_[g.toULongLong()]);
    }
    return chosen;
}

void FrmBeitragProt::cmdDo_Click() {
    if (storno_)
        _do_storno();
    else
        _do_protokoll();
}

void FrmBeitragProt::_do_protokoll() {
    const std::vector<PostingGroup> chosen = chosenGroups();
    // With "Alle" an empty list passes, since the print then selects by year and does not use the
    // chosen groups.
    if (chosen.empty() && !chkAlle_->isChecked()) {
        ui::messageBox(QStringLiteral("Keine Auswahl getroffen."), kProtokoll, ui::Icon::Information);
        return;
    }
    // Without "Alle": the group of the row last clicked (the current row when it is marked).
    QString where;
    std::vector<engine::Value> params;
    if (chkAlle_->isChecked()) {
        where = QStringLiteral("b.buchjahr = ?");
        params = {engine::Value(chosenYear())};
    } else {
        // Starts from the lowest marked row and prefers the current row if it is marked too. With
        // rows 1 and 4 marked and row 1 clicked last, group 1 is printed; if the current row was
        // just unmarked, the lowest marked one is used.
        const PostingGroup* group = &chosen.back();
        QTreeWidgetItem* current = lst_SollDat_->currentItem();
        if (current && current->isSelected() && current->data(0, kGroupRole).isValid())
            group = &groups_[current->data(0, kGroupRole).toULongLong()];
        where = QStringLiteral("b.solldat IS ? AND b.betragsart IS ?");
        // A null kind is bound as a null value, and the condition compares with IS, because "=
        // NULL" would match no posting at all.
        params = {group->solldat,
                  group->betragsart.isNull() ? engine::Value() : engine::Value(group->betragsart)};
    }
    auto def = db_.tableDef(engine::kAreaSchema, QStringLiteral("mitgl"));
    if (!def) {
        ui::showErrorBox(def.error(), QStringLiteral("frm_beitrag_prot._do_protokoll"));
        return;
    }
    // Each posting with its payer's member row.
    QStringList memberColumns;
    // The member columns are listed one by one to leave out mid, which b.* already delivers. The
    // result thus has a single mid, filled even when the member row is missing.
    for (const auto& f : def->fields)
        if (f.name.compare(QStringLiteral("mid"), Qt::CaseInsensitive) != 0)
            memberColumns << QStringLiteral("m.") + engine::quoteIdent(f.name);
    engine::Query q;
    // The left join keeps postings whose member no longer exists. gruppe joins due date and kind
    // with "|", and coalesce is needed because one null part would make the whole text null.
    // Sorting by the same two columns first keeps the rows of a group together.
    q.sql = QStringLiteral(
                "SELECT b.*, %1, coalesce(b.solldat, '') || '|' || coalesce(b.betragsart, '') AS gruppe "
                "FROM area.mitglbu AS b LEFT JOIN area.mitgl AS m ON m.mid = b.mid WHERE %2 "
                "ORDER BY b.solldat, b.betragsart COLLATE UNIQWT, m.fname COLLATE UNIQWT, "
                "m.vname COLLATE UNIQWT, b.id")
                .arg(memberColumns.join(QStringLiteral(", ")), where);
    q.params = params;
    q.fields = {engine::C("gruppe", 80)};
    // The session has to stay alive until printList returns, because rows reads from the cursor
    // opened in it.
    engine::DataSession session(db_);
    auto cursor = session.openQuery(q, QStringLiteral("mitglbu"));
    if (!cursor) {
        ui::showErrorBox(cursor.error(), QStringLiteral("frm_beitrag_prot._do_protokoll"));
        return;
    }
    report::CursorSource rows(**cursor);
    forms::printList(QStringLiteral("mitglbu_prot"), QStringLiteral("mitglbu_prot.pdf"), rows,
                     forms::clubContext(db_));
}

void FrmBeitragProt::_do_storno() {
    const std::vector<PostingGroup> chosen = chosenGroups();
    if (chosen.empty() && !chkAlle_->isChecked()) {
        ui::messageBox(QStringLiteral("Keine Auswahl getroffen."), kProtokoll, ui::Icon::Information);
        return;
    }
    // Counted before anything is changed, so that the user can still back out. If the count itself
    // fails, nothing is cancelled.
    auto collected = collectedPostings(db_, chosen);
    if (!collected) {
        ui::showErrorBox(collected.error(), QStringLiteral("frm_beitrag_prot._do_storno"));
        ui::messageBox(QStringLiteral("Storno nicht durchgeführt."), QStringLiteral("Fehler"),
                       ui::Icon::Information);
        return;
    }
    // A group already collected by direct debit is cancelled only when the user insists, so that
    // it is not charged and debited a second time by mistake.
    if (*collected > 0 &&
        ui::messageBox(QStringLiteral("Unter den gewählten Buchungen sind > %1 < bereits per Lastschrift "
                                      "eingezogen.\n\nTrotzdem stornieren?")
                           .arg(*collected),
                       kStorno, ui::Icon::Question, ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    if (engine::Status s = cancelGroups(db_, chosen); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_beitrag_prot._do_storno"));
        ui::messageBox(QStringLiteral("Storno nicht durchgeführt."), QStringLiteral("Fehler"),
                       ui::Icon::Information);
        return;
    }
    ui::messageBox(QStringLiteral("Sollstellung/en storniert."), kStorno, ui::Icon::Information);
    // The rows still show the state before the cancellation, so the groups are read again. After a
    // failure or a refusal the list and its marks stay as they are.
    _fill_solldat();
}

} // namespace dues
