/*
 * Builds the form for one membership and gives the base form the rules of that table. create opens
 * the row by member and club number, binds the controls to it and shows it with a final Refresh.
 * The three overrides say when a row is complete, what a new one starts with and which rows belong
 * to the member; the last two depend on the member number that create stores first.
 */
#include "members/frm_edit_mitgl_ve.h"

#include "forms/clock.h"
#include "members/detail_controls.h"
#include "members/pick_texts.h"

#include <QComboBox>
#include <QLineEdit>

namespace members {

using engine::Filter;
using engine::Value;

namespace {

const QString kTable = QStringLiteral("mitglve");

} // namespace

frm_edit_mitgl_ve::frm_edit_mitgl_ve(engine::Database& db) : mv_edit_detail(db) {
    setObjectName(QStringLiteral("frm_edit_mitgl_ve"));
    _confirmed_save = true;
}

frm_edit_mitgl_ve* frm_edit_mitgl_ve::create(engine::Database& db, const QString& mkqnr, const QString& venr,
                                             const QString& caption) {
    auto* f = new frm_edit_mitgl_ve(db);
    // Stored before the table is opened, so that newRowDefaults and rowRestriction find it
    // whenever the base form calls them.
    f->_feld_spalte1 = mkqnr;
    // Both keys together pick the membership. If the table cannot be opened, the unfinished form
    // is deleted here and the caller gets nullptr.
    if (!f->openDetail(kTable,
                       Filter::equals(QStringLiteral("mkqnr"), mkqnr.trimmed()) &&
                           Filter::equals(QStringLiteral("venr"), venr.trimmed()),
                       caption)) {
        delete f;
        return nullptr;
    }
    DetailBody body(f->body());
    f->bind(kTable, QStringLiteral("mkqnr"),
            body.text(QStringLiteral("Mitgliedsnr."), QStringLiteral("txtMkqnr"), true));
    QComboBox* clubs = body.list(QStringLiteral("Verein"), QStringLiteral("cboVenr"));
    ListEntries all;
    // r[0] to r[2] follow the order of the SELECT. An entry holds the line shown, the trimmed club
    // number as text and the value as read.
    for (const engine::Row& r :
         queryRows(db, QStringLiteral("SELECT venr, kurzbez1, kurzbez2 FROM area.lvve ORDER BY venr")))
        all.push_back({clubLine(r[0], r[1], r[2]), r[0].toText().trimmed(), r[0].toVariant()});
    fillList(clubs, all);
    f->bind(kTable, QStringLiteral("venr"), clubs);
    QComboBox* status = body.list(QStringLiteral("Status"), QStringLiteral("cboStatus"));
    // The row stores "A" or "L"; the words are only for display.
    fillList(status, {{QStringLiteral("Mitglied"), QStringLiteral("A"), QStringLiteral("A")},
                      {QStringLiteral("Austritt"), QStringLiteral("L"), QStringLiteral("L")}});
    f->bind(kTable, QStringLiteral("status"), status);
    f->bind(kTable, QStringLiteral("eindat"),
            body.text(QStringLiteral("Eintritt am"), QStringLiteral("txtEindat")));
    f->bind(kTable, QStringLiteral("ausdat"),
            body.text(QStringLiteral("Austritt am"), QStringLiteral("txtAusdat")));
    f->bind(kTable, QStringLiteral("stve"),
            body.check(QStringLiteral("Stammverein"), QStringLiteral("chkStve")));
    f->bind(kTable, QStringLiteral("mibuch"),
            body.check(QStringLiteral("Mitgliedsbuch"), QStringLiteral("chkMibuch")));
    // Comes after the last bind, so that every control shows its field.
    f->Refresh();
    return f;
}

// Club and status are required, and blanks alone do not count. The dates are not looked at, so a
// missing entry or leaving date does not stop a save.
bool frm_edit_mitgl_ve::dataok() {
    engine::Cursor* c = cursor(kTable);
    return c && !c->eof() && !c->value(QStringLiteral("venr")).toText().trimmed().isEmpty() &&
           !c->value(QStringLiteral("status")).toText().trimmed().isEmpty();
}

// Needs the table open. The club is not preset here, and dataok refuses the row while it is empty.
void frm_edit_mitgl_ve::newRowDefaults() {
    engine::Cursor* c = cursor(kTable);
    (void)c->set(QStringLiteral("mkqnr"), Value(_feld_spalte1.trimmed()));
    (void)c->set(QStringLiteral("eindat"), Value(forms::today()));
}

engine::Filter frm_edit_mitgl_ve::rowRestriction() const {
    return memberAnd(cursor(kTable), _feld_spalte1, QStringLiteral("venr"));
}

} // namespace members
