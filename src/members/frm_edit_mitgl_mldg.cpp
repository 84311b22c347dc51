/*
 * Edits one report of the `mldg` table on the data session passed in. Most fields are bound to
 * boxes, but the note sits in a multi-line editor that writeVermerk() and Refresh() keep in step
 * with the row by hand, with `loading_` stopping the two from triggering each other. Picking a
 * reason also sets the report kind in `grund_kz`. dataok() fills an empty note and demands a
 * reason and a creation date, and deleteReport() removes the row after a question.
 */
#include "members/frm_edit_mitgl_mldg.h"
#include "forms/checkdata.h"
#include "forms/clock.h"
#include "forms/edit_bars.h"
#include "members/detail_controls.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace members {

using engine::Filter;
using engine::Value;

namespace {

const QString kTable = QStringLiteral("mldg");
// Stored by dataok() in place of an empty note, so it ends up in the table and not just on the
// screen.
const QString kNoNote = QStringLiteral("<kein Vermerk>");

// The reasons with their report kinds.
struct Reason {
    const char* text;
    int kind;
};
// The reason list is filled in this order, and the handler in create() uses the picked index to
// find the kind here. Sorting the list or adding entries to it elsewhere would pair reasons with
// wrong kinds.
const Reason kReasons[] = {{"Neumeldung (KA 41)", 41}, {"Änderung (KA 43)", 43}, {"Löschung (KA 49)", 49}};

} // namespace

frm_edit_mitgl_mldg::frm_edit_mitgl_mldg(engine::DataSession& editor) : mv_edit_detail(editor) {
    setObjectName(QStringLiteral("frm_edit_mitgl_mldg"));
    setWindowTitle(QStringLiteral("Meldung bearbeiten..."));
    _confirmed_save = true;
}

// The member's id is kept twice: as a number for new rows and as text in `_feld_spalte1`. Returns
// nullptr when the report cannot be opened; otherwise the caller owns the form.
frm_edit_mitgl_mldg* frm_edit_mitgl_mldg::create(engine::DataSession& editor, int64_t mid, int64_t mldg,
                                                 const QString& caption) {
    auto* f = new frm_edit_mitgl_mldg(editor);
    f->mid_ = mid;
    f->_feld_spalte1 = QString::number(mid);
    if (!f->openDetail(kTable, Filter::equals(QStringLiteral("mldg"), Value(mldg)), caption)) {
        delete f;
        return nullptr;
    }
    DetailBody body(f->body());
    QComboBox* status = body.list(QStringLiteral("Meldestatus"), QStringLiteral("cboStatus"));
    // The last number of each entry is the value stored in `status`; new rows start with 0, "noch
    // melden".
    fillList(status, {{QStringLiteral("noch melden"), QStringLiteral("0"), 0},
                      {QStringLiteral("gemeldet"), QStringLiteral("1"), 1},
                      {QStringLiteral("übersteuert"), QStringLiteral("9"), 9}});
    f->bind(kTable, QStringLiteral("status"), status);
    QComboBox* reason = body.list(QStringLiteral("Meldegrund"), QStringLiteral("cboGrund"));
    ListEntries reasons;
    // The text itself is the stored value, so changing a wording in kReasons leaves older rows
    // without a matching entry.
    for (const Reason& r : kReasons)
        reasons.push_back({QString::fromUtf8(r.text), QString(), QString::fromUtf8(r.text)});
    fillList(reason, reasons);
    f->bind(kTable, QStringLiteral("grund"), reason);
    // The binding covers only the text in `grund`; the kind has to be set here. Picking the second
    // entry gives index 1 and writes 43 to `grund_kz`, and Refresh() then brings the hidden box up
    // to date.
    connect(reason, &QComboBox::activated, f, [f](int index) {
        if (index < 0 || index >= int(std::size(kReasons)))
            return;
        if (engine::Cursor* c = f->cursor(kTable); c && !c->eof())
            (void)c->set(QStringLiteral("grund_kz"), Value(kReasons[index].kind));
        f->Refresh();
    });
    f->bind(kTable, QStringLiteral("erstellt"),
            body.text(QStringLiteral("Erstellt am"), QStringLiteral("txtErstellt")));
    f->bind(kTable, QStringLiteral("gemeldet"),
            body.text(QStringLiteral("Gemeldet am"), QStringLiteral("txtGemeldet")));
    f->edtVermerk_ = new QPlainTextEdit(f->body());
    f->edtVermerk_->setObjectName(QStringLiteral("edtVermerk"));
    body.layout()->addRow(QStringLiteral("Vermerk"), f->edtVermerk_);
    // The note is not bound like the other fields: this signal carries typing into the row, and
    // Refresh() carries the row's text back.
    connect(f->edtVermerk_, &QPlainTextEdit::textChanged, f, &frm_edit_mitgl_mldg::writeVermerk);
    // These two fields are bound to boxes the user never sees; being read-only, they take no
    // typing.
    for (const char* field : {"mid", "grund_kz"}) {
        auto* hidden = new QLineEdit(f->body());
        hidden->setObjectName(QStringLiteral("txt_") + QLatin1String(field));
        hidden->setReadOnly(true);
        hidden->hide();
        f->bind(kTable, QLatin1String(field), hidden);
    }
    f->Nav_edit_detail1->setClick(QStringLiteral("cmdDelete"), [f] { return f->deleteReport(); });
    // Printing does nothing here and reports false.
    f->Nav_edit_detail1->setClick(QStringLiteral("cmdPrint"), [] { return false; });
    f->Refresh();
    return f;
}

// Does nothing while Refresh() is loading the text or when there is no row. The comparison keeps
// an unchanged note from being set again, which would count as a change to the row.
void frm_edit_mitgl_mldg::writeVermerk() {
    engine::Cursor* c = cursor(kTable);
    if (loading_ || !c || c->eof())
        return;
    const QString text = edtVermerk_->toPlainText();
    if (c->value(QStringLiteral("vermerk")).toText() != text)
        (void)c->set(QStringLiteral("vermerk"), Value(text));
}

// Can run before create() has made the note editor, hence the test for null. The text is replaced
// only when it differs, because setPlainText() would throw the caret back to the start; while the
// user types, writeVermerk() has already stored the same text. Without a row the editor is
// emptied.
void frm_edit_mitgl_mldg::Refresh() {
    mv_edit_detail::Refresh();
    if (!edtVermerk_)
        return;
    engine::Cursor* c = cursor(kTable);
    const QString text = c && !c->eof() ? c->value(QStringLiteral("vermerk")).toText() : QString();
    if (edtVermerk_->toPlainText() != text) {
        loading_ = true;
        edtVermerk_->setPlainText(text);
        loading_ = false;
    }
}

// Changes the row before judging it: a note of blanks only becomes "<kein Vermerk>", even if the
// check then fails. Refresh() shows that text at once. The result is true only with a reason and a
// valid creation date.
bool frm_edit_mitgl_mldg::dataok() {
    engine::Cursor* c = cursor(kTable);
    if (!c || c->eof())
        return false;
    if (c->value(QStringLiteral("vermerk")).toText().trimmed().isEmpty())
        (void)c->set(QStringLiteral("vermerk"), Value(kNoNote));
    Refresh();
    return !c->value(QStringLiteral("grund")).toText().trimmed().isEmpty() &&
           c->value(QStringLiteral("erstellt")).toDate().hasValue();
}

// The reason stays empty on purpose of the check in dataok(): a new report does not pass until one
// is picked. The cursor must be open and on the new row.
void frm_edit_mitgl_mldg::newRowDefaults() {
    engine::Cursor* c = cursor(kTable);
    (void)c->set(QStringLiteral("mid"), Value(mid_));
    (void)c->set(QStringLiteral("erstellt"), Value(forms::today()));
    (void)c->set(QStringLiteral("status"), Value(0));
}

// The question comes last in the condition, so the user is not asked when there is no row to
// delete.
bool frm_edit_mitgl_mldg::deleteReport() {
    engine::Cursor* c = cursor(kTable);
    if (!c || c->eof() || c->bof() || !forms::askDelete())
        return false;
    // After the message the cursor goes to the first row and the form is refreshed, whether or not
    // the deletion worked, so that no deleted row stays on show.
    const bool done = forms::deleteCurrentRow(session(), *c, {}).ok();
    ui::messageBox(done ? QStringLiteral("Meldung wurde gelöscht.")
                        : QStringLiteral("Löschung konnte nicht durchgeführt werden."),
                   forms::text::kDeleteCaption, ui::Icon::Information);
    (void)c->goTop();
    Refresh();
    return done;
}

// Names the current row by its own `mldg` value, so the result follows the cursor, for example to
// a newly added report. With no current row it falls back to the restriction already in force.
engine::Filter frm_edit_mitgl_mldg::rowRestriction() const {
    engine::Cursor* c = cursor(kTable);
    return c && !c->eof() ? Filter::equals(QStringLiteral("mldg"), c->value(QStringLiteral("mldg")))
                          : restriction();
}

} // namespace members
