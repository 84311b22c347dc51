/*
 * Opens, holds and tears down the hidden set behind the competition entries. Opening takes
 * exclusive leases on the two entry tables, opens cursors in the shared session, swaps the
 * toolbar, and then builds frm_daten and fills it. Whichever way the set is closed, by function
 * code 5, its own close event or the end of frm_daten, control reaches close_(), and closing_ lets
 * that teardown run once. The forms are kept as QPointers, because they may be destroyed before
 * the set is.
 */
#include "competitions/frm_wk_ergmldg.h"

#include "app/app.h"
#include "competitions/frm_daten.h"
#include "competitions/texts.h"
#include "competitions/wk_meldungen.h"
#include "engine/DataSession.h"
#include "frame/form_access.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea> // completes the form registry's host pointer
#include <QTreeWidget>

namespace competitions {

using engine::Value;

namespace {

const QString kSetName = QStringLiteral("frm_wk_ergmldg");
const QString kEntriesToolbar = QStringLiteral("tlb_wkexp_mldg");
const QString kMainToolbar = QStringLiteral("tlb_mv");

// The tables the set reads, by alias, with the order they are opened in.
struct Lesetabelle {
    const char* alias;
    // An empty order leaves the cursor without a setOrder call.
    const char* order;
};
constexpr Lesetabelle kLesetabellen[] = {{"ak", ""},      {"mitglak", "mkqnr"}, {"mitgl", "mkqnr"},
                                         {"mitgldz", ""}, {"mitglve", ""},      {"mitglwk", ""},
                                         {"dz", "dz"},    {"ve", ""},           {"erlwaffg", ""}};

// The set's other forms, created from the form registry when their factory is registered.
const QStringList kOtherForms{QStringLiteral("frm_mann"), QStringLiteral("frm_print"),
                              QStringLiteral("frm_copy_mdax"), QStringLiteral("frmExportErgebnisse")};

} // namespace

frm_wk_ergmldg::frm_wk_ergmldg(app::App& app) : app_(app) {
    setObjectName(kSetName);
    setWindowTitle(text::kWkErgmldgCaption);
    hide();
}

// closing_ is set first because deleting daten_ emits destroyed, whose handler calls close_();
// with the flag set that call returns at once. After a normal close the tables are already
// released and forms that are gone read as null, so the deletes do nothing for them.
frm_wk_ergmldg::~frm_wk_ergmldg() {
    closing_ = true;
    releaseTables();
    // Released without closing (the program's end): the set's forms go with it.
    for (const QPointer<QWidget>& other : others_)
        delete other.data();
    delete daten_.data();
}

void frm_wk_ergmldg::closeEvent(QCloseEvent* event) {
    close_();
    event->accept();
}

// The tables come first: if they cannot be held, the set is deleted before any toolbar or form has
// changed. The later steps read or fill widgets of daten_, so they must follow its creation.
frm_wk_ergmldg* frm_wk_ergmldg::open(app::App& app) {
    auto* set = new frm_wk_ergmldg(app);
    if (!set->holdTables()) {
        delete set;
        return nullptr;
    }
    // The entries toolbar, which loads the entries menu bar, in place of the current mode toolbar.
    app.m_remove_toolbar(app.c_akt_toolbar);
    app.m_add_toolbar(kEntriesToolbar);

    set->daten_ = new frm_daten(*set);
    set->daten_->setProperty("formSet", QVariant::fromValue<QObject*>(set));
    // frm_Daten closed by its close box, or released: the set closes with it.
    connect(set->daten_, &QObject::destroyed, set, [set] {
        // With daten_ cleared, close_() does not try to close a form that is already being
        // destroyed.
        set->daten_.clear();
        set->close_();
    });
    set->m_check_wkjahr();
    set->daten_->m_get_mitglieder();
    set->daten_->move(0, 0);
    set->daten_->m_refresh_lst_meldungen();

    app._o_form = set;
    ui::FormRegistry::instance().track(set);
    set->openOtherForms();
    set->m_get_klassen(0);
    set->_ve.clear();
    set->_ListTitel.clear();
    return set;
}

// Takes both leases before opening any cursor, then opens the tables to read and finally the entry
// tables. Each failure undoes what was gained so far through releaseTables() and tells the user,
// so the caller only has to drop the set.
bool frm_wk_ergmldg::holdTables() {
    engine::LeaseRegistry& registry = engine::LeaseRegistry::instance();
    for (const QString& table : {wk::kWkmeldg, wk::kWkausw}) {
        auto lease =
            registry.acquire(engine::kAreaSchema + u'.' + table, engine::LeaseMode::Exclusive, kSetName,
                             text::kTabellenBelegt, [this, table] { session().close(table); });
        if (!lease) {
            releaseTables();
            // A table in use elsewhere is an expected case and gets a plain notice; other errors
            // go to the error box.
            if (lease.error().number == engine::ErrFileInUse)
                ui::messageBox(text::kTabellenBelegt, text::kHinweis, ui::Icon::Information);
            else
                ui::showErrorBox(lease.error(), QStringLiteral("frm_wk_ergmldg.Load"));
            return false;
        }
        leases_.push_back(std::move(*lease));
    }
    auto openOne = [this](const QString& alias, const QString& order) -> engine::Status {
        // A form that works beside the set has the table open already: the set reads through it.
        if (engine::Cursor* open = session().cursor(alias);
            open && open->sourceKind() == engine::SourceKind::Table &&
            open->tableName().compare(alias, Qt::CaseInsensitive) == 0)
            return {};
        auto c = session().openTable(engine::kAreaSchema, alias, alias);
        if (!c)
            return c.status();
        ownAliases_ << alias;
        return order.isEmpty() ? engine::Status() : (*c)->setOrder(order);
    };
    for (const Lesetabelle& t : kLesetabellen)
        if (engine::Status s = openOne(QLatin1String(t.alias), QLatin1String(t.order)); !s) {
            releaseTables();
            ui::showErrorBox(s.error(), QStringLiteral("frm_wk_ergmldg.Load"));
            return false;
        }
    for (const QString& table : {wk::kWkmeldg, wk::kWkausw})
        if (engine::Status s = openOne(table, QString()); !s) {
            releaseTables();
            ui::showErrorBox(s.error(), QStringLiteral("frm_wk_ergmldg.Load"));
            return false;
        }
    return true;
}

// Cursors are closed before the leases are dropped, so that nobody else is granted an entry table
// while this set still reads it. Both lists end up empty, which makes a second call harmless.
void frm_wk_ergmldg::releaseTables() {
    for (const QString& alias : std::as_const(ownAliases_))
        session().close(alias);
    ownAliases_.clear();
    leases_.clear();
}

void frm_wk_ergmldg::openOtherForms() {
    ui::FormRegistry& registry = ui::FormRegistry::instance();
    for (const QString& name : kOtherForms) {
        // A name without a factory is skipped, so the set also opens with fewer forms; form() then
        // returns nullptr for that name.
        if (!registry.isRegistered(name))
            continue;
        QWidget* form = registry.doform(name, {QVariant::fromValue<QObject*>(this)});
        if (!form)
            continue;
        form->setProperty("formSet", QVariant::fromValue<QObject*>(this));
        // The form exists from now on but stays out of sight until something shows it.
        frame::hideForm(form);
        others_.emplace_back(form);
    }
}

engine::Database& frm_wk_ergmldg::database() const {
    return app_.db();
}

engine::DataSession& frm_wk_ergmldg::session() const {
    return app_.datasession();
}

QWidget* frm_wk_ergmldg::form(const QString& name) const {
    if (daten_ && daten_->objectName().compare(name, Qt::CaseInsensitive) == 0)
        return daten_;
    for (const QPointer<QWidget>& other : others_)
        if (other && other->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return other;
    return nullptr;
}

// A table without an open cursor is skipped, and a failed refresh is not reported.
void frm_wk_ergmldg::tablesChanged() {
    for (const QString& table : {wk::kWkmeldg, wk::kWkausw})
        if (engine::Cursor* c = session().cursor(table))
            (void)c->refresh();
}

void frm_wk_ergmldg::_do_function(int code) {
    if (code == 5)
        close_();
}

// The order matters: closing_ is set before the forms are closed, because the end of daten_ calls
// back into this method.
void frm_wk_ergmldg::close_() {
    if (closing_)
        return;
    closing_ = true;
    releaseTables();
    // The toolbar's and the menus' codes reach nothing from now on, not only once the set is gone.
    if (app_._o_form == this)
        app_._o_form = nullptr;
    // The toolbars are switched only while app_ is still the object that oApp() returns.
    if (app::hasOApp() && &app::oApp() == &app_) {
        app_.m_remove_toolbar(kEntriesToolbar);
        app_.add_toolbar(kMainToolbar);
    }
    for (const QPointer<QWidget>& other : others_)
        if (other)
            other->close();
    if (daten_)
        daten_->close();
    ui::FormRegistry::instance().untrack(this);
    // Deferred, because the call may come from the set's own close event or from a signal handler
    // that is still running.
    deleteLater();
}

// The cursors and the tree are read again even after an error, so that they show what the tables
// really hold.
void frm_wk_ergmldg::m_reset_wkmeldg() {
    if (engine::Status s = wk::resetAll(database()); !s)
        ui::showErrorBox(s.error(), QStringLiteral("m_reset_wkmeldg"));
    tablesChanged();
    if (daten_)
        daten_->m_refresh_lst_meldungen();
}

void frm_wk_ergmldg::m_check_wkjahr() {
    if (!daten_)
        return;
    const bool passt = daten_->chosenYear() == app_.nwkjahr;
    frm_daten::setWarning(daten_->lb_check_wkj, passt ? QString() : text::kWkjahrFalsch);
    // With a competition year of 2025, choosing 2024 shows the warning and disables co_ergebnis;
    // choosing 2025 clears the text and enables it. The class lists are only ever enabled here,
    // and a mismatch leaves them as they are.
    daten_->co_ergebnis->setEnabled(passt);
    if (passt) {
        daten_->lst_AK->setEnabled(true);
        daten_->lst_akbez->setEnabled(true);
    }
}

void frm_wk_ergmldg::m_get_klassen(int kind) {
    if ((kind != 0 && kind != 1) || !daten_)
        return;
    // The order is put into the SQL text because a column name cannot be bound as a parameter; it
    // comes only from the two literals below. The rowid keeps rows with equal keys in a stable
    // order. After an error the result is empty, and so is the list filled from it.
    auto read = [this, kind](const QString& order) {
        std::vector<Klasse> out;
        auto rows = database().query(
            QStringLiteral("SELECT ak, akbez, akprim FROM area.ak WHERE akbogen = ? ORDER BY %1").arg(order),
            {Value(QString::number(kind))});
        if (!rows) {
            ui::showErrorBox(rows.error(), QStringLiteral("m_get_klassen"));
            return out;
        }
        for (const engine::Row& r : *rows)
            out.push_back({r[0].toText(), r[1].toText(), r[2].toText()});
        return out;
    };
    _ak_id = read(QStringLiteral("ak, rowid"));
    _ak_bez = read(QStringLiteral("akbez COLLATE UNIQWT, rowid"));
    // Clearing a combo box and adding its first item change the current index, so the signals stay
    // blocked until both lists are back at no selection.
    const QSignalBlocker blockId(daten_->lst_AK);
    const QSignalBlocker blockBez(daten_->lst_akbez);
    daten_->lst_AK->clear();
    // A class with ak "10" and akbez "Damen" reads "10  Damen" here and "Damen  10" in the other
    // list; both items carry akprim as their data.
    for (const Klasse& k : _ak_id)
        daten_->lst_AK->addItem(k.ak + QStringLiteral("  ") + k.akbez, k.akprim);
    daten_->lst_akbez->clear();
    for (const Klasse& k : _ak_bez)
        daten_->lst_akbez->addItem(k.akbez + QStringLiteral("  ") + k.ak, k.akprim);
    daten_->lst_AK->setCurrentIndex(-1);
    daten_->lst_akbez->setCurrentIndex(-1);
}

} // namespace competitions
