/*
 * Ties the pending report kind to the member it was recorded for and supplies the steps for
 * opening, moving, saving and closing the editor. A field change runs through markChange and
 * meldeart into the pending kind, which the save steps read later. While a save is under way the
 * steps put their notices into run_ instead of showing them, and a failed report or competition
 * row sets its `failed` flag. Their return value is true in either case, so a caller has to look
 * at that flag. After any change of the current row checkrecord brings buttons and display in
 * line.
 */
#include "members/mv_edit_mitgl.h"

#include "app/app.h"
#include "forms/checkdata.h"
#include "forms/clock.h"
#include "members/mitgl_save.h"
#include "members/mv_edit_mitgl_run.h"
#include "members/texts.h"
#include "ui/Dialogs.h"

#include <QAbstractButton>
#include <QMetaObject>

namespace members {

using engine::Cursor;
using engine::Value;

QStringList mv_edit_mitgl::memberTables() {
    return {QStringLiteral("MITGL"),   QStringLiteral("MITGLWK"),  QStringLiteral("MITGLVE"),
            QStringLiteral("MITGLDZ"), QStringLiteral("MITGLTEL"), QStringLiteral("BLZ"),
            QStringLiteral("MITGLAK"), QStringLiteral("MITGLBH")};
}

mv_edit_mitgl::mv_edit_mitgl(engine::Database& db, QWidget* parent)
    : EditBase(db, parent), Altersklasse1(std::make_unique<forms::Altersklasse>(db)) {
    _main_alias = QStringLiteral("mitgl");
    _acheckAlias = memberTables();
}

// The age classes work on the database of the session handed in, so they see the same tables as
// the form.
mv_edit_mitgl::mv_edit_mitgl(engine::DataSession& session, QWidget* parent)
    : EditBase(session, parent), Altersklasse1(std::make_unique<forms::Altersklasse>(session.database())) {
    _main_alias = QStringLiteral("mitgl");
    _acheckAlias = memberTables();
}

mv_edit_mitgl::~mv_edit_mitgl() = default;

Cursor* mv_edit_mitgl::mainCursor() const {
    return cursor(_main_alias);
}

// Gives a null value when no member is current, which dropForeignKind treats as belonging to
// nobody.
Value mv_edit_mitgl::currentMid() const {
    Cursor* c = mainCursor();
    return !c || c->eof() || c->bof() ? Value() : c->value(QStringLiteral("mid"));
}

// `_aenderung_status` is public and can be assigned from outside, so kindOf_ holds the value last
// seen here. Equal values mean nobody has set it since, and the member ids decide: a 43 recorded
// on member 7 falls back to 0 once member 8 is current.
void mv_edit_mitgl::dropForeignKind() {
    const Value mid = currentMid();
    // Has to come before the comparison of ids. A 41 assigned directly on member 8 while kindMid_
    // still holds 7 would otherwise be dropped as foreign.
    if (_aenderung_status != kindOf_) {
        // Set (or cleared) directly: it is the current member's.
        kindOf_ = _aenderung_status;
        kindMid_ = mid;
    }
    if (_aenderung_status == KA_KEINE)
        return;
    // A null id on either side also clears the kind, so one recorded with no member current does
    // not pass to the next member.
    if (kindMid_.isNull() || mid.isNull() || kindMid_.toInt() != mid.toInt())
        _aenderung_status = kindOf_ = KA_KEINE;
}

void mv_edit_mitgl::_set_aenderung_status(int kind) {
    // A kind left over from another member would otherwise fill the place and block this member's
    // first change.
    dropForeignKind();
    if (_aenderung_status == KA_KEINE) {
        _aenderung_status = kindOf_ = kind;
        kindMid_ = currentMid();
    }
}

// A field that raises no report gives 0; if nothing is pending the kind stays 0 and a later
// reportable change can still set it.
void mv_edit_mitgl::markChange(const QString& field) {
    _set_aenderung_status(meldeart(field));
}

// checkrecord comes last because the order decides which row is first, and the move buttons depend
// on the position of the current row.
void mv_edit_mitgl::Init() {
    selectnumber = session().selectedAlias();
    _docustorder();
    checkrecord();
}

void mv_edit_mitgl::_docustorder() {
    // A stored tag the table does not have is passed over; the first row becomes current anyway.
    if (Cursor* c = session().selected())
        (void)forms::applyStoredOrder(*c);
}

void mv_edit_mitgl::enableBar() {
    if (auto* bar = findChild<QWidget*>(QStringLiteral("Nav_mitgl1")))
        for (auto* b : bar->findChildren<QAbstractButton*>())
            b->setEnabled(true);
}

// With an empty table no row is sought and the form is refreshed as it stands; the answer is true
// in every case.
bool mv_edit_mitgl::checkrecord() {
    Cursor* c = mainCursor();
    if (!c)
        return true;
    if ((c->eof() || c->bof()) && c->rowCount() > 0) {
        // No member current (an added member was discarded): back to the first one.
        (void)c->goTop();
        // Enables the whole bar first; setMoveButtons below then sets the four move buttons by
        // position. The other way round, their state would be overwritten.
        enableBar();
        _retarget_konto();
    }
    // The names stand in the order of moveButtons_ and of the arguments below: top, previous,
    // bottom, next.
    static const char* const kMoveButtons[] = {"cmdTop", "cmdPrev", "cmdBot", "cmdNext"};
    // A button that was not found, or has been destroyed since, leaves a null pointer and is
    // looked up again at the next call.
    for (size_t i = 0; i < moveButtons_.size(); ++i)
        if (!moveButtons_[i])
            moveButtons_[i] = findChild<QAbstractButton*>(QLatin1String(kMoveButtons[i]));
    forms::setMoveButtons(c, moveButtons_[0], moveButtons_[1], moveButtons_[2], moveButtons_[3]);
    Refresh();
    return true;
}

// The save check runs before any window is closed, so a cancelled check leaves the editor and the
// account form as they were.
bool mv_edit_mitgl::QueryUnload() {
    if (!checkdata())
        return false;
    // The account form closes as its own close would: an edit of its grid not yet stored is
    // stored first, and when that fails both forms stay open.
    if (app::hasOApp()) {
        if (QWidget* konto = app::oApp().isformopen(text::kKontoForm); konto && !konto->close())
            return false;
    }
    hide();
    if (app::hasOApp())
        (void)app::oApp().closeform(text::kKontoForm);
    release();
    return true;
}

void mv_edit_mitgl::_retarget_konto() {
    if (!app::hasOApp())
        return;
    QWidget* konto = app::oApp()._omitglkonto.data();
    Cursor* c = mainCursor();
    if (!konto || !c)
        return;
    // The account form follows a member when its initialisation runs again with the member's values.
    const QVariantList args{c->value(QStringLiteral("mid")).toVariant(),
                            c->value(QStringLiteral("vname")).toText(),
                            c->value(QStringLiteral("fname")).toText()};
    // Called by name, so the account form's class need not be known here. The form must offer an
    // invokable Init taking one QVariantList in the order mid, vname, fname; otherwise Qt does not
    // find it and the form stays on its old member. The direct connection finishes the call before
    // this method returns.
    QMetaObject::invokeMethod(konto, "Init", Qt::DirectConnection, Q_ARG(QVariantList, args));
}

namespace {

void tell(const QString& textLine, const QString& caption) {
    ui::messageBox(textLine, caption, ui::Icon::Information);
}

} // namespace

bool mv_edit_mitgl::_add_meldung(int kind, int64_t mid) {
    // Without an application object the area kind is empty, and add_meldung then writes nothing.
    const QString area = app::hasOApp() ? app::oApp().aktbereichkz : QString();
    const MeldungResult r = add_meldung(session().database(), area, kind, mid, forms::today());
    (void)session().select(_main_alias);
    if (!r.status) {
        if (run_)
            run_->failed = true;
        return true;
    }
    if (!r.added)
        return true;
    const QString notice = text::reportRaised(r.grund);
    // During a save the transaction can still be rolled back, so the notice waits in the run;
    // outside one it is shown at once.
    if (run_)
        run_->notices.push_back({notice, text::kMitgliedCaption});
    else
        tell(notice, text::kMitgliedCaption);
    return true;
}

bool mv_edit_mitgl::_add_mitgliedschaft() {
    Cursor* c = mainCursor();
    if (!c)
        return true;
    NeuesMitglied m;
    m.mkqnr = c->value(QStringLiteral("mkqnr")).toText();
    m.mitglBuch = c->value(QStringLiteral("mitgl_buch")).toBool();
    m.eintritt = c->value(QStringLiteral("eintritt")).toDate();
    // An empty club number is not caught here: it comes back as NoClub and gives the user that
    // notice.
    const QString venr = app::hasOApp() ? app::oApp().venr : QString();
    const MitgliedschaftResult r = add_mitgliedschaft(session().database(), _aenderung_status, venr, m);
    std::pair<QString, QString> notice;
    switch (r.result) {
    case Mitgliedschaft::Skipped:
        return true;
    case Mitgliedschaft::NoClub:
        notice = {text::kKeinVerein, text::kMitgliedschaftCaption};
        break;
    case Mitgliedschaft::Exists:
        notice = {text::kMitgliedschaftVorhanden, text::kMitgliedschaftCaption};
        break;
    case Mitgliedschaft::Added:
        notice = {text::kMitgliedschaftHinzugefuegt, text::kMitgliedCaption};
        break;
    case Mitgliedschaft::Failed:
        notice = {text::kMitgliedschaftFehler, text::kMitgliedCaption};
        break;
    }
    if (run_)
        run_->notices.push_back(notice);
    else
        tell(notice.first, notice.second);
    return true;
}

// Appends to the editor's own MITGLWK cursor, not to a private one, so the row is stored when the
// save writes that table. It follows MITGL in memberTables, and this step runs between the two.
bool mv_edit_mitgl::_add_wettkampf() {
    Cursor* c = mainCursor();
    Cursor* wk = cursor(QStringLiteral("MITGLWK"));
    if (!c || !wk)
        return true;
    const engine::Status s = add_wettkampf(*wk, c->value(QStringLiteral("mkqnr")).toText(),
                                           c->value(QStringLiteral("wk_pass")).toBool());
    if (!s && run_)
        run_->failed = true;
    return true;
}

} // namespace members
