/*
 * Edits one start permission of a member in a detail form that `create` opens, fills and binds.
 * Both lists get their entries before their columns are bound, and a final Refresh brings the row
 * into the controls. Picking a discipline copies two flags from the discipline table into the row,
 * which the check boxes can still change. After a duplicate key the form moves to the stored row
 * with the same member, club and discipline.
 */
#include "members/frm_edit_mitgl_dz.h"
#include "forms/checkdata.h"
#include "members/detail_controls.h"
#include "members/pick_texts.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>

namespace members {

using engine::Filter;
using engine::Value;

namespace {

const QString kTable = QStringLiteral("mitgldz");

} // namespace

frm_edit_mitgl_dz::frm_edit_mitgl_dz(engine::Database& db) : mv_edit_detail(db) {
    setObjectName(QStringLiteral("frm_edit_mitgl_dz"));
}

frm_edit_mitgl_dz* frm_edit_mitgl_dz::create(engine::Database& db, const QString& mkqnr, const QString& dz,
                                             const QString& caption) {
    auto* f = new frm_edit_mitgl_dz(db);
    // Kept for later steps: new rows get this number, and the duplicate handling and the row
    // restriction look rows up by it.
    f->_feld_spalte1 = mkqnr;
    Filter restriction = Filter::equals(QStringLiteral("mkqnr"), mkqnr.trimmed());
    if (!dz.trimmed().isEmpty())
        restriction = restriction && Filter::equals(QStringLiteral("dz"), dz.trimmed());
    // A form whose table did not open is deleted here, so the caller gets nullptr and owns
    // nothing.
    if (!f->openDetail(kTable, restriction, caption)) {
        delete f;
        return nullptr;
    }
    DetailBody body(f->body());
    QComboBox* clubs = body.list(QStringLiteral("Verein"), QStringLiteral("cboVenr"));
    fillList(clubs, memberClubs(db, mkqnr));
    f->bind(kTable, QStringLiteral("venr"), clubs);
    f->cboDz_ = body.list(QStringLiteral("Disziplin"), QStringLiteral("cboDz"));
    ListEntries disciplines;
    // The shown text joins code and name, while the entry stores the table's own key, which
    // disciplinePicked reads back.
    for (const engine::Row& r : queryRows(db, QStringLiteral("SELECT dz, dzbez FROM area.dz ORDER BY dz")))
        disciplines.push_back({disciplineCode(r[0]) + QStringLiteral(" - ") + r[1].toText().trimmed(),
                               QString(), r[0].toVariant()});
    fillList(f->cboDz_, disciplines);
    f->bind(kTable, QStringLiteral("dz"), f->cboDz_);
    // `activated` fires for the user's choice only, so a list set by program when another row is
    // shown does not overwrite that row's flags.
    connect(f->cboDz_, &QComboBox::activated, f, &frm_edit_mitgl_dz::disciplinePicked);
    f->bind(kTable, QStringLiteral("dzpass"),
            body.check(QStringLiteral("Pass-Disziplin"), QStringLiteral("chkDzpass")));
    f->bind(kTable, QStringLiteral("dzwk"),
            body.check(QStringLiteral("Wettkampf-Disziplin"), QStringLiteral("chkDzwk")));
    f->bind(kTable, QStringLiteral("dzfreigabe"),
            body.check(QStringLiteral("Freigegeben"), QStringLiteral("chkDzfreigabe")));
    f->Refresh();
    return f;
}

void frm_edit_mitgl_dz::newRowDefaults() {
    (void)cursor(kTable)->set(QStringLiteral("mkqnr"), Value(_feld_spalte1.trimmed()));
}

void frm_edit_mitgl_dz::disciplinePicked() {
    engine::Cursor* c = cursor(kTable);
    if (!c || c->eof() || cboDz_->currentIndex() < 0)
        return;
    const QString chosen = cboDz_->currentData().toString().trimmed();
    // Both sides are trimmed, so padded keys match. An unknown discipline leaves the flags as they
    // are.
    const auto rows = queryRows(session().database(),
                                QStringLiteral("SELECT dzpass, dzwk FROM area.dz WHERE trim(dz) = ? LIMIT 1"),
                                {Value(chosen)});
    if (rows.empty())
        return;
    (void)c->set(QStringLiteral("dzpass"), Value(rows[0][0].toBool()));
    (void)c->set(QStringLiteral("dzwk"), Value(rows[0][1].toBool()));
    Refresh();
}

bool frm_edit_mitgl_dz::_doppelter_key() {
    engine::Cursor* c = cursor(kTable);
    // Club and discipline are read before the call below discards the refused row; afterwards the
    // cursor could no longer supply them for the filter.
    const Value venr = c ? c->value(QStringLiteral("venr")) : Value();
    const Value dz = c ? c->value(QStringLiteral("dz")) : Value();
    (void)forms::doppelterKey(session(), _main_alias, _feld_spalte1, _index_value);
    if (c) {
        // The member's stored row of that club and discipline takes the refused one's place.
        (void)c->setFilter(Filter::equals(QStringLiteral("mkqnr"), _feld_spalte1.trimmed()) &&
                           Filter::equals(QStringLiteral("venr"), venr.toText().trimmed()) &&
                           Filter::equals(QStringLiteral("dz"), dz.toText().trimmed()));
        (void)c->goTop();
        // The notice appears only when the stored row was found and is now the current one.
        if (!c->eof())
            ui::messageBox(forms::text::kDuplicateShown, forms::text::kDuplicateCaption,
                           ui::Icon::Information);
    }
    Refresh();
    return true;
}

engine::Filter frm_edit_mitgl_dz::rowRestriction() const {
    return memberAnd(cursor(kTable), _feld_spalte1, QStringLiteral("dz"));
}

} // namespace members
