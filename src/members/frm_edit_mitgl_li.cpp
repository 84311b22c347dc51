/*
 * Edits one `mitglli` row, picked by member number and league discipline, through boxes bound to
 * its fields. create() opens the row, builds the boxes and hands back the finished form, or
 * nullptr when the row cannot be opened. Picking a league refills the discipline list through
 * fillDisciplines() and clears a discipline that no longer fits. The row is only shown by the
 * final Refresh(), once the lists have their entries.
 */
#include "members/frm_edit_mitgl_li.h"
#include "members/detail_controls.h"

#include <QComboBox>
#include <QLineEdit>

namespace members {

using engine::Filter;
using engine::Value;

namespace {

const QString kTable = QStringLiteral("mitglli");

} // namespace

frm_edit_mitgl_li::frm_edit_mitgl_li(engine::Database& db) : mv_edit_detail(db) {
    setObjectName(QStringLiteral("frm_edit_mitgl_li"));
}

// `lidz` finds the row, while `li` only decides which disciplines the list offers at first. The
// caller owns the form returned.
frm_edit_mitgl_li* frm_edit_mitgl_li::create(engine::Database& db, const QString& mkqnr, int lidz, int li,
                                             const QString& caption) {
    auto* f = new frm_edit_mitgl_li(db);
    f->_feld_spalte1 = mkqnr;
    if (!f->openDetail(kTable,
                       Filter::equals(QStringLiteral("mkqnr"), mkqnr.trimmed()) &&
                           Filter::equals(QStringLiteral("lidz"), Value(lidz)),
                       caption)) {
        delete f;
        return nullptr;
    }
    DetailBody body(f->body());
    f->cboLi_ = body.list(QStringLiteral("Liga"), QStringLiteral("cboLi"));
    ListEntries leagues;
    // Each entry shows the trimmed name and carries `li` as its value; the list keeps the table's
    // row order.
    for (const engine::Row& r : queryRows(db, QStringLiteral("SELECT libez, li FROM area.li ORDER BY rowid")))
        leagues.push_back({r[0].toText().trimmed(), QString(), r[1].toVariant()});
    fillList(f->cboLi_, leagues);
    f->bind(kTable, QStringLiteral("li"), f->cboLi_);
    // `activated` comes only from a choice by the user. Refresh() can therefore set the box
    // without starting leaguePicked() and clearing the discipline.
    connect(f->cboLi_, &QComboBox::activated, f, &frm_edit_mitgl_li::leaguePicked);
    f->cboLidz_ = body.list(QStringLiteral("Disziplin"), QStringLiteral("cboLidz"));
    f->fillDisciplines(Value(li));
    f->bind(kTable, QStringLiteral("lidz"), f->cboLidz_);
    QComboBox* clubs = body.list(QStringLiteral("Verein"), QStringLiteral("cboVenr"));
    fillList(clubs, memberClubs(db, mkqnr));
    f->bind(kTable, QStringLiteral("venr"), clubs);
    f->bind(kTable, QStringLiteral("wkjahr"),
            body.text(QStringLiteral("Wettkampfjahr"), QStringLiteral("txtWkjahr")));
    f->bind(kTable, QStringLiteral("eintragdat"),
            body.text(QStringLiteral("Eingetragen am"), QStringLiteral("txtEintragdat")));
    f->Refresh();
    return f;
}

// Replaces the whole list by the disciplines of one league. cboLidz_ must already exist, so
// create() makes the box before the first call.
void frm_edit_mitgl_li::fillDisciplines(const Value& li) {
    ListEntries entries;
    for (const engine::Row& r :
         queryRows(session().database(),
                   QStringLiteral("SELECT lidzbez, lidz FROM area.lidz WHERE li = ? ORDER BY rowid"), {li}))
        entries.push_back({r[0].toText().trimmed(), QString(), r[1].toVariant()});
    fillList(cboLidz_, entries);
}

// Fills in the member number only; league and discipline are left to the user. It is trimmed just
// as in create()'s filter.
void frm_edit_mitgl_li::newRowDefaults() {
    (void)cursor(kTable)->set(QStringLiteral("mkqnr"), Value(_feld_spalte1.trimmed()));
}

// Takes the league from the box, so the list follows the choice itself. If the row holds
// discipline 12 and the new league offers only 30 and 31, findData(12) gives -1 and the field
// becomes null. A discipline found in the new list stays.
void frm_edit_mitgl_li::leaguePicked() {
    engine::Cursor* c = cursor(kTable);
    fillDisciplines(Value::fromVariant(cboLi_->currentData()));
    // A league discipline of another league does not stay in the row.
    if (c && !c->eof() && !c->value(QStringLiteral("lidz")).isNull() &&
        cboLidz_->findData(c->value(QStringLiteral("lidz")).toVariant()) < 0)
        (void)c->set(QStringLiteral("lidz"), Value());
    Refresh();
}

// Uses the same pair as create(), member number and `lidz`, but takes the discipline from the
// cursor, so it follows a change made in the form.
engine::Filter frm_edit_mitgl_li::rowRestriction() const {
    return memberAnd(cursor(kTable), _feld_spalte1, QStringLiteral("lidz"));
}

} // namespace members
