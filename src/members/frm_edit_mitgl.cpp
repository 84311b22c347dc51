/*
 * Opens the member editor over a shared data session and keeps its display in step with the
 * current mitgl row. open works in a fixed order: openTables opens and links the cursors, then
 * pages, pick lists and grid are built, and Refresh fills the display. afterMove runs fillZahler
 * and points the form kept in _omitglkonto at the member. The destructor unbinds the controls,
 * closes the shared cursors and puts a toolbar back.
 */
#include "members/frm_edit_mitgl.h"

#include "app/app.h"
#include "engine/Database.h"
#include "members/nav_mitgl.h"
#include "members/pick_texts.h"
#include "members/texts.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"
#include "ui/FrozenGrid.h"
#include "ui/Status.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace members {

using engine::Buffering;
using engine::Cursor;
using engine::Value;

namespace {

// The tables whose current row the editor edits (row buffer); the others it only reads.
const QStringList kRowBuffered = {"mitgl",    "mitglwk", "mitglve",  "mitgldz", "mitglli",
                                  "mitgleh",  "mitglak", "mitgltel", "mldg",    "wbk",
                                  "wbkeintr", "order",   "blz"};

// How a sub-table follows its parent: the parent's field and the child's tag of that key.
struct Link {
    const char* parent;
    const char* child;
    const char* field;
    const char* tag;
};
// Two links are second level: eh follows mitgleh and ak follows mitglak, so a move in mitgl
// reaches them through the middle table. Each name used here must also be in tables(), because
// openTables takes both cursors as open.
const Link kLinks[] = {{"mitgl", "mitglwk", "mkqnr", "mkqnr"}, {"mitgl", "mitglve", "mkqnr", "mkqnr"},
                       {"mitgl", "mitgldz", "mkqnr", "mkqnr"}, {"mitgl", "mitglli", "mkqnr", "mkqnr"},
                       {"mitgl", "mitgleh", "mkqnr", "mkqnr"}, {"mitgl", "mitglbh", "mkqnr", "mkqnr"},
                       {"mitgl", "mitglak", "mkqnr", "mkqnr"}, {"mitgl", "mitgltel", "mkqnr", "mkqnr"},
                       {"mitgl", "mldg", "mid", "mid"},        {"mitgleh", "eh", "eh", "eh"},
                       {"mitglak", "ak", "akprim", "akprim"}};

// A failed query gives no rows, so a pick list ends up empty and the editor still opens.
std::vector<engine::Row> rowsOf(engine::Database& db, const QString& sql) {
    auto r = db.query(sql);
    return r.ok() ? *r : std::vector<engine::Row>{};
}

} // namespace

const QStringList& frm_edit_mitgl::tables() {
    static const QStringList names = {"mitgl",   "mitglwk", "mitglve",  "mitgldz", "mitglli", "mitgleh",
                                      "mitglbh", "mitglak", "mitgltel", "mldg",    "wbk",     "wbkeintr",
                                      "mitglll", "order",   "blz",      "plz",     "la",      "status",
                                      "beitrag", "abt",     "telbez",   "lvve",    "dz",      "li",
                                      "lidz",    "eh",      "vb",       "ak",      "konten"};
    return names;
}

// Opens no table itself: a constructor cannot return a failure, so open() calls openTables
// afterwards.
frm_edit_mitgl::frm_edit_mitgl(engine::DataSession& shared) : mv_edit_mitgl(shared) {
    setObjectName(QStringLiteral("frm_edit_mitgl"));
    setWindowTitle(QStringLiteral("Mitglied"));
}

void frm_edit_mitgl::showEvent(QShowEvent* e) {
    mv_edit_mitgl::showEvent(e);
    // Its window can be maximised, not minimised.
    QWidget* frame = parentWidget() ? parentWidget() : this;
    const Qt::WindowFlags wanted =
        (frame->windowFlags() | Qt::WindowMaximizeButtonHint) & ~Qt::WindowMinimizeButtonHint;
    // setWindowFlags hides the window, hence the show() after it, and that leads back into
    // showEvent. The comparison ends the cycle: on the second pass the flags already match.
    if (frame->windowFlags() != wanted) {
        frame->setWindowFlags(wanted);
        frame->show();
    }
}

frm_edit_mitgl::~frm_edit_mitgl() {
    // The grid and the bound controls let go of the cursors before the shared set is closed.
    delete grdMitgl;
    grdMitgl = nullptr;
    unbindAll();
    session().closeAll();
    if (app::hasOApp())
        app::oApp().add_toolbar(QStringLiteral("tlb_mv"));
}

bool frm_edit_mitgl::openTables() {
    auto& s = session();
    for (const QString& table : tables()) {
        if (s.isOpen(table))
            continue; // the set keeps a table another form of it opened
        const Buffering b = kRowBuffered.contains(table) ? Buffering::Row : Buffering::Table;
        auto c = s.openTable(engine::kAreaSchema, table, table, b);
        if (!c.ok()) {
            ui::showErrorBox(c.status().error(), QStringLiteral("frm_edit_mitgl.Load"));
            return false;
        }
    }
    if (engine::Status st = cursor(QStringLiteral("mitgl"))->setOrder(QStringLiteral("mkqnr")); !st) {
        ui::showErrorBox(st.error(), QStringLiteral("frm_edit_mitgl.Load"));
        return false;
    }
    // Linking waits until the loop above is done because both cursors must be open, whatever their
    // order in tables().
    for (const Link& l : kLinks) {
        Cursor* parent = cursor(QLatin1String(l.parent));
        Cursor* child = cursor(QLatin1String(l.child));
        if (engine::Status st = parent->linkChild(*child, QLatin1String(l.field), QLatin1String(l.tag));
            !st) {
            ui::showErrorBox(st.error(), QStringLiteral("frm_edit_mitgl.Load"));
            return false;
        }
    }
    (void)s.select(QStringLiteral("mitgl"));
    return true;
}

// Returns the editor, or nullptr after an error box. Success needs the application object, which
// keeps the form in _o_form.
frm_edit_mitgl* frm_edit_mitgl::open(engine::DataSession& shared) {
    auto* form = new frm_edit_mitgl(shared);
    if (!form->openTables()) {
        // Nothing of the editor stays: the main toolbar and menu are what the user sees.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // The destructor closes the tables opened so far and brings back tlb_mv; the menu is
        // loaded after it.
        delete form;
        if (app::hasOApp())
            app::oApp().loadMenu(QStringLiteral("mv_menu"));
        return nullptr;
    }
    app::App& a = app::oApp();
    a._o_form = form;
    // The name is cleared once its toolbar is removed, so a later open does not remove it a second
    // time.
    if (!a.c_akt_toolbar.isEmpty())
        a.m_remove_toolbar(a.c_akt_toolbar);
    a.c_akt_toolbar.clear();
    a.loadMenu(QStringLiteral("mv_mitgl"));

    form->buildPages();
    form->Init();
    form->m_check_austritte();
    form->_main_alias = QStringLiteral("mitgl");
    form->_acheckalias = memberTables();
    ui::Status::wait(QStringLiteral("Init Zahler..."));
    form->fillZahler();
    form->fillPickLists();
    form->buildGrid();
    form->pgf->setCurrentIndex(0);
    // Comes last because it also selects the cursor's row in the grid, which buildGrid has to have
    // made.
    form->Refresh();
    return form;
}

// shown and stored run in parallel: entry i of one belongs to entry i of the other. Each list is
// emptied first, so a second call replaces the entries and does not append to them.
void frm_edit_mitgl::fillPickLists() {
    engine::Database& db = session().database();
    auto simple = [&](PickList& list, const QString& sql) {
        list = {};
        for (const engine::Row& r : rowsOf(db, sql)) {
            list.shown << r[0].toText();
            // A query with one column, as for _vb, leaves stored empty.
            if (r.size() > 1)
                list.stored << r[1].toVariant();
        }
    };
    auto clubs = [&](PickList& list) {
        list = {};
        for (const engine::Row& r :
             rowsOf(db, QStringLiteral("SELECT kurzbez1, kurzbez2, venr FROM area.lvve ORDER BY rowid"))) {
            list.shown << clubTextA(r[0], r[1]);
            list.stored << r[2].toVariant();
        }
    };
    auto wait = [](const char* text) { ui::Status::wait(QString::fromUtf8(text)); };
    wait("Telefonbezeichner...");
    simple(_kontaktart, QStringLiteral("SELECT bezeichn, id FROM area.telbez ORDER BY rowid"));
    wait("Ehrungen...");
    simple(_ehbez, QStringLiteral("SELECT ehbez, eh FROM area.eh ORDER BY rowid"));
    wait("Verbände...");
    simple(_vb, QStringLiteral("SELECT vb FROM area.vb ORDER BY rowid"));
    wait("Ligen...");
    simple(_ali, QStringLiteral("SELECT libez, li FROM area.li ORDER BY rowid"));
    wait("Ligendisziplinen...");
    simple(_alidz, QStringLiteral("SELECT lidzbez, lidz FROM area.lidz ORDER BY rowid"));
    wait("Vereinsbezeichnung...");
    clubs(_ave);
    wait("Disziplinen...");
    _adzdz = {};
    for (const engine::Row& r : rowsOf(db, QStringLiteral("SELECT dz, dzbez FROM area.dz ORDER BY rowid"))) {
        _adzdz.shown << disciplineText(r[0], r[1]);
        _adzdz.stored << r[0].toVariant();
    }
    clubs(_dzve);
    wait("Vereinskurzbezeichnungen...");
    clubs(_avemi);
    wait("Altersklassen...");
    _akmi = {};
    for (const engine::Row& r :
         rowsOf(db, QStringLiteral("SELECT ak, akbez, akprim FROM area.ak ORDER BY rowid"))) {
        // The text joins ak and akbez, but the stored value is akprim, the key by which mitglak is
        // linked to ak.
        _akmi.shown << r[0].toText() + u' ' + r[1].toText();
        _akmi.stored << r[2].toVariant();
    }
    wait("Stammverein...");
    _a_stve.clear();
    // A member with two home-club rows shows the first, as a drop-down finds its first entry.
    for (const engine::Row& r : rowsOf(
             db, QStringLiteral("SELECT v.mkqnr, l.kurzbez1, l.kurzbez2 FROM area.mitglve v "
                                "JOIN area.lvve l ON l.venr = v.venr WHERE v.stve = 1 ORDER BY v.rowid"))) {
        const QString mkqnr = r[0].toText().trimmed();
        // insert would overwrite the earlier club, so a known mkqnr is passed over. The keys are
        // trimmed, and lookups have to trim too.
        if (!_a_stve.contains(mkqnr))
            _a_stve.insert(mkqnr, clubTextB(r[1], r[2]));
    }
    // The sort needs the UNIQWT collation on this connection; without it the query fails and the
    // bank list stays empty.
    simple(_abanken, QStringLiteral("SELECT bank, blz FROM area.blz ORDER BY bank COLLATE UNIQWT"));
    ui::Status::clearWait();
}

void frm_edit_mitgl::_get_mitgl_ve() {
    // Emptied before the tests, so off a row or after a failed query no clubs of the previous
    // member remain.
    _amitglve = {};
    Cursor* m = cursor(QStringLiteral("mitgl"));
    if (!m || m->eof() || m->bof())
        return;
    // The join gives one line per membership in rowid order, so two memberships in the same club
    // give two lines.
    auto r = session().database().query(
        QStringLiteral("SELECT l.venr, l.kurzbez1, l.kurzbez2 FROM area.lvve l JOIN area.mitglve v "
                       "ON v.venr = l.venr WHERE v.mkqnr = ? ORDER BY v.rowid"),
        {m->value(QStringLiteral("mkqnr"))});
    if (!r.ok())
        return;
    for (const engine::Row& row : *r) {
        _amitglve.shown << clubLine(row[0], row[1], row[2]);
        _amitglve.stored << row[0].toVariant();
    }
}

QVariant frm_edit_mitgl::fieldValue(const QString& alias, const QString& field) const {
    Cursor* c = cursor(alias);
    // No cursor or no current row gives an invalid QVariant, which a caller can tell from a field
    // holding empty text.
    if (!c || c->eof() || c->bof())
        return {};
    return c->value(field).toVariant();
}

void frm_edit_mitgl::setCaption() {
    Cursor* m = cursor(QStringLiteral("mitgl"));
    if (!m)
        return;
    // fromUtf8 is needed for the ß in one of the field names. The title reads fname, vname -
    // straße - plz ort.
    auto v = [m](const char* field) { return m->value(QString::fromUtf8(field)).toText().trimmed(); };
    setWindowTitle(v("fname") + QStringLiteral(", ") + v("vname") + QStringLiteral(" - ") + v("straße") +
                   QStringLiteral(" - ") + v("plz") + u' ' + v("ort"));
}

void frm_edit_mitgl::Refresh() {
    mv_edit_mitgl::Refresh();
    setCaption();
    refreshPages();
    refreshCompetitionPage();
    refreshPersonalPages();
    if (grdMitgl) {
        // syncing_ is set just while the grid follows the cursor, so code that reacts to the
        // selection can tell this from a move by the user.
        syncing_ = true;
        grdMitgl->selectCursorRow();
        syncing_ = false;
    }
}

void frm_edit_mitgl::_refresh_mitglkonto() {
    if (!app::hasOApp())
        return;
    app::App& a = app::oApp();
    // The form is looked up once and kept; while the pointer is set, no new search is made.
    if (!a._omitglkonto)
        a._omitglkonto = a.isformopen(text::kKontoForm);
    _retarget_konto();
}

void frm_edit_mitgl::afterMove() {
    fillZahler();
    _refresh_mitglkonto();
}

} // namespace members
