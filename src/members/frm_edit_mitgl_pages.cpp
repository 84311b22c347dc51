/*
 * Builds the member editor's window and decides what happens when a page comes to the front.
 * buildPages makes the empty page frames first, lets the page builders fill them by object name,
 * adds the boxes below and the navigation bar, and only then connects the page change to
 * pageShown. From there pageShown selects tables, refreshes the controls or, for the overview,
 * runs the save question. The functions that bring a page forward only change the tab index, so
 * they pass through pageShown too.
 */
#include "app/app.h"
#include "members/frm_edit_mitgl.h"
#include "members/nav_mitgl.h"
#include "ui/FrozenGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace members {

using engine::Cursor;
using engine::Value;

namespace {

// Both texts are UTF-8 and must be read with QString::fromUtf8, since the captions hold umlauts.
struct Page {
    // Becomes the frame's object name, by which the page builders find it; a name changed here
    // must change there as well.
    const char* name;
    const char* caption;
};
// The pages in tab order; the number of a page is its position from 1.
const Page kPages[] = {{"Bank", "Übersicht"},
                       {"Mitglied", "Mitglied"},
                       {"Telefon", "Telefon"},
                       {"VEREIN", "Mitgliedschaften"},
                       {"Wettkampf", "Wettkampfdaten"},
                       {"Disziplin", "Disziplinen"},
                       {"Liga", "Ligen"},
                       {"Ehrung", "Ehrungen"},
                       {"Beitrag", "Beitrag"},
                       {"Freifelder", "Freifelder"},
                       {"Sonstiges", "Sonstiges"},
                       {"Meldung", "Verbandsmeldungen"}};

} // namespace

void frm_edit_mitgl::buildPages() {
    auto* layout = new QVBoxLayout(this);
    pgf = new QTabWidget(this);
    pgf->setObjectName(QStringLiteral("pgf"));
    for (const Page& p : kPages) {
        auto* page = new QWidget(pgf);
        page->setObjectName(QString::fromUtf8(p.name));
        pgf->addTab(page, QString::fromUtf8(p.caption));
    }
    // Association reports belong to a club's area.
    const bool club = app::hasOApp() && app::oApp().aktbereichkz == u"VE";
    // Tab indexes count from 0, so 11 is page 12, "Meldung". The tab is only disabled: its page is
    // still built and needs its table open.
    pgf->setTabEnabled(11, club);
    // Needs the frames from the loop above, because each page is looked up by name.
    buildRowPages();
    layout->addWidget(pgf, 1);

    auto* below = new QHBoxLayout;
    auto readOnlyBox = [&](const char* label, const char* name, const char* field) {
        below->addWidget(new QLabel(QString::fromUtf8(label), this));
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromUtf8(name));
        box->setReadOnly(true);
        bind(QStringLiteral("mitgl"), QString::fromUtf8(field), box);
        below->addWidget(box);
    };
    readOnlyBox("Erfasst", "txtErfdat", "erfdat");
    readOnlyBox("Geändert", "txtAendat", "aendat");
    auto* merken = new QCheckBox(QStringLiteral("Merken"), this);
    merken->setObjectName(QStringLiteral("chkMarkiert"));
    bind(QStringLiteral("mitgl"), QStringLiteral("markiert"), merken);
    below->addWidget(merken);
    // Gets the row itself so that its button lands between "Merken" and the stretch.
    buildPersonalPages(below);
    below->addStretch();
    layout->addLayout(below);

    bar_ = new nav_mitgl(*this);
    layout->addWidget(bar_);
    // What stands in the controls goes into the row before the required fields are checked. A
    // failed check returns false and the bar's own save does not run.
    bar_->setClick(QStringLiteral("cmdSave"), [this] {
        writeBindings();
        return requiredFieldsOk() && bar_->runDefault(QStringLiteral("cmdSave"));
    });
    bar_->setClick(QStringLiteral("cmdPrint"), [this] {
        // The master sheet prints whatever the save question was answered.
        (void)checkdata();
        checkrecord();
        printStammblatt();
        return true;
    });
    // Connected last: adding the first tab already emits currentChanged(0), which would run
    // pageShown on a half-built editor.
    connect(pgf, &QTabWidget::currentChanged, this, &frm_edit_mitgl::pageShown);
}

// Takes the index from 0 and switches on the page number from 1, as in kPages. An index below 0
// means there is no current tab.
void frm_edit_mitgl::pageShown(int index) {
    if (switching_ || index < 0)
        return;
    switch (index + 1) {
    case 1:
        if (grdMitgl)
            grdMitgl->setFocus();
        if (!checkdata()) {
            // The changes stay; the member's own page shows them.
            switching_ = true;
            // setCurrentIndex emits currentChanged at once. The flag swallows that nested call,
            // and page 2 is then shown by one plain call with the flag down again.
            pgf->setCurrentIndex(1);
            switching_ = false;
            pageShown(1);
            return;
        }
        checkrecord();
        break;
    case 2:
        (void)session().select(QStringLiteral("mitgl"));
        Refresh();
        break;
    case 4:
        // Each visit starts at the first membership, wherever the pointer stood before.
        if (Cursor* ve = cursor(QStringLiteral("mitglve")))
            (void)ve->goTop();
        Refresh();
        break;
    case 5:
        page5Shown();
        break;
    case 9:
        // The list of payers is filled before Refresh, so that the refreshed page works with the
        // current entries.
        fillZahler();
        Refresh();
        break;
    case 3:
    case 10:
    case 11:
    case 12:
        Refresh();
        break;
    // Pages 6, 7 and 8 need nothing from here; page 8 takes the focus through its own connection
    // in buildRowPages.
    default:
        break;
    }
}

// Brings two flags of the competition row in line with the detail tables: "startber" needs a row
// in mitgldz, "wk_liga" one in mitglli. Flags are only cleared here, never set.
void frm_edit_mitgl::page5Shown() {
    Cursor* wk = cursor(QStringLiteral("mitglwk"));
    Cursor* dz = cursor(QStringLiteral("mitgldz"));
    Cursor* li = cursor(QStringLiteral("mitglli"));
    if (wk && dz && li && !wk->eof() && !wk->bof()) {
        // A flag without a row behind it is cleared (a pending change the next save question covers).
        if (wk->value(QStringLiteral("startber")).toBool() && dz->rowCount() == 0)
            (void)wk->set(QStringLiteral("startber"), Value(false));
        if (wk->value(QStringLiteral("wk_liga")).toBool() && li->rowCount() == 0)
            (void)wk->set(QStringLiteral("wk_liga"), Value(false));
    }
    (void)session().select(QStringLiteral("mitglwk"));
    Refresh();
}

// Translates a caller's code into a page: code 9 gives page 4, which is tab index 3. A code not in
// the list, such as 10, leaves the current page. If the page is already in front, no signal comes
// and pageShown does not run.
void frm_edit_mitgl::_activate_page_nr(int code) {
    static const std::pair<int, int> pages[] = {{2, 1}, {5, 2}, {1, 3}, {9, 4},  {7, 5},
                                                {8, 6}, {3, 7}, {4, 8}, {6, 11}, {11, 12}};
    for (const auto& [c, page] : pages)
        if (c == code) {
            pgf->setCurrentIndex(page - 1);
            return;
        }
}

// The page change runs its refresh before it returns, so the focus set afterwards is the last
// word.
void frm_edit_mitgl::showPageMitglied() {
    pgf->setCurrentIndex(1);
    focusSalutation();
}

// Adds a row only for the main table and only when its pointer stands on none; the bar must exist
// by then. Otherwise the answer is false and nothing is added.
bool frm_edit_mitgl::startRowForInput(engine::Cursor& c) {
    return bar_ && &c == cursor(_main_alias) && (c.eof() || c.bof()) && bar_->addForInput();
}

// Coming from another page this also triggers the save question in pageShown, which may send the
// user on to page 2 instead.
void frm_edit_mitgl::showOverviewPage() {
    pgf->setCurrentIndex(0);
}

} // namespace members
