/*
 * Builds the button row of the member form and turns each click, identified by the button's name,
 * into work on the form and its main cursor. runDefault is the dispatcher; moving, adding,
 * printing, sorting, filtering and searching first pass the form's save check and stop when it
 * refuses. Adding appends a row and switches off the buttons in addingDisables, and saving or
 * undoing switches them on again through enabledctrl. Marking takes another path: it updates the
 * table directly by SQL and then reads the cursor again.
 */
#include "members/nav_mitgl.h"

#include "app/app.h"
#include "engine/Database.h"
#include "forms/clock.h"
#include "members/mitgl_save.h"
#include "members/mv_edit_mitgl.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"

#include <QAbstractItemView>
#include <QPushButton>

namespace members {

using engine::Cursor;
using engine::Value;

namespace {

const QString kMitglied = QStringLiteral("Mitglied");

QString caption(const QWidget& form) {
    return form.windowTitle();
}

} // namespace

nav_mitgl::nav_mitgl(mv_edit_mitgl& form) : ButtonBar(&form), form_(form) {
    setObjectName(QStringLiteral("Nav_mitgl1"));
    // The name is both the object's key for button() and the text runDefault compares, so renaming
    // one here needs the same change there and in addingDisables.
    struct B {
        const char* name;
        const char* picture;
        const char* tip;
    };
    static const B buttons[] = {
        {"cmdTop", "first.bmp", "Zum ersten Datensatz"},
        {"cmdPrev", "previous.bmp", "Vorheriger Datensatz"},
        {"cmdNext", "next.bmp", "Nächster Datensatz"},
        {"cmdBot", "last.bmp", "Letzter Datensatz"},
        {"cmdSave", "save.bmp", "Änderung speichern"},
        {"cmdDelete", "del.bmp", "Datensatz löschen"},
        {"cmdUndo", "undo.bmp", "Änderung zurücknehmen"},
        {"cmdAddNew", "new.bmp", "Neuen Datensatz anfügen"},
        {"cmdPrint", "print.bmp", "Stammblatt drucken..."},
        {"cmdSort", "sortasc.bmp", "Sortierreihenfolge ändern"},
        {"cmdFilter", "filter_16.bmp", "Filter bearbeiten"},
        {"cmdMarkAll", "markalle.bmp", "Markierungen setzen..."},
        {"cmdSearch", "search.bmp", "Datensatz suchen..."},
        {"cmdUndoMark", "nomarkalle.bmp", "Markierungen aufheben..."},
        {"cmdAllRecords", "dofilter_16.bmp", "Alle Datensätze anzeigen..."},
        {"cmdFunktionen", "organigram.bmp", "Funktionen..."},
        {"cmdMemo", "brief_16.bmp", "Werdegang / Memo bearbeiten..."},
        {"Command1", "konto.bmp", "Mitgliedskonto"},
        {"Command2", "scheibe.bmp", "Waffenbesitzkarte"},
        {"Command3", "close.bmp", "Formular schließen"},
    };
    // The tips contain umlauts and are read as UTF-8; names and picture files are plain ASCII, for
    // which Latin-1 is enough.
    for (const B& b : buttons)
        addButton(QLatin1String(b.name), QLatin1String(b.picture), QString::fromUtf8(b.tip));
    addStretch();
}

const QStringList& nav_mitgl::addingDisables() {
    // The one list serves both add, which disables, and enabledctrl, which enables, so the two
    // cannot drift apart.
    static const QStringList names = {"cmdTop",        "cmdNext",     "cmdBot",    "cmdPrev",
                                      "cmdDelete",     "cmdPrint",    "cmdSort",   "cmdFilter",
                                      "cmdMarkAll",    "cmdUndoMark", "cmdSearch", "cmdAllRecords",
                                      "cmdFunktionen", "cmdMemo",     "cmdAddNew"};
    return names;
}

// Can be called when nothing is being added; the buttons are then simply enabled once more.
void nav_mitgl::enabledctrl() {
    form_.StatusAddNew = false;
    for (const QString& name : addingDisables())
        if (QPushButton* b = button(name))
            b->setEnabled(true);
}

// The result tells whether the action was carried out; an unknown name gives false. Branches above
// the test of main have to cope with a missing cursor or an empty list themselves.
bool nav_mitgl::runDefault(const QString& name) {
    Cursor* main = form_.cursor(form_._main_alias);
    auto& registry = ui::FormRegistry::instance();
    const QVariant self = QVariant::fromValue<QObject*>(&form_);
    if (name == u"cmdTop" || name == u"cmdNext" || name == u"cmdBot" || name == u"cmdPrev")
        return move(name);
    if (name == u"cmdSave") {
        // dataok runs on the buffers, so the controls are written to them first. When it refuses,
        // the save question is not asked and the adding state stays.
        form_.writeBindings();
        if (!form_.dataok())
            return false;
        // The answer is kept because checkrecord and enabledctrl still have to run before it is
        // returned.
        const bool saved = form_.checkdata();
        form_.checkrecord();
        enabledctrl();
        return saved;
    }
    if (name == u"cmdDelete")
        return form_.m_delete_mitglied();
    if (name == u"cmdUndo")
        return undo();
    if (name == u"cmdAddNew")
        return add();
    if (name == u"cmdPrint") {
        if (!form_.checkdata())
            return false;
        form_.checkrecord();
        form_.printStammblatt();
        return true;
    }
    // Sorting, filtering, searching and showing all members move off the member or read the set
    // again: the member's changes are saved or discarded first, as before a move.
    static const QStringList rereads = {"cmdSort", "cmdFilter", "cmdSearch", "cmdAllRecords"};
    if (rereads.contains(name) && !form_.checkdata())
        return false;
    if (name == u"cmdSort") {
        // Works on the selected cursor, relying on checkdata having selected the main alias in
        // afterCheck.
        Cursor* c = form_.session().selected();
        if (!c)
            return false;
        return registry
            .doformreturnvalue(QStringLiteral("_sort"), {c->alias(), c->tableName(), c->tableName(), self})
            .has_value();
    }
    if (name == u"cmdFilter") {
        // The overview page is brought forward before the dialog opens, so the list is in view
        // when the filter changes.
        form_.showOverviewPage();
        return registry.doformreturnvalue(QStringLiteral("_filterdialog"), {self}).has_value();
    }
    if (name == u"cmdMarkAll" || name == u"cmdUndoMark")
        return mark(name == u"cmdMarkAll");
    if (name == u"cmdSearch") {
        const bool opened =
            registry.doformreturnvalue(QStringLiteral("frm_search_mitgl"), {form_._main_alias, self})
                .has_value();
        // Runs after a cancelled search too; the account is then simply pointed at the member
        // still shown.
        form_._retarget_konto();
        return opened;
    }
    if (name == u"cmdAllRecords") {
        Cursor* c = form_.session().selected();
        if (!c)
            return false;
        (void)c->setFilter({});
        (void)c->goTop();
        form_.Refresh();
        return true;
    }
    // The branches below read main without testing it again, so they need a current row. Closing
    // is let through, as an empty form must still close.
    if (!main || main->eof() || main->bof())
        return name == u"Command3" ? form_.close() : false;
    if (name == u"cmdFunktionen")
        return registry.doform(QStringLiteral("frm_edit_mitgl_fkt"),
                               {main->value(QStringLiteral("mkqnr")).toText(), caption(form_)}) != nullptr;
    // The notes are opened by mid, while the offices above and the cards below are opened by
    // mkqnr.
    if (name == u"cmdMemo")
        return registry.doform(QStringLiteral("frm_edit_mitgl_ll"),
                               {main->value(QStringLiteral("mid")).toVariant(), caption(form_)}) != nullptr;
    if (name == u"Command1")
        return openKonto();
    if (name == u"Command2") {
        if (!form_.checkdata())
            return false;
        form_.checkrecord();
        // The number is read after checkdata, which may have stored or thrown away an edit of it.
        return registry.doform(QStringLiteral("frm_edit_wbk"), {main->value(QStringLiteral("mkqnr")).toText(),
                                                                QStringLiteral("*"), QStringLiteral("M")}) !=
               nullptr;
    }
    if (name == u"Command3")
        return form_.close();
    return false;
}

bool nav_mitgl::move(const QString& name) {
    // This variant of the check skips the redraw of the member about to be left. A refusal keeps
    // the cursor where it is.
    if (!form_.checkdataBeforeMove())
        return false;
    Cursor* c = form_.cursor(form_._main_alias);
    if (!c)
        return false;
    engine::Status s;
    if (name == u"cmdTop") {
        s = c->goTop();
    } else if (name == u"cmdBot") {
        s = c->goBottom();
    } else if (name == u"cmdNext") {
        s = c->skip(1);
        if (s.ok() && c->eof())
            s = c->goBottom(); // the end keeps the last member
    } else {
        // Reached for cmdPrev, the last of the four names runDefault passes on. On the first
        // member the skip runs to bof, and goTop puts the cursor back on him.
        s = c->skip(-1);
        if (s.ok() && c->bof())
            s = c->goTop();
    }
    if (!s.ok()) {
        // Also done after a failed move, before the box appears, so the form matches the row the
        // cursor was left on.
        form_.checkrecord();
        ui::showErrorBox(s.error(), name + QStringLiteral(".Click"));
        return false;
    }
    // checkrecord comes before afterMove, so what follows the move already finds the form settled
    // on the new row.
    form_.checkrecord();
    form_.afterMove();
    return true;
}

// Returns true once the blank row stands with its first values in the buffer; nothing is stored
// until the save check.
bool nav_mitgl::add(bool forInput) {
    // Input while no member is shown has no member to save first.
    if (!forInput && !form_.checkdata())
        return false;
    Cursor* c = form_.cursor(form_._main_alias);
    if (!c)
        return false;
    (void)form_.session().select(form_._main_alias);
    // Appending comes before the buttons and StatusAddNew are touched, so a failure leaves the bar
    // in its normal state.
    if (engine::Status s = c->appendBlank(); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("cmdAddNew.Click"));
        return false;
    }
    for (const QString& n : addingDisables())
        if (QPushButton* b = button(n))
            b->setEnabled(false);
    form_.StatusAddNew = true;
    form_.Refresh();
    // The new member: kind 41, the provisional number made from its mid, entry today, nation "D",
    // no leaving date (the empty date, as the reorganisation stores it: runs over the current
    // members test for the empty date).
    form_._set_aenderung_status(KA_NEU);
    (void)c->set(QStringLiteral("mkqnr"), Value(QString::number(c->value(QStringLiteral("mid")).toInt())));
    (void)c->set(QStringLiteral("eintritt"), Value(forms::today()));
    (void)c->set(QStringLiteral("austritt"), Value(engine::Date::empty()));
    (void)c->set(QStringLiteral("nation"), Value(QStringLiteral("D")));
    // The first redraw showed the blank row; this one brings the values set since then into the
    // controls.
    form_.Refresh();
    if (!forInput)
        form_.showPageMitglied();
    return true;
}

// Takes back everything pending without asking, an appended member included. The buffers are
// reverted first, so checkrecord and the redraw see what remains.
bool nav_mitgl::undo() {
    for (const QString& alias : form_._acheckalias)
        if (Cursor* c = form_.cursor(alias); c && c->hasChanges())
            c->revert(engine::CommitScope::AllRows);
    form_.StatusAddNew = false;
    form_.checkrecord();
    enabledctrl();
    form_._aenderung_status = KA_KEINE;
    form_.Refresh();
    return true;
}

engine::Result<int64_t> nav_mitgl::markiereAlle(Cursor& c, bool on) {
    engine::Database& db = c.database();
    // Schema and table name cannot be bound as parameters, so they are put into the text in
    // quotes; the mark itself is bound.
    QString sql = QStringLiteral("UPDATE \"%1\".\"%2\" SET markiert = ?").arg(c.schema(), c.tableName());
    std::vector<Value> params{Value(on)};
    if (!c.filter().isEmpty()) {
        sql += QStringLiteral(" WHERE ") + c.filter().sql();
        // The parameters follow the order of the question marks: the mark comes first, then those
        // of the filter. A filter with two values gives three parameters: on, first, second.
        params.insert(params.end(), c.filter().params().begin(), c.filter().params().end());
    }
    if (engine::Status s = db.exec(sql, params); !s)
        return s.error();
    // changes() reports the latest completed write on the connection, so nothing else may be
    // written in between. It counts matched rows: if 40 rows match and 15 were already marked, the
    // result is 40.
    auto n = db.queryValue(QStringLiteral("SELECT changes()"));
    if (!n)
        return n.status().error();
    // Remembered before the refresh, which can move the cursor. If there was no row, or it is no
    // longer found, the first one becomes current.
    const int64_t here = c.recNo();
    (void)c.refresh();
    if (here == 0 || !c.goTo(here))
        (void)c.goTop();
    return n->toInt();
}

// Returns 0 for a missing cursor, for an error (shown here) and for a filter without rows, so
// callers cannot tell these apart by the number.
int nav_mitgl::markieren(bool on) {
    Cursor* c = form_.cursor(form_._main_alias);
    if (!c)
        return 0;
    auto n = markiereAlle(*c, on);
    form_.Refresh();
    if (!n) {
        ui::showErrorBox(n.status().error(), QStringLiteral("markieren"));
        return 0;
    }
    return int(*n);
}

// Reports the count even when it is 0, and answers true whatever it was.
bool nav_mitgl::mark(bool on) {
    const int n = markieren(on);
    ui::messageBox(on ? QStringLiteral("Es wurden > ") + QString::number(n) +
                            QStringLiteral(" < Datensätze markiert.")
                      : QStringLiteral("Es wurden bei > ") + QString::number(n) +
                            QStringLiteral(" < Datensätzen die Markierung entfernt."),
                   kMitglied, ui::Icon::Information);
    return true;
}

bool nav_mitgl::openKonto() {
    if (!form_.checkdata())
        return false;
    form_.checkrecord();
    // An account form already open is only given the focus; findChild takes the first item view
    // found inside it, and without one the form itself gets the focus.
    if (app::hasOApp() && app::oApp()._omitglkonto) {
        QWidget* konto = app::oApp()._omitglkonto.data();
        // The account form's posting grid takes the focus; no second account form opens.
        if (auto* grid = konto->findChild<QAbstractItemView*>())
            grid->setFocus();
        else
            konto->setFocus();
        return true;
    }
    // Reached from runDefault, which has tested for a current member. The values are read after
    // the save check, so an edit that was discarded there does not reach the account form.
    Cursor* c = form_.cursor(form_._main_alias);
    return ui::FormRegistry::instance().doform(QStringLiteral("frm_edit_mitgl_kto"),
                                               {c->value(QStringLiteral("mid")).toVariant(),
                                                c->value(QStringLiteral("vname")).toText(),
                                                c->value(QStringLiteral("fname")).toText()}) != nullptr;
}

} // namespace members
