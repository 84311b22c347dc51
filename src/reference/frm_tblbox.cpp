/*
 * Runs the accordion strip at the left edge and the list forms it opens. A click on a header or an
 * entry takes one path: settleListForms asks the open forms, closeListForms takes them away, then
 * either the layout changes or the FormRegistry opens a form with the box itself as its argument.
 * A click in one of the two lists can instead re-target the form that is already open. The
 * constructor exchanges the main window's toolbar and menu bar, and closeEvent or else the
 * destructor gives them back once, with restored_ as the guard. open_ holds the open group, and
 * layoutGroups derives all positions from it.
 */
#include "reference/frm_tblbox.h"

#include "app/app.h"
#include "app/mainwindow.h"
#include "engine/Database.h"
#include "reference/ref_list_form.h"
#include "reference/tbl_forms.h"
#include "ui/FormRegistry.h"
#include "ui/WindowFit.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

namespace reference {

namespace {

constexpr int kHeaderHeight = 30;
constexpr int kEntryHeight = 24;
// Full height of the open address group, header included: 186 - 30 for the header - 24 for its one
// button leaves 132 pixels for the list. The honours group has no button, so 162 - 30 gives its
// list the same 132.
constexpr int kAddressHeight = 186;
constexpr int kHonoursHeight = 162;

struct Entry {
    const char* caption;
    const char* tip;
    const char* form;
    const char* name;
};

// The outer list needs one element per kHeaders caption, because build indexes both with 0 to 4;
// the last is empty since that group holds just a list. frm_as_grp stands in two groups under
// different object names, and openEntry, which takes the first match, opens it in the third group.
const std::vector<std::vector<Entry>>& entries() {
    static const std::vector<std::vector<Entry>> e = {
        {{"Altersklassen", "Altersklassen lt. SpO", "frm_as_ak", "cmd_frm_as_ak"},
         {"AK-Hauptgruppen", "Gruppierung der Altersklassen für Statistik", "frm_as_akhg", "cmd_frm_as_akhg"},
         {"Altersstufen", "Altersstufen für Statistik", "frm_as_as", "cmd_frm_as_as"},
         {"Disziplinen", "Disziplinen lt. SpO", "frm_as_dz", "cmd_frm_as_dz"},
         {"Ligen", "Ligen - Kreis bis Bundesliga", "frm_as_li", "cmd_frm_as_li"},
         {"Ligendisziplinen", "Disziplinen der Ligen", "frm_as_lidz", "cmd_frm_as_lidz"}},
        {{"Funktionen", "Vereins- und Verbandsfunktionen", "frm_as_fkt", "cmd_frm_as_fkt"},
         {"Abteilungen", "Gruppierung für Mitglieder", "frm_as_abt", "cmd_frm_as_abt"},
         {"Verbände", "Verbandsanschriften und Kontaktinfos", "frm_as_vb", "cmd_frm_as_vb"},
         {"Organisationsebenen", "Gruppierung für Funktionen", "frm_as_org", "cmd_frm_as_org"},
         {"Kreise", "Schützenkreise im LV", "frm_as_sk", "cmd_frm_as_sk"},
         {"Bezirke", "Schützenbezirke im LV", "frm_as_sb", "cmd_frm_as_sb"},
         {"LV-Vereine", "Vereine im Landesverband", "frm_as_lvve", "cmd_frm_as_lvve"}},
        {{"Banken", "Bankentabelle (BLZ)", "frm_as_blz", "cmd_frm_as_blz"},
         {"Länder", "Ländertabelle", "frm_as_la", "cmd_frm_as_la"},
         {"Postleitzahlen", "Orte, Postleitzahlen", "frm_as_plz", "cmd_frm_as_plz"},
         {"Gruppen", "", "frm_as_grp", "cmd_frm_as_grp"},
         {"Mitgliederstati", "", "frm_as_status", "cmd_frm_as_status"}},
        {{"Adressgruppen", "", "frm_as_grp", "cmd_frm_as_grp_adr"}},
        {}};
    return e;
}

const char* const kHeaders[] = {"Sportbereich", "Organisation", "Allgemein", "Adressen", "Ehrungen"};
const char* const kAddressForm = "frm_as_adr";
const char* const kHonoursForm = "frm_as_eh";

// Inside the MDI area the QMdiSubWindow around a form is what has to be moved or closed; a form
// standing alone is its own frame.
QWidget* frameOf(QWidget* w) {
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    return sub ? static_cast<QWidget*>(sub) : w;
}

} // namespace

FrmTblbox::FrmTblbox() : session_(app::oApp().db()) {
    setObjectName(QStringLiteral("frm_tblbox"));
    setWindowTitle(QStringLiteral("Tabellenbox"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Qt shows tool tips only in the active window by default, and the active one is often the
    // list form beside the box.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    app::App& a = app::oApp();
    // Painting stays off until the groups are laid out, so the change of toolbar, menu and box
    // appears in one step. The matching call at the end must be reached, or the main window stays
    // frozen.
    if (a.window())
        a.window()->setUpdatesEnabled(false);
    // Opened from another form's mode: its toolbar rests while the box is open and comes back.
    if (const QString mode = a.c_akt_toolbar.trimmed();
        !mode.isEmpty() && mode.compare(QStringLiteral("tlb_mv"), Qt::CaseInsensitive) != 0) {
        // tlb_mv is not remembered: an empty returnTo_ is how restoreMode recognises the main
        // mode.
        returnTo_ = mode;
        if (QToolBar* bar = a.m_is_toolbar_loaded(mode))
            bar->hide();
    }
    a.m_remove_toolbar(QStringLiteral("tlb_mv"));
    a.loadMenu(QStringLiteral("mv_tabellen"));
    createTblForms();
    build();
    readLists();
    layoutGroups();
    if (a.window())
        a.window()->setUpdatesEnabled(true);
}

// Unlike closeEvent, this path asks nothing about unsaved changes, because a destructor cannot be
// refused. The hasOApp test comes first since restoreMode needs the application object.
FrmTblbox::~FrmTblbox() {
    // A box released without its close request still gives the main window back.
    if (!restored_ && app::hasOApp()) {
        closeListForms();
        dropTblForms();
        restoreMode();
    }
}

void FrmTblbox::restoreMode() {
    app::App& a = app::oApp();
    if (returnTo_.isEmpty()) {
        a.m_add_toolbar(QStringLiteral("tlb_mv"));
        a.loadMenu(QStringLiteral("mv_menu"));
        return;
    }
    // The mode's toolbar made again, with its menu bar.
    a.c_akt_toolbar.clear();
    a.add_toolbar(returnTo_);
}

void FrmTblbox::build() {
    for (int g = 0; g < 5; ++g) {
        Group group;
        group.header = new QPushButton(QString::fromUtf8(kHeaders[g]), this);
        group.header->setObjectName(QStringLiteral("cmd") + QString::fromUtf8(kHeaders[g]));
        connect(group.header, &QPushButton::clicked, this, [this, g] { headerClicked(g); });
        group.body = new QWidget(this);
        // One group is open at a time: its entries' keys need only differ from the headers'.
        ui::markAsKeyPage(group.body);
        int y = 0;
        for (const Entry& e : entries()[size_t(g)]) {
            auto* b = new QPushButton(QString::fromUtf8(e.caption), group.body);
            b->setObjectName(QLatin1String(e.name));
            b->setToolTip(QString::fromUtf8(e.tip));
            b->setGeometry(0, y, kWidth, kEntryHeight);
            const QString form = QLatin1String(e.form);
            connect(b, &QPushButton::clicked, this, [this, form] { entryClicked(form); });
            y += kEntryHeight;
        }
        if (g == 3) {
            grpList_ = new QListWidget(group.body);
            grpList_->setObjectName(QStringLiteral("lstGrp"));
            grpList_->setGeometry(0, y, kWidth, kAddressHeight - kHeaderHeight - y);
            // The clicked row is already the current one when itemClicked arrives, so chosenGroup
            // answers with the new choice.
            connect(grpList_, &QListWidget::itemClicked, this,
                    [this](QListWidgetItem*) { listRowClicked(QLatin1String(kAddressForm)); });
            group.openHeight = kAddressHeight;
        } else if (g == 4) {
            vbList_ = new QListWidget(group.body);
            vbList_->setObjectName(QStringLiteral("lstVb"));
            vbList_->setGeometry(0, 0, kWidth, kHonoursHeight - kHeaderHeight);
            connect(vbList_, &QListWidget::itemClicked, this,
                    [this](QListWidgetItem*) { listRowClicked(QLatin1String(kHonoursForm)); });
            group.openHeight = kHonoursHeight;
        } else {
            // Header plus 24 pixels per entry: the first group with its six entries opens to 30 +
            // 6 * 24 = 174.
            group.openHeight = kHeaderHeight + y;
        }
        groups_.push_back(group);
    }
}

// Needs the list widgets made by build. A table that cannot be opened leaves its list empty, and a
// failed step ends the loop with the rows read so far.
void FrmTblbox::readLists() {
    // Read-only, in the box's own session.
    if (auto grp = session_.openTable(engine::kAreaSchema, QStringLiteral("grp")); grp.ok()) {
        engine::Cursor* c = *grp;
        for (auto s = c->goTop(); s.ok() && !c->eof(); s = c->skip(1)) {
            auto* item =
                new QListWidgetItem(c->value(QStringLiteral("grp_bez")).toText().trimmed(), grpList_);
            // chosenGroup returns this id, not the visible name. The federation list carries no
            // such data because its trimmed text is itself the answer of chosenFederation.
            item->setData(Qt::UserRole, c->value(QStringLiteral("grp_id")).toVariant());
        }
    }
    if (auto vb = session_.openTable(engine::kAreaSchema, QStringLiteral("vb")); vb.ok()) {
        engine::Cursor* c = *vb;
        for (auto s = c->goTop(); s.ok() && !c->eof(); s = c->skip(1))
            new QListWidgetItem(c->value(QStringLiteral("vb")).toText().trimmed(), vbList_);
    }
}

QPushButton* FrmTblbox::header(int group) const {
    return group >= 0 && group < int(groups_.size()) ? groups_[size_t(group)].header : nullptr;
}

// An invalid QVariant means that no row is current, for instance when the list is empty.
QVariant FrmTblbox::chosenGroup() const {
    QListWidgetItem* item = grpList_->currentItem();
    return item ? item->data(Qt::UserRole) : QVariant();
}

QString FrmTblbox::chosenFederation() const {
    QListWidgetItem* item = vbList_->currentItem();
    return item ? item->text() : QString();
}

// Stacks the groups from the top; the open one takes its openHeight and the others just their
// header. With group 1 open (30 + 7 * 24 = 198) the headers stand at 0, 30, 228, 258 and 288. With
// open_ at -1 all bodies are hidden.
void FrmTblbox::layoutGroups() {
    int y = 0;
    for (int g = 0; g < int(groups_.size()); ++g) {
        Group& group = groups_[size_t(g)];
        group.header->setGeometry(0, y, kWidth, kHeaderHeight);
        const bool open = g == open_;
        group.body->setVisible(open);
        if (open)
            group.body->setGeometry(0, y + kHeaderHeight, kWidth, group.openHeight - kHeaderHeight);
        y += open ? group.openHeight : kHeaderHeight;
    }
}

// Stops at the first form that refuses; forms asked before it have already been settled. Callers
// must run this before closeListForms, which asks nothing itself. Forms that are not a RefListForm
// are passed over.
bool FrmTblbox::settleListForms() {
    if (!oTblForms())
        return true;
    for (QWidget* form : oTblForms()->forms())
        if (auto* list = qobject_cast<RefListForm*>(form); list && !list->settleForBox())
            return false;
    return true;
}

void FrmTblbox::closeListForms() {
    if (!oTblForms())
        return;
    for (QWidget* form : oTblForms()->forms()) {
        if (auto* list = qobject_cast<RefListForm*>(form)) {
            list->releaseFromBox();
        } else {
            // A form of another kind is taken out of the collection by name before its frame is
            // closed; a RefListForm is handed to its own releaseFromBox instead.
            oTblForms()->remove(form->objectName(), form);
            frameOf(form)->close();
        }
    }
}

// A click on the header of the group that is already open does not collapse it, but still closes
// the list forms.
void FrmTblbox::headerClicked(int group) {
    if (!settleListForms())
        return;
    closeListForms();
    open_ = group;
    layoutGroups();
}

void FrmTblbox::entryClicked(const QString& formName) {
    if (!settleListForms())
        return;
    closeListForms();
    ui::FormRegistry::instance().doform(formName, {QVariant::fromValue<QObject*>(this)});
}

// The result tells whether an entry for the form exists, not whether the form came up. The
// comparison ignores case, so the entry's own spelling is passed on to entryClicked.
bool FrmTblbox::openEntry(const QString& formName) {
    const auto& groups = entries();
    for (int g = 0; g < int(groups.size()); ++g)
        for (const Entry& e : groups[size_t(g)])
            if (formName.compare(QString::fromLatin1(e.form), Qt::CaseInsensitive) == 0) {
                if (open_ != g)
                    headerClicked(g);
                // headerClicked leaves open_ unchanged when a list form refuses to go. The entry
                // is clicked only if the switch of groups took place, so the user is not asked a
                // second time.
                if (open_ == g)
                    entryClicked(QString::fromLatin1(e.form));
                return true;
            }
    return false;
}

void FrmTblbox::listRowClicked(const QString& formName) {
    // The open list form is handed the box again so that it switches to the chosen row.
    QWidget* open = app::oApp().isformopen(formName);
    if (open) {
        auto* list = qobject_cast<RefListForm*>(open);
        if (list && !list->settleForBox())
            return;
        // A form whose definition has boxFilter stays open and is only filtered anew, after its
        // changes were settled above. Other open forms are closed here and opened afresh below.
        if (list && list->def().boxFilter) {
            // It switches to the newly chosen row of the box's list, as on its opening.
            if (list->applyBoxFilter(this))
                list->grid()->setFocus();
            return;
        }
        if (list)
            list->releaseFromBox();
        else
            frameOf(open)->close();
    }
    ui::FormRegistry::instance().doform(formName, {QVariant::fromValue<QObject*>(this)});
}

// Inside the MDI area the strip is measured in viewport coordinates; without one it follows the
// main window's geometry. placing_ blocks re-entry, and comparing with the present geometry ends
// the chain in which setGeometry causes a resize event that calls for placeStrip again.
void FrmTblbox::placeStrip() {
    if (placing_)
        return;
    placing_ = true;
    QWidget* frame = frameOf(this);
    QRect room;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea())
        room = sub->mdiArea()->viewport()->rect();
    else if (app::oApp().window())
        room = app::oApp().window()->geometry();
    // The box stands at the left edge over the full height, 204 pixels wide.
    const QRect wanted(room.left(), room.top(), kWidth, room.height());
    if (room.isValid() && frame->geometry() != wanted)
        frame->setGeometry(wanted);
    placing_ = false;
}

void FrmTblbox::showEvent(QShowEvent* e) {
    forms::FormDialog::showEvent(e);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea()) {
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        // Repeated shows do not stack the filter: Qt moves one that is already installed instead
        // of adding it twice.
        sub->mdiArea()->viewport()->installEventFilter(this);
    }
    placeStrip();
    // Once more shortly after opening, so that the box keeps the full height and its width.
    QTimer::singleShot(50, this, &FrmTblbox::placeStrip);
}

// A changed size is corrected through a zero timer, after the running resize event is finished, so
// a width dragged by the user springs back to kWidth.
void FrmTblbox::resizeEvent(QResizeEvent* e) {
    forms::FormDialog::resizeEvent(e);
    if (isVisible())
        QTimer::singleShot(0, this, &FrmTblbox::placeStrip);
}

bool FrmTblbox::eventFilter(QObject* watched, QEvent* e) {
    // The filter sees the resize before the viewport handles it, so placing waits for the next
    // turn of the event loop. The event itself is passed on.
    if (e->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &FrmTblbox::placeStrip);
    return forms::FormDialog::eventFilter(watched, e);
}

// The question must come first: once the list forms are closed, nothing could be kept. An ignored
// event leaves the box, its forms and the toolbar state untouched.
void FrmTblbox::closeEvent(QCloseEvent* e) {
    if (!settleListForms()) {
        e->ignore();
        return;
    }
    closeListForms();
    dropTblForms();
    // Set so that the destructor, which follows later, does not restore the mode a second time.
    restored_ = true;
    restoreMode();
    e->accept();
}

} // namespace reference

namespace reference {

// Sends the dialog's reject through closeEvent, which may refuse and otherwise restores the
// toolbar and menu.
void FrmTblbox::reject() {
    close();
}

} // namespace reference
