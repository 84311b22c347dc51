/*
 * Edits one honour of a member and shows beside it the federation that grants the honour. The
 * federation list is not bound to the row; it only narrows the list of honours, and it is open for
 * a new row until that row has been saved. The federation box is filled by Refresh from the honour
 * number, so each change of honour or row has to end in a Refresh.
 */
#include "members/frm_edit_mitgl_eh.h"

#include "forms/clock.h"
#include "forms/edit_bars.h"
#include "members/detail_controls.h"

#include <QComboBox>
#include <QLineEdit>

namespace members {

using engine::Filter;
using engine::Value;

namespace {

const QString kTable = QStringLiteral("mitgleh");

} // namespace

frm_edit_mitgl_eh::frm_edit_mitgl_eh(engine::Database& db) : mv_edit_detail(db) {
    setObjectName(QStringLiteral("frm_edit_mitgl_eh"));
    setWindowTitle(QStringLiteral("Ehrung bearbeiten..."));
    _confirmed_save = true;
}

frm_edit_mitgl_eh* frm_edit_mitgl_eh::create(engine::Database& db, const QString& mkqnr, int eh,
                                             const QString& caption) {
    auto* f = new frm_edit_mitgl_eh(db);
    f->_feld_spalte1 = mkqnr;
    // Both conditions hold for honour number 0 as well, so with 0 no row matches unless one is
    // stored with that number.
    if (!f->openDetail(kTable,
                       Filter::equals(QStringLiteral("mkqnr"), mkqnr.trimmed()) &&
                           Filter::equals(QStringLiteral("eh"), Value(eh)),
                       caption)) {
        delete f;
        return nullptr;
    }
    DetailBody body(f->body());
    f->bind(kTable, QStringLiteral("mkqnr"),
            body.text(QStringLiteral("Mitgliedsnr."), QStringLiteral("txtMkqnr"), true));
    f->cboVb_ = body.list(QStringLiteral("Verband"), QStringLiteral("cboVb"));
    ListEntries federations;
    for (const engine::Row& r :
         queryRows(db, QStringLiteral("SELECT DISTINCT trim(vb) AS v FROM area.eh "
                                      "WHERE vb IS NOT NULL ORDER BY v COLLATE UNIQWT")))
        federations.push_back({r[0].toText(), QString(), r[0].toVariant()});
    fillList(f->cboVb_, federations);
    // Locked for stored rows: newRowDefaults unlocks the list and a successful save locks it
    // again.
    f->cboVb_->setEnabled(false);
    connect(f->cboVb_, &QComboBox::activated, f, [f] { f->fillHonours(f->cboVb_->currentText()); });
    f->cboEh_ = body.list(QStringLiteral("Ehrung"), QStringLiteral("cboEh"));
    // This must come after cboEh_ is created, and it runs before txtVb_ exists, so the Refresh
    // inside stops at its null check.
    f->fillHonours(QString());
    f->bind(kTable, QStringLiteral("eh"), f->cboEh_);
    connect(f->cboEh_, &QComboBox::activated, f, [f] { f->Refresh(); });
    f->bind(kTable, QStringLiteral("ehjahr"), body.text(QStringLiteral("Jahr"), QStringLiteral("txtEhjahr")));
    f->bind(kTable, QStringLiteral("erfdat"),
            body.text(QStringLiteral("Erfasst"), QStringLiteral("txtErfdat")));
    f->txtVb_ = body.text(QStringLiteral("Verband der Ehrung"), QStringLiteral("txtVb"), true);
    // A save that fails or is declined returns false and leaves the federation list as it was, so
    // a new row can still be corrected.
    f->Nav_edit_detail1->setClick(QStringLiteral("cmdSave"), [f] {
        if (!f->saveConfirmed())
            return false;
        f->cboVb_->setEnabled(false);
        return true;
    });
    f->Refresh();
    return f;
}

void frm_edit_mitgl_eh::fillHonours(const QString& federation) {
    // All honours by federation and name; a chosen federation limits them to its own.
    const auto rows =
        federation.isEmpty()
            ? queryRows(session().database(),
                        QStringLiteral(
                            "SELECT ehbez, eh FROM area.eh ORDER BY vb COLLATE UNIQWT, ehbez COLLATE UNIQWT"))
            : queryRows(session().database(),
                        QStringLiteral(
                            "SELECT ehbez, eh FROM area.eh WHERE trim(vb) = ? ORDER BY ehbez COLLATE UNIQWT"),
                        {Value(federation.trimmed())});
    // The name is shown and the honour number is stored. Replacing the entries can lose the list's
    // selection, so the Refresh at the end shows the row's honour again.
    ListEntries entries;
    for (const engine::Row& r : rows)
        entries.push_back({r[0].toText().trimmed(), QString(), r[1].toVariant()});
    fillList(cboEh_, entries);
    Refresh();
}

// A row can be saved only with an honour number other than 0 and a date of entry; the year may
// stay empty as far as this check goes.
bool frm_edit_mitgl_eh::dataok() {
    engine::Cursor* c = cursor(kTable);
    return c && !c->eof() && c->value(QStringLiteral("eh")).toInt() != 0 &&
           c->value(QStringLiteral("erfdat")).toDate().hasValue();
}

// The date of entry is preset to today, which leaves the honour as the one thing dataok still
// waits for.
void frm_edit_mitgl_eh::newRowDefaults() {
    engine::Cursor* c = cursor(kTable);
    (void)c->set(QStringLiteral("mkqnr"), Value(_feld_spalte1.trimmed()));
    (void)c->set(QStringLiteral("erfdat"), Value(forms::today()));
    cboVb_->setEnabled(true);
}

void frm_edit_mitgl_eh::Refresh() {
    mv_edit_detail::Refresh();
    // Refresh already runs while `create` is building the form, before this box exists.
    if (!txtVb_)
        return;
    engine::Cursor* c = cursor(kTable);
    // Stays empty without a row or a matching honour, so the box never keeps the federation of the
    // row shown before.
    QString vb;
    if (c && !c->eof())
        if (const auto rows =
                queryRows(session().database(), QStringLiteral("SELECT vb FROM area.eh WHERE eh = ?"),
                          {c->value(QStringLiteral("eh"))});
            !rows.empty())
            vb = rows[0][0].toText().trimmed();
    txtVb_->setText(vb);
}

engine::Filter frm_edit_mitgl_eh::rowRestriction() const {
    return memberAnd(cursor(kTable), _feld_spalte1, QStringLiteral("eh"));
}

} // namespace members
