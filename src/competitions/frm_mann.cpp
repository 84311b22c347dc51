/*
 * Builds teams out of single entries and shows the stored teams in a tree. Rows move between the
 * list of free entries and the list of the team being edited without touching the database; only
 * saving and the reporting box write to it. After a write the host is told that the tables
 * changed, and the tree is read again. The two discipline boxes mirror each other under the guard
 * syncing_, and their choice filters the free entries. The team list must be filled before the
 * free entries are read, since those leave out its members.
 */
#include "competitions/frm_mann.h"

#include "app/app.h"
#include "competitions/frm_daten.h"
#include "competitions/frm_wk_ergmldg.h"
#include "competitions/mannschaft.h"
#include "competitions/texts.h"
#include "engine/DataSession.h"
#include "engine/Database.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace competitions {
namespace {

using engine::Value;

// Holds the record's id followed by an underscore: the team id on team nodes, the entry id on
// member nodes.
constexpr int kKeyRole = Qt::UserRole;
// Keeps the picture number beside the icon, so that pictureOf can read a node's state back.
constexpr int kPictureRole = Qt::UserRole + 1;
// The id sits in a hidden column and so moves with its row from list to list; ids() collects it
// from there.
constexpr int kIdColumn = 5;

QTreeWidget* entryList(QWidget* parent, const char* name) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setColumnCount(6);
    list->setHeaderLabels({QStringLiteral(" Name"), QStringLiteral(" Vorname"), QStringLiteral(" DZ"),
                           QStringLiteral(" AK"), QString(), QString()});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Widths for the five visible columns; the sixth holds the id and is hidden below.
    const int widths[] = {102, 102, 60, 60, 60};
    for (int i = 0; i < 5; ++i)
        list->setColumnWidth(i, widths[i]);
    list->setColumnHidden(kIdColumn, true);
    return list;
}

// A row of the two lists: family name, first name, discipline, class, result, entry id.
void addEntry(QTreeWidget* list, const QStringList& columns) {
    list->addTopLevelItem(new QTreeWidgetItem(columns));
}

// Moves the selected row of one list to the end of the other.
void moveSelected(QTreeWidget* from, QTreeWidget* to) {
    // Callers must check selected() first, because the item is used here without a null test.
    // takeTopLevelItem releases it from the one tree before the other takes ownership.
    QTreeWidgetItem* item = from->currentItem();
    from->takeTopLevelItem(from->indexOfTopLevelItem(item));
    to->addTopLevelItem(item);
    // Without this the neighbouring row could become current, and a second click would move an
    // entry the user never picked.
    from->setCurrentItem(nullptr);
}

// A current row alone is not enough: it can stay current after its selection is gone.
bool selected(const QTreeWidget* list) {
    const QTreeWidgetItem* item = list->currentItem();
    return item && item->isSelected();
}

QPushButton* pictureButton(QWidget* parent, const char* name, const QString& picture, const QString& tip) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setAutoDefault(false);
    const QIcon icon(app::oApp().paths().graphics() + QStringLiteral("/bitmaps/") + picture);
    // An icon made from a missing file need not be null, so its sizes are checked too. With no
    // usable picture the button shows its tip as text.
    if (icon.isNull() || icon.availableSizes().isEmpty())
        b->setText(tip);
    else
        b->setIcon(icon);
    return b;
}

// A foreigner (nationality other than "D").
bool foreigner(const Value& wkstand) {
    // The text must be exactly "D" after trimming, so a blank nationality counts as foreign too.
    return wkstand.toText().trimmed() != u"D";
}

} // namespace

frm_mann::frm_mann(engine::DataSession& session, Host host, QWidget* parent)
    : QWidget(parent), session_(session), db_(session.database()), host_(std::move(host)) {
    setObjectName(QStringLiteral("frm_mann"));
    setWindowTitle(text::kMannCaption);

    auto* dzLabel = new QLabel(QStringLiteral("Disziplin"), this);
    lst_dz = new QComboBox(this);
    lst_dz->setObjectName(QStringLiteral("lst_dz"));
    lst_dzbez = new QComboBox(this);
    lst_dzbez->setObjectName(QStringLiteral("lst_dzbez"));
    lst_mldg = entryList(this, "lst_mldg");
    lst_mann = entryList(this, "lst_mann");
    auto* nrLabel = new QLabel(QStringLiteral("Mannschaft Nr.:"), this);
    txt_mannnr = new QLineEdit(QStringLiteral("0"), this);
    txt_mannnr->setObjectName(QStringLiteral("txt_mannnr"));
    // The range starts at 0 because 0 stands for "no number yet" in saveClicked; an empty field
    // also converts to 0.
    txt_mannnr->setValidator(new QIntValidator(0, 999999, txt_mannnr));
    txt_wkbid = new QLineEdit(this);
    txt_wkbid->setObjectName(QStringLiteral("txt_wkbid"));
    txt_wkbid->hide();

    auto* co_move = new QWidget(this);
    co_move->setObjectName(QStringLiteral("co_move"));
    cmdMoveTo = pictureButton(co_move, "cmdMoveTo", QStringLiteral("next.bmp"), QStringLiteral("Übernehmen"));
    cmdMoveFrom =
        pictureButton(co_move, "cmdMoveFrom", QStringLiteral("previous.bmp"), QStringLiteral("Entfernen"));
    cmdSave = pictureButton(co_move, "cmdSave", QStringLiteral("save.bmp"), QStringLiteral("Speichern"));
    cmd_new = pictureButton(co_move, "cmd_new", QStringLiteral("new.bmp"), QStringLiteral("Neue Mannschaft"));
    auto* moveLayout = new QVBoxLayout(co_move);
    for (QPushButton* b : {cmdMoveTo, cmdMoveFrom, cmdSave, cmd_new})
        moveLayout->addWidget(b);
    moveLayout->addStretch(1);

    lst_mann_kpl = new QTreeWidget(this);
    lst_mann_kpl->setObjectName(QStringLiteral("lst_mann_kpl"));
    lst_mann_kpl->setHeaderHidden(true);
    co_mann = new QGroupBox(this);
    co_mann->setObjectName(QStringLiteral("co_mann"));
    txt_mannschaft = new QLineEdit(co_mann);
    txt_mannschaft->setObjectName(QStringLiteral("txt_mannschaft"));
    txt_mannschaft->setReadOnly(true);
    opt_melden = new QCheckBox(QStringLiteral("Melden"), co_mann);
    opt_melden->setObjectName(QStringLiteral("opt_melden"));
    co_mann_wkbid = new QLineEdit(co_mann);
    // Has the same object name as the form's own hidden id field. The parent tells them apart:
    // this one belongs to co_mann.
    co_mann_wkbid->setObjectName(QStringLiteral("txt_wkbid"));
    co_mann_wkbid->hide();
    auto* boxLayout = new QHBoxLayout(co_mann);
    boxLayout->addWidget(txt_mannschaft, 1);
    boxLayout->addWidget(opt_melden);

    auto* top = new QHBoxLayout;
    top->addWidget(dzLabel);
    top->addWidget(lst_dz);
    top->addWidget(lst_dzbez, 1);
    top->addStretch(1);
    top->addWidget(nrLabel);
    top->addWidget(txt_mannnr);
    auto* lists = new QHBoxLayout;
    lists->addWidget(lst_mldg, 1);
    lists->addWidget(co_move);
    lists->addWidget(lst_mann, 1);
    lists->addWidget(lst_mann_kpl, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addWidget(co_mann);

    // Runs before the signals are connected. The entry lists and the tree stay empty until the
    // form is first shown.
    fillDisciplines();
    connect(lst_dz, &QComboBox::currentIndexChanged, this,
            [this](int i) { disciplineChosen(lst_dz->itemData(i).toString()); });
    connect(lst_dzbez, &QComboBox::currentIndexChanged, this,
            [this](int i) { disciplineChosen(lst_dzbez->itemData(i).toString()); });
    connect(cmdMoveTo, &QPushButton::clicked, this, &frm_mann::m_move_to_mannschaft);
    connect(cmdMoveFrom, &QPushButton::clicked, this, &frm_mann::m_remove_from_mannschaft);
    connect(cmdSave, &QPushButton::clicked, this, &frm_mann::saveClicked);
    connect(cmd_new, &QPushButton::clicked, this, &frm_mann::newTeam);
    connect(lst_mann_kpl, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { m_get_mannschaftsmitglieder(node); });
    // clicked comes only from the user, unlike toggled, so the setChecked calls in this class
    // never store anything.
    connect(opt_melden, &QCheckBox::clicked, this, &frm_mann::meldenClicked);
}

frm_mann* frm_mann::create(const QVariantList& args) {
    // The callbacks below can outlive the form set. The guarded pointer becomes null when the set
    // is destroyed, and they then answer false or do nothing.
    QPointer<frm_wk_ergmldg> set = qobject_cast<frm_wk_ergmldg*>(args.value(0).value<QObject*>());
    if (!set)
        return nullptr;
    Host host;
    host.rundenwettkampf = [set] { return set && set->daten() && set->daten()->optRW->isChecked(); };
    host.tablesChanged = [set] {
        if (set)
            set->tablesChanged();
    };
    // The status pictures of the entries tree.
    host.picture = [](int nr) {
        return QIcon(app::oApp().paths().graphics() + QStringLiteral("/wk_bild%1.png").arg(nr));
    };
    return new frm_mann(set->session(), std::move(host));
}

// Fills one box ordered by code and the other by name. Both keep the code as item data, so either
// can be matched to the other. A failed query leaves its box empty without a message.
void frm_mann::fillDisciplines() {
    syncing_ = true;
    auto byCode = db_.query(QStringLiteral("SELECT dz, dzbez FROM area.dz ORDER BY dz"));
    if (byCode.ok())
        for (const engine::Row& r : *byCode)
            lst_dz->addItem(r[0].toText() + QStringLiteral("  ") + r[1].toText().trimmed(), r[0].toText());
    auto byName = db_.query(QStringLiteral("SELECT dzbez, dz FROM area.dz ORDER BY dzbez COLLATE UNIQWT"));
    if (byName.ok())
        for (const engine::Row& r : *byName)
            lst_dzbez->addItem(r[0].toText().trimmed() + QStringLiteral("  ") + r[1].toText(), r[1].toText());
    // Adding the first item to an empty box makes it current, so the choice is cleared again to
    // start with no discipline.
    lst_dz->setCurrentIndex(-1);
    lst_dzbez->setCurrentIndex(-1);
    syncing_ = false;
}

QString frm_mann::chosenDz() const {
    return lst_dz->currentIndex() < 0 ? QString() : lst_dz->currentData().toString();
}

// Brings both boxes to the same code and then reads the free entries once. Setting an index fires
// the box's own signal and would enter this method again, which syncing_ stops.
void frm_mann::disciplineChosen(const QString& code) {
    if (syncing_)
        return;
    syncing_ = true;
    lst_dz->setCurrentIndex(lst_dz->findData(code));
    lst_dzbez->setCurrentIndex(lst_dzbez->findData(code));
    syncing_ = false;
    m_refresh_lst_mann_mldg();
}

QStringList frm_mann::ids(const QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(kIdColumn);
    return out;
}

// Offers the entries without a team number, where a missing number counts as 0. With no discipline
// chosen, entries of every discipline appear. The list is cleared first, so it stays empty when
// the query fails.
void frm_mann::m_refresh_lst_mann_mldg() {
    lst_mldg->clear();
    const QString dz = chosenDz();
    QString sql = QStringLiteral("SELECT fname, vname, dz_mldg, ak_mldg, erge_mldg, mldgid FROM area.wkmeldg "
                                 "WHERE coalesce(man_nr, 0) = 0");
    std::vector<Value> params;
    if (!dz.isEmpty()) {
        sql += QStringLiteral(" AND dz_mldg = ?");
        params.emplace_back(dz);
    }
    auto rows = db_.query(sql + QStringLiteral(" ORDER BY rowid"), params);
    if (!rows.ok()) {
        ui::showErrorBox(rows.status().error(), QStringLiteral("m_refresh_lst_mann_mldg"));
        return;
    }
    // An entry already moved into the team being edited is not offered twice.
    const QStringList inTeam = ids(lst_mann);
    for (const engine::Row& r : *rows) {
        if (inTeam.contains(r[5].toText()))
            continue;
        addEntry(lst_mldg, {r[0].toText().trimmed(), r[1].toText().trimmed(), r[2].toText(), r[3].toText(),
                            r[4].toText(), r[5].toText()});
    }
}

void frm_mann::info(const QString& message) const {
    ui::messageBox(message, text::kHinweis, ui::Icon::Information);
}

void frm_mann::newTeam() {
    // Must precede the refresh, which skips the entries still standing in this list. The number
    // field keeps its value.
    lst_mann->clear();
    m_refresh_lst_mann_mldg();
    txt_wkbid->setText(newTeamId(db_));
}

// Checks one condition after another and stops at the first that fails, so the user gets a single
// message per click.
void frm_mann::m_move_to_mannschaft() {
    if (chosenDz().isEmpty()) {
        info(text::kDisziplinNichtGewaehlt);
        return;
    }
    if (lst_mldg->topLevelItemCount() == 0) {
        info(text::kKeineInAuswahl);
        return;
    }
    if (!selected(lst_mldg)) {
        info(text::kKeinMitgliedZurUebernahme);
        return;
    }
    // The first member starts a new team with a fresh id. Otherwise the members would be gathered
    // under the id left from the team edited before.
    if (lst_mann->topLevelItemCount() == 0)
        txt_wkbid->setText(newTeamId(db_));
    moveSelected(lst_mldg, lst_mann);
}

void frm_mann::m_remove_from_mannschaft() {
    if (lst_mann->topLevelItemCount() == 0) {
        info(text::kKeineInMannschaft);
        return;
    }
    if (!selected(lst_mann)) {
        info(text::kKeinMitgliedZumEntfernen);
        return;
    }
    moveSelected(lst_mann, lst_mldg);
}

// Applies one of two rules before saving. Under "Rundenwettkampf" a team needs a number and three
// or more members. Otherwise it has either exactly three members and a number, or none at all,
// which lets an emptied team be saved.
void frm_mann::saveClicked() {
    const int members = lst_mann->topLevelItemCount();
    const int number = txt_mannnr->text().trimmed().toInt();
    if (host_.rundenwettkampf && host_.rundenwettkampf()) {
        if (number == 0) {
            info(text::kMannschaftsnummer);
            return;
        }
        if (members < 3) {
            info(text::kZuWenigSchuetzen);
            return;
        }
    } else if (!(members == 0 || (members == 3 && number > 0))) {
        // Several messages can follow each other here: four members and number 0 bring first "too
        // many", then the missing number. Two members with number 5 bring only "too few".
        if (members > 3)
            info(text::kZuVieleSchuetzen);
        if (members < 3)
            info(text::kZuWenigSchuetzen);
        if (number == 0)
            info(text::kMannschaftsnummer);
        return;
    }
    (void)m_update_mann_mldg();
}

bool frm_mann::m_update_mann_mldg() {
    TeamSave team;
    team.wkbid = txt_wkbid->text();
    team.man_nr = txt_mannnr->text().trimmed().toInt();
    // The members go over in list order, which is why loading a team puts the member it is ranked
    // under first.
    team.members = ids(lst_mann);
    team.available = ids(lst_mldg);
    // The qualified name reaches the free function; inside the class the plain name would mean
    // this method.
    const engine::Status s = competitions::m_update_mann_mldg(db_, team);
    // Called before the status is looked at, so the set reads its tables again even after a failed
    // save.
    if (host_.tablesChanged)
        host_.tablesChanged();
    if (!s) {
        ui::showErrorBox(s.error(), QStringLiteral("m_update_mann_mldg"));
        return false;
    }
    m_akt_mannschaftsliste();
    return true;
}

// Gives 0 for a null node, which matches neither picture, so comparisons with 1 come out false.
int frm_mann::pictureOf(const QTreeWidgetItem* node) {
    return node ? node->data(0, kPictureRole).toInt() : 0;
}

// Rebuilds the whole tree, which deletes its old nodes. Pointers to nodes must not be kept across
// a call.
void frm_mann::m_akt_mannschaftsliste() {
    lst_mann_kpl->clear();
    auto rows = db_.query(QStringLiteral(
        "SELECT m.man_nr, m.dz_mldg, d.dzbez, m.fname, m.vname, m.ak_mldg, m.ergm_mldg, m.wkbid, m.wkstand, "
        "m.mldg_chk1, m.mldg_chk2, m.mldgid, m.man_chk, m.man_mldg, m.mldg_valid FROM area.wkmeldg m "
        "JOIN area.dz d ON d.dz = m.dz_mldg WHERE coalesce(m.man_mldg, 0) <> 0 "
        "ORDER BY m.man_nr, m.dz_mldg, m.wkbid, m.fname COLLATE UNIQWT"));
    if (!rows.ok()) {
        ui::showErrorBox(rows.status().error(), QStringLiteral("m_akt_mannschaftsliste"));
        return;
    }
    // Each team once, where its first row stands, with all its rows beneath it.
    std::map<QString, QTreeWidgetItem*> teams;
    for (const engine::Row& r : *rows) {
        const QString wkbid = r[7].toText();
        const bool outsider = foreigner(r[8]);
        // The map yields a null pointer for an id not met before, and the reference lets the new
        // node be stored straight into it. Rows of one team are thus gathered even when they do
        // not follow each other.
        QTreeWidgetItem*& team = teams[wkbid];
        if (!team) {
            team = new QTreeWidgetItem(lst_mann_kpl);
            // The label comes from the team's first row alone: number, discipline name and team
            // result.
            team->setText(0, r[0].toText() + QStringLiteral(" - ") + r[2].toText().trimmed() +
                                 QStringLiteral(" (Erg: ") + r[6].toText() + u')');
            team->setData(0, kKeyRole, wkbid + u'_');
            team->setData(0, kPictureRole, 1);
        }
        // One failing row marks the team, and no later row sets it back to 1. With three rows of
        // which only the second lacks man_chk, the team ends with picture 2.
        if ((outsider && !r[10].toBool()) || !r[12].toBool())
            team->setData(0, kPictureRole, 2);
        auto* member = new QTreeWidgetItem(team);
        member->setText(0, r[3].toText().trimmed() + QStringLiteral(", ") + r[4].toText().trimmed() +
                               QStringLiteral(" (AK: ") + r[5].toText() + u')');
        member->setData(0, kKeyRole, r[11].toText() + u'_');
        // For a "D" entry only mldg_valid counts. A foreigner also needs mldg_chk1 unset and
        // mldg_chk2 set to get picture 1.
        const bool bad = (outsider && (r[9].toBool() || !r[10].toBool())) || !r[14].toBool();
        member->setData(0, kPictureRole, bad ? 2 : 1);
    }
    // The icons wait until all rows are read, because a team's number can still change with its
    // last member.
    for (int i = 0; i < lst_mann_kpl->topLevelItemCount(); ++i) {
        QTreeWidgetItem* team = lst_mann_kpl->topLevelItem(i);
        if (host_.picture) {
            team->setIcon(0, host_.picture(pictureOf(team)));
            for (int c = 0; c < team->childCount(); ++c)
                team->child(c)->setIcon(0, host_.picture(pictureOf(team->child(c))));
        }
    }
    lst_mann_kpl->expandAll();
}

// Loads a stored team into the editing list and the reporting box. Nodes whose key does not begin
// with an underscore are passed over.
void frm_mann::m_get_mannschaftsmitglieder(QTreeWidgetItem* node) {
    const QString key = node ? node->data(0, kKeyRole).toString() : QString();
    if (!key.startsWith(u'_'))
        return;
    // Takes the first ten characters of the key, which cuts off the underscore appended when a
    // team id is ten characters long.
    const QString wkbid = key.left(10);
    lst_mann->clear();
    // The team loaded before may have left the box locked with a red text, so it is reset before
    // the new members are judged.
    co_mann->setEnabled(true);
    opt_melden->setText(QStringLiteral("Melden"));
    opt_melden->setStyleSheet(QStringLiteral("color: white"));
    // The member the team is ranked under comes first, so that saving it again keeps its class.
    auto rows = db_.query(QStringLiteral("SELECT fname, vname, dz_mldg, ak_mldg, erge_mldg, mldgid, wkstand, "
                                         "mldg_chk1, mldg_chk2, man_nr FROM area.wkmeldg "
                                         "WHERE wkbid = ? AND coalesce(man_mldg, 0) <> 0 "
                                         "ORDER BY rtrim(dz_mldg) || ak_mldg = dzak_st_m DESC, rowid"),
                          {Value(wkbid)});
    if (!rows.ok()) {
        ui::showErrorBox(rows.status().error(), QStringLiteral("m_get_mannschaftsmitglieder"));
        return;
    }
    QString dz;
    int number = 0;
    for (const engine::Row& r : *rows) {
        addEntry(lst_mann, {r[0].toText().trimmed(), r[1].toText().trimmed(), r[2].toText(), r[3].toText(),
                            r[4].toText(), r[5].toText()});
        // A single foreigner with neither mldg_chk1 nor mldg_chk2 set locks the reporting box for
        // the whole team.
        if (foreigner(r[6]) && !r[7].toBool() && !r[8].toBool()) {
            opt_melden->setText(QStringLiteral("Melden nicht möglich!"));
            opt_melden->setStyleSheet(QStringLiteral("color: red"));
            co_mann->setEnabled(false);
        }
        // Discipline and number come from the first row that has a discipline; later rows do not
        // replace them.
        if (dz.isEmpty()) {
            dz = r[2].toText();
            number = int(r[9].toInt());
        }
    }
    txt_wkbid->setText(wkbid);
    txt_mannnr->setText(QString::number(number));
    // The boxes are set under the guard so that their signals do not each read the free entries.
    // The one refresh below does it, after the discipline and the member list are in place.
    syncing_ = true;
    lst_dz->setCurrentIndex(lst_dz->findData(dz));
    lst_dzbez->setCurrentIndex(lst_dzbez->findData(dz));
    syncing_ = false;
    m_refresh_lst_mann_mldg();
    // The node is still valid here because nothing above rebuilds the tree.
    txt_mannschaft->setText(node->text(0));
    opt_melden->setChecked(pictureOf(node) == 1);
    // A copy of its own, since txt_wkbid changes when a new team is begun while the box still
    // shows the loaded one.
    co_mann_wkbid->setText(wkbid);
}

// Stores the new state for the team in the box, then rebuilds the tree from the database whether
// or not that worked. With no team loaded nothing is stored.
void frm_mann::meldenClicked(bool on) {
    const QString wkbid = co_mann_wkbid->text();
    if (!wkbid.isEmpty()) {
        auto stored = reportTeam(db_, wkbid, on);
        if (host_.tablesChanged)
            host_.tablesChanged();
        if (!stored.ok())
            ui::showErrorBox(stored.status().error(), QStringLiteral("opt_melden"));
    }
    m_akt_mannschaftsliste();
    // The box shows what is stored: a team that cannot be switched keeps its state.
    for (int i = 0; i < lst_mann_kpl->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* team = lst_mann_kpl->topLevelItem(i);
            team->data(0, kKeyRole).toString() == wkbid + u'_')
            opt_melden->setChecked(pictureOf(team) == 1);
}

// Reads the free entries and the tree again but leaves the team being edited as it is, so unsaved
// members stay in their list.
void frm_mann::refreshAll() {
    m_refresh_lst_mann_mldg();
    m_akt_mannschaftsliste();
}

void frm_mann::closeEvent(QCloseEvent* event) {
    // An ignored close event keeps the window open, and with it the unsaved team.
    event->ignore();
}

void frm_mann::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshAll();
}

bool frm_mann::event(QEvent* event) {
    // Returning to the window reads the data again, so changes made in other forms meanwhile show
    // up. The event still goes on to the base class.
    if (event->type() == QEvent::WindowActivate)
        refreshAll();
    return QWidget::event(event);
}

} // namespace competitions
