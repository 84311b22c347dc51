/*
 * Searches the caller's own member cursor and leaves it on the hit, so the calling form shows the
 * member found. typed notes which box was written in last and empties the boxes that do not go
 * with it; ausfuehren turns that choice into a number or name search. A number hit closes the
 * dialog, while a name hit leaves it open so that weitersuchen can go on from the cursor's
 * position with the remembered patterns. done puts back the sort order noted at the start.
 */
#include "members/frm_search_mitgl.h"

#include "forms/controls.h"
#include "forms/daten_pos_check.h"
#include "forms/edit_base.h"
#include "members/suchmuster.h"
#include "ui/Dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace members {

using engine::Cursor;
using engine::Filter;
using engine::Value;

namespace {

const QString kSuchen = QStringLiteral("Suchen");

void tell(const QString& line) {
    ui::messageBox(line, kSuchen, ui::Icon::Information);
}

} // namespace

frm_search_mitgl::frm_search_mitgl(engine::DataSession& session, const QString& alias, QWidget* caller)
    : session_(session), alias_(alias.trimmed()), caller_(caller) {
    setObjectName(QStringLiteral("frm_search_mitgl"));
    setWindowTitle(QStringLiteral("Mitglied suchen..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    (void)session_.select(alias_);
    // The order is noted before any search, because done compares against it and restores it if it
    // has changed.
    if (Cursor* c = table()) {
        order_ = c->order();
        descending_ = c->descending();
    }
    auto* grid = new QGridLayout(this);
    // Builds one labelled row and connects its box to typed, passing the box itself so that one
    // slot can tell the four apart.
    auto box = [&](const char* name, const char* label, int row) {
        auto* edit = new forms::txt(this);
        edit->setObjectName(QLatin1String(name));
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        grid->addWidget(edit, row, 1);
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { typed(edit); });
        return edit;
    };
    txtKqnr = box("txtKqnr", "Mitglieds-Nr (ZORV)", 0);
    // "KQ" is a fixed part of the mask and each 9 is an optional digit, so the text of this box
    // still reads "KQ" when nothing has been entered.
    txtKqnr->setInputMask(QStringLiteral("KQ9999999999"));
    txtMnr = box("txtMnr", "Mitglieds-Nr. (VE)", 1);
    txtFname = box("txtFname", "Name", 2);
    txtVname = box("txtVname", "Vorname", 3);
    grid->addWidget(new QLabel(QStringLiteral("Wählen Sie das Feld und geben den Suchbegriff ein."), this), 4,
                    0, 1, 2);
    cmdAusfuehren = new QPushButton(QStringLiteral("Ausführen"), this);
    cmdAusfuehren->setObjectName(QStringLiteral("cmdAusfuehren"));
    cmdAusfuehren->setToolTip(QStringLiteral("Suche ausführen..."));
    cmdWeitersuchen = new QPushButton(QStringLiteral("Weitersuchen"), this);
    cmdWeitersuchen->setObjectName(QStringLiteral("cmdWeitersuchen"));
    cmdWeitersuchen->setToolTip(QStringLiteral("Nächste Übereinstimmung suchen..."));
    cmdWeitersuchen->setEnabled(false);
    auto* close = new forms::cmd_exit(this);
    close->setToolTip(QStringLiteral("Formular schließen..."));
    cmdClose = close;
    grid->addWidget(cmdAusfuehren, 5, 0);
    grid->addWidget(cmdWeitersuchen, 5, 1);
    grid->addWidget(cmdClose, 6, 1);
    connect(cmdAusfuehren, &QPushButton::clicked, this, &frm_search_mitgl::ausfuehren);
    connect(cmdWeitersuchen, &QPushButton::clicked, this, &frm_search_mitgl::weitersuchen);
}

// The cursor is looked up on every call rather than kept, and the result can be null; each user
// tests it first.
Cursor* frm_search_mitgl::table() const {
    return session_.cursor(alias_);
}

void frm_search_mitgl::typed(QLineEdit* box) {
    if (refilling_)
        return;
    // The flag makes a nested call return at once, so emptying the other boxes cannot count as
    // typing and change the chosen field.
    refilling_ = true;
    QList<QLineEdit*> emptied;
    if (box == txtKqnr) {
        _search_feld = QStringLiteral("KQNR");
        emptied = {txtMnr, txtFname, txtVname};
    } else if (box == txtMnr) {
        _search_feld = QStringLiteral("MNR");
        emptied = {txtKqnr, txtFname, txtVname};
    } else if (box == txtFname) {
        _search_feld = QStringLiteral("FNAME");
        emptied = {txtKqnr, txtMnr};
    } else {
        // A first name counts together with the name if one is already there: "Berg" in Name and
        // then "Anna" in Vorname gives FNAME_VNAME, and "Anna" alone gives VNAME. Both boxes keep
        // their text, only the number boxes are emptied.
        _search_feld =
            txtFname->text().trimmed().isEmpty() ? QStringLiteral("VNAME") : QStringLiteral("FNAME_VNAME");
        emptied = {txtKqnr, txtMnr};
    }
    for (QLineEdit* e : emptied)
        e->clear();
    // The remembered patterns belong to the earlier text, so going on with them is barred until
    // ausfuehren has found a new hit.
    cmdWeitersuchen->setEnabled(false);
    refilling_ = false;
}

// An edit form is refreshed through its own virtual Refresh, so overrides such as reloading memo
// boxes run; other callers go through the general function.
void frm_search_mitgl::refreshCaller() {
    if (auto* form = qobject_cast<forms::EditBase*>(caller_.data()))
        form->Refresh();
    else
        forms::refreshForm(caller_.data());
}

void frm_search_mitgl::ausfuehren() {
    Cursor* c = table();
    if (!c || _search_feld.isEmpty())
        return;
    // The fixed prefix is cut off for the message and put back for the search: "KQ123" gives the
    // digits "123", and the condition looks for mkqnr equal to "KQ123".
    const QString digits = txtKqnr->text().mid(2).trimmed();
    const QString mnr = txtMnr->text().trimmed();
    const QString fname = txtFname->text().trimmed(), vname = txtVname->text().trimmed();
    QString notFound;
    bool found = false;
    if (_search_feld == u"KQNR" || _search_feld == u"MNR") {
        const bool kq = _search_feld == u"KQNR";
        const Filter condition =
            kq ? Filter::equals(QStringLiteral("mkqnr"), Value(QStringLiteral("KQ") + digits))
               : Filter::equals(QStringLiteral("mnr"), Value(mnr));
        notFound =
            kq ? QStringLiteral("Kein Mitglied mit der ZORV-NR > ") + digits + QStringLiteral(" < gefunden.")
               : QStringLiteral("Kein Mitglied mit der Mitglieds-NR > ") + mnr +
                     QStringLiteral(" < gefunden.");
        // A failed locate is treated like no hit, and the user gets the same message. The calling
        // form is refreshed before the dialog closes, while the cursor already stands on the
        // member.
        auto hit = c->locate(condition);
        found = hit.ok() && *hit;
        if (found) {
            refreshCaller();
            done(QDialog::Accepted);
            return;
        }
    } else {
        // The old patterns are dropped first, then one is added for each field in the search;
        // FNAME_VNAME adds both. They stay in the member because weitersuchen uses them again.
        nextPatterns_.clear();
        if (_search_feld != u"VNAME")
            nextPatterns_.push_back({QStringLiteral("fname"), suchmuster(fname)});
        if (_search_feld != u"FNAME")
            nextPatterns_.push_back({QStringLiteral("vname"), suchmuster(vname)});
        if (_search_feld == u"FNAME")
            notFound =
                QStringLiteral("Kein Mitglied mit dem Namen > ") + fname + QStringLiteral(" < gefunden.");
        else if (_search_feld == u"FNAME_VNAME")
            notFound = QStringLiteral("Kein Mitglied mit dem Namen > ") + fname + QStringLiteral(", ") +
                       vname + QStringLiteral(" < gefunden.");
        else
            notFound =
                QStringLiteral("Kein Mitglied mit dem Vornamen > ") + vname + QStringLiteral(" < gefunden.");
        // The search starts at position 0, wherever the cursor stands. A negative result means no
        // match, and a match the cursor cannot be moved to counts as not found too.
        const int p = suche(*c, nextPatterns_, 0);
        found = p >= 0 && c->goToPosition(p).ok();
        if (found) {
            refreshCaller();
            cmdWeitersuchen->setEnabled(true);
            return;
        }
    }
    (void)c->goTop();
    refreshCaller();
    tell(notFound);
}

void frm_search_mitgl::weitersuchen() {
    Cursor* c = table();
    if (!c || c->eof() || c->bof())
        return;
    // The start is kept so that the cursor can return to the last hit when no further one is
    // found.
    const int start = c->position();
    int next = start + 1;
    // Deleted rows are stepped over before the search. With a hit at 4, row 5 deleted and a size
    // of 6, next becomes 6 and the end is reported without searching.
    while (next < c->size() && c->isDeletedAt(next))
        ++next;
    if (next >= c->size()) {
        tell(QStringLiteral("Dateiende erreicht."));
        cmdWeitersuchen->setEnabled(false);
        return;
    }
    const int p = suche(*c, nextPatterns_, next);
    if (p >= 0 && c->goToPosition(p).ok()) {
        refreshCaller();
        return;
    }
    (void)c->goToPosition(start);
    refreshCaller();
    tell(QStringLiteral("Keine weitere Übereinstimmung gefunden."));
    cmdWeitersuchen->setEnabled(false);
}

void frm_search_mitgl::done(int r) {
    if (Cursor* c = table(); c && (c->order() != order_ || c->descending() != descending_)) {
        // The record number is taken before the order changes, because a position means another
        // row in a new order. If there was no row, or it cannot be reached again, the cursor goes
        // to the top.
        const int64_t here = c->recNo();
        (void)c->setOrder(order_, descending_);
        if (here == 0 || !c->goTo(here))
            (void)c->goTop();
        refreshCaller();
    }
    QDialog::done(r);
}

} // namespace members
