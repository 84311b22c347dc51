// Page "Mitglied": the member's personal data, with the checks on leaving a box, the postcode
// look-up, the duplicate keys, the age and the marking of reportable changes.
#include "engine/Database.h"
#include "forms/altersklasse.h"
#include "forms/clock.h"
#include "forms/field_guard.h"
#include "forms/input_boxes.h"
#include "members/frm_edit_mitgl.h"
#include "members/mitgl_duplikate.h"
#include "members/mitgl_pages.h"
#include "members/texts.h"
#include "ui/Dialogs.h"
#include "ui/FormRegistry.h"

#include <QGridLayout>
#include <QPushButton>

namespace members {

using engine::Value;

namespace {

const QString kMelde = QStringLiteral("Meldepflichtig");
const QString kZukunft = QStringLiteral("Datum in der Zukunft nicht erlaubt.");

void hinweis(const QString& message) {
    ui::messageBox(message, text::kHinweisCaption);
}

// A missing or blank date does not count as future. The comparison is strict, so today's date is
// still accepted.
bool inFuture(const std::optional<engine::Date>& d) {
    return d && d->hasValue() && d->qdate() > forms::todayQDate();
}

// Country, postcode and place of the postcode row `id` as the editor's set holds it: a row of its
// open `plz` entered or changed and not yet saved first (the picker lists those), else the stored
// row. Nothing for a row marked deleted there or not found.
std::optional<engine::Row> postcodeRow(const engine::Cursor* plz, const engine::Database& db, int64_t id) {
    if (plz) {
        const int idField = plz->fieldIndex(QStringLiteral("plzid"));
        for (const engine::Cursor::PendingRow& p : plz->pendingRows())
            if (idField >= 0 && p.values[size_t(idField)].toInt() == id) {
                if (p.deleted)
                    return std::nullopt;
                engine::Row r;
                // The order must match the SELECT below, because pickPostcode() reads the row by
                // position: 0 country, 1 postcode, 2 place. A field the cursor lacks is filled
                // with an empty value to keep the positions right.
                for (const char* f : {"la", "plz", "plzort"}) {
                    const int i = plz->fieldIndex(QLatin1String(f));
                    r.push_back(i >= 0 ? p.values[size_t(i)] : Value());
                }
                return r;
            }
    }
    // Reached only when no pending row carries the id. A failed query and an id that is not found
    // are treated alike.
    auto row = db.query(QStringLiteral("SELECT la, plz, plzort FROM area.plz WHERE plzid = ?"), {Value(id)});
    if (!row.ok() || row->empty())
        return std::nullopt;
    return row->front();
}

} // namespace

// Builds the controls line by line, binds them to fields of the "mitgl" cursor and registers the
// checks at the end. The counter row moves on with the last widget of a line: Anrede and Titel
// share row 0, and the postfix row++ on Titel's box puts the names on row 1.
PageMitglied::PageMitglied(frm_edit_mitgl& form, QWidget* page, forms::FieldGuard& guard)
    : QObject(page), form_(form) {
    const QString m = QStringLiteral("mitgl");
    auto* grid = new QGridLayout(page);
    int row = 0;
    auto label = [&](const char* caption, bool reportable, int r, int col) {
        auto* l = new forms::lbl(QString::fromUtf8(caption), page);
        if (reportable)
            l->setToolTip(kMelde);
        grid->addWidget(l, r, col);
        return l;
    };
    // Creates a text box, names it, binds it and has user edits marked under the same field name.
    // Placing it in the grid is left to the caller.
    auto box = [&](const char* name, const char* field) {
        auto* t = new forms::txt(page);
        t->setObjectName(QString::fromUtf8(name));
        form_.bind(m, QString::fromUtf8(field), t);
        markOnEdit(t, QString::fromUtf8(field));
        return t;
    };
    auto dateBox = [&](const char* name, const char* field) {
        auto* d = new forms::DateBox(page);
        d->setObjectName(QString::fromUtf8(name));
        form_.bind(m, QString::fromUtf8(field), d);
        markOnEdit(d, QString::fromUtf8(field));
        return d;
    };
    // A list read from a table; an empty table is named when the list is opened.
    auto list = [&](const char* name, const char* field, const QString& sql, const char* table = "",
                    const char* listForm = "") {
        auto* c = new forms::cbo(page);
        c->setObjectName(QString::fromUtf8(name));
        // The callback may run long after the constructor has returned, so it keeps its own copy
        // of sql. The first result column is shown and the second becomes the item's data. Without
        // SQL the list gets no source, as for Geschlecht, whose two entries are added by hand.
        if (!sql.isEmpty())
            c->setSource(QString::fromUtf8(table), QString::fromUtf8(listForm), [this, sql](forms::cbo& box) {
                if (auto rows = form_.session().database().query(sql); rows.ok())
                    for (const engine::Row& r : *rows)
                        box.addItem(r[0].toText().trimmed(), r[1].toVariant());
            });
        form_.bind(m, QString::fromUtf8(field), c);
        markOnEdit(c, QString::fromUtf8(field));
        return c;
    };

    label("Anrede /", false, row, 0);
    grid->addWidget(box("txtAnrede", "anrede"), row, 1);
    label("Titel", true, row, 2);
    grid->addWidget(box("txtTitel", "titel"), row++, 3);

    label("Vorname / Name", true, row, 0);
    auto* vname = box("txtVname", "vname");
    auto* fname = box("txtFname", "fname");
    grid->addWidget(vname, row, 1);
    grid->addWidget(fname, row++, 2, 1, 2);
    // The duplicate check of a new member compares these Soundex keys.
    auto soundex = [this](forms::txt* t, const char* key) {
        connect(t, &QLineEdit::editingFinished, this, [this, t, key] {
            if (engine::Cursor* c = form_.cursor(QStringLiteral("mitgl")); c && !c->eof() && !c->bof())
                (void)c->set(QString::fromUtf8(key), Value(mitgl_duplikate::dup_key(t->text().trimmed())));
        });
    };
    soundex(vname, "dup_vname");
    soundex(fname, "dup_fname");

    label("Zusatz 1", false, row, 0);
    grid->addWidget(box("txtZusatz1", "zusatz1"), row++, 1, 1, 3);
    label("Zusatz 2", false, row, 0);
    grid->addWidget(box("txtZusatz2", "zusatz2"), row++, 1, 1, 3);
    label("Straße / Nr", true, row, 0);
    grid->addWidget(box("txtStrasse", "straße"), row++, 1, 1, 3);

    label("PLZ / Ort", true, row, 0);
    land_ = new forms::txt(page);
    land_->setObjectName(QStringLiteral("txtLand"));
    // Upper case before the binding writes the value.
    connect(land_, &QLineEdit::editingFinished, this, [this] {
        if (land_->text() != land_->text().toUpper())
            land_->setText(land_->text().toUpper());
    });
    // Qt calls slots in the order they were connected, so this has to stay below the connect
    // above: a typed "d" is then already "D" when the binding reads the box.
    form_.bind(m, QStringLiteral("land"), land_);
    land_->setMaxLength(2);
    markOnEdit(land_, QStringLiteral("land"));
    plz_ = box("txtPlz", "plz");
    auto* pick = new QPushButton(QStringLiteral("..."), page);
    pick->setObjectName(QStringLiteral("cmdPlz"));
    connect(pick, &QPushButton::clicked, this, &PageMitglied::pickPostcode);
    ort_ = box("txtOrt", "ort");
    forms::markAddressLine(land_, plz_, ort_);
    auto* place = new QHBoxLayout;
    place->addWidget(land_);
    place->addWidget(plz_);
    place->addWidget(pick);
    grid->addLayout(place, row, 1);
    grid->addWidget(ort_, row++, 2, 1, 2);

    label("Mitglied Nr.", false, row, 0);
    grid->addWidget(box("txtMnr", "mnr"), row, 1);
    label("Geschlecht", true, row, 2);
    geschlecht_ = list("cboGeschlecht", "geschlecht", {});
    geschlecht_->addItem(QStringLiteral("Männlich"), QStringLiteral("M"));
    geschlecht_->addItem(QStringLiteral("Weiblich"), QStringLiteral("W"));
    grid->addWidget(geschlecht_, row++, 3);

    label("Geboren am", true, row, 0);
    geboren_ = dateBox("txtGeboren", "geboren");
    grid->addWidget(geboren_, row, 1);
    label("Geburtsort", false, row, 2);
    grid->addWidget(box("txtGebort", "gebort"), row++, 3);

    label("Nationalität", true, row, 0);
    nation_ = list("cboNation", "nation", QStringLiteral("SELECT labez, la FROM area.la ORDER BY rowid"),
                   "Länder", "frm_as_la");
    grid->addWidget(nation_, row, 1);
    label("Status", false, row, 2);
    grid->addWidget(list("cboStatus", "status",
                         QStringLiteral("SELECT statusbez, status FROM area.status ORDER BY rowid"),
                         "Mitgliederstati", "frm_as_status"),
                    row++, 3);

    label("Eintritt DSB", false, row, 0);
    auto* dsb = new forms::txt_reo(page);
    dsb->setObjectName(QStringLiteral("txtEintrdsb"));
    form_.bind(m, QStringLiteral("eintrdsb"), dsb);
    grid->addWidget(dsb, row, 1);
    label("Eintritt", false, row, 2);
    eintritt_ = dateBox("txtEintritt", "eintritt");
    grid->addWidget(eintritt_, row++, 3);

    label("Austritt", true, row, 0);
    austritt_ = dateBox("txtAustritt", "austritt");
    auto* reset = new QPushButton(QStringLiteral("<"), page);
    reset->setObjectName(QStringLiteral("cmdResetAustritt"));
    reset->setToolTip(QStringLiteral("Austritt zurücksetzen"));
    // Asked once, while the page is built; nothing on this page changes the button's state later.
    reset->setEnabled(mv_edit_mitgl::resetAustrittEnabled());
    connect(reset, &QPushButton::clicked, this, [this] { form_.cmdResetAustrittClick(austritt_->text()); });
    auto* leaving = new QHBoxLayout;
    leaving->addWidget(austritt_);
    leaving->addWidget(reset);
    grid->addLayout(leaving, row, 1);
    label("Alter", false, row, 2);
    // Not bound to a field: showAge() computes the content from the birth date, both on refresh()
    // and when the birth date box is left.
    alter_ = new forms::txt(page);
    alter_->setObjectName(QStringLiteral("txtAlter"));
    markOnEdit(alter_, QStringLiteral("alter"));
    grid->addWidget(alter_, row++, 3);

    label("Anforderung", false, row, 0);
    auto* buch = new forms::chk(QStringLiteral("Mitgliedsbuch"), page);
    buch->setObjectName(QStringLiteral("chkMitglBuch"));
    buch->setToolTip(QString());
    form_.bind(m, QStringLiteral("mitgl_buch"), buch);
    markOnEdit(buch, QStringLiteral("mitgl_buch"));
    auto* pass = new forms::chk(QStringLiteral("Wettkampfpass"), page);
    pass->setObjectName(QStringLiteral("chkWkPass"));
    form_.bind(m, QStringLiteral("wk_pass"), pass);
    markOnEdit(pass, QStringLiteral("wk_pass"));
    grid->addWidget(buch, row, 1);
    grid->addWidget(pass, row++, 2);
    // After the last row++ the counter stands one below the final line, and that empty row takes
    // the spare height.
    grid->setRowStretch(row, 1);

    // Each check answers whether its box may be left: true lets the focus go, false holds it after
    // the user has been told why. The checks use the member pointers, so those controls must exist
    // by now.
    guard.guard(plz_, [this] { return postcodeLeft(); });
    guard.guard(geboren_, [this] { return birthDateLeft(); });
    guard.guard(eintritt_, [this] { return entryDateLeft(); });
    guard.guard(nation_, [this] { return nationLeft(); });
}

// Relies on textEdited, activated and clicked, which Qt emits for user actions but not for
// setText(), setCurrentIndex() or setChecked(). Signals such as textChanged would also fire when a
// member is merely shown. A control that is none of the three kinds gets no marking.
void PageMitglied::markOnEdit(QWidget* control, const QString& field) {
    // Only what the user does counts, never a refresh showing another member.
    auto mark = [this, field] { form_.markChange(field); };
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textEdited, this, mark);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        connect(combo, &QComboBox::activated, this, mark);
    else if (auto* box = qobject_cast<QCheckBox*>(control))
        connect(box, &QCheckBox::clicked, this, mark);
}

void PageMitglied::focusFirst() {
    // The box is looked up by object name through the page, which is the parent of the postcode
    // box. If "txtAnrede" is renamed in the constructor, this quietly does nothing.
    if (auto* w = plz_->parentWidget()->findChild<QWidget*>(QStringLiteral("txtAnrede")))
        w->setFocus(Qt::OtherFocusReason);
}

void PageMitglied::showAge(const engine::Date& born) {
    // A blank birth date shows as 0. As setText() does not emit textEdited, filling the box does
    // not mark a change.
    alter_->setText(QString::number(born.hasValue() ? forms::Altersklasse::getalter_akt(born) : 0));
}

void PageMitglied::refresh() {
    engine::Cursor* c = form_.cursor(QStringLiteral("mitgl"));
    showAge(c ? c->value(QStringLiteral("geboren")).toDate() : engine::Date());
}

// A future date is refused before the age is touched, so the box keeps showing the previous age. A
// missing date may be left and shows age 0; requiredFieldsOk() is what insists on it.
bool PageMitglied::birthDateLeft() {
    const auto d = geboren_->date();
    if (inFuture(d)) {
        hinweis(kZukunft);
        return false;
    }
    showAge(d.value_or(engine::Date()));
    return true;
}

// Stricter than the birth date check: a blank entry date holds the focus as well. Each refusal has
// its own message, and the future test comes first.
bool PageMitglied::entryDateLeft() {
    const auto d = eintritt_->date();
    if (inFuture(d)) {
        hinweis(kZukunft);
        return false;
    }
    if (eintritt_->isBlank()) {
        hinweis(QStringLiteral("Eintrittsdatum fehlt."));
        return false;
    }
    return true;
}

// The cases are tried in order. A chosen entry, an empty country table and a stored code the list
// lacks each let the focus go; only a member with none of these is held.
bool PageMitglied::nationLeft() {
    if (nation_->currentIndex() >= 0)
        return true;
    // With no country in the table nothing can be chosen: the box says where to add one and lets
    // the focus go (the save check still asks for the nationality).
    if (auto* list = qobject_cast<forms::cbo*>(nation_); list && !list->fillWhenEmpty()) {
        (void)forms::offerEmptyTable(QStringLiteral("Länder"), QStringLiteral("frm_as_la"));
        return true;
    }
    // A stored code missing from the list (an imported member) is a value: only the save button's
    // check stops it.
    engine::Cursor* member = form_.cursor(QStringLiteral("mitgl"));
    if (member && !member->eof() && !member->bof() &&
        !member->value(QStringLiteral("nation")).toText().trimmed().isEmpty())
        return true;
    hinweis(QStringLiteral("Nationalität muss angegeben werden."));
    return false;
}

// Looks the typed postcode up and fills in place and country, or offers to add an unknown one to
// the table. It returns false only when the user agreed to add it and that did not succeed.
bool PageMitglied::postcodeLeft() {
    const QString typed = plz_->text().trimmed();
    if (typed.isEmpty())
        return true; // chosen with "..." instead
    engine::Cursor* member = form_.cursor(QStringLiteral("mitgl"));
    if (!member || member->eof() || member->bof())
        return true;
    engine::Database& db = form_.session().database();
    // The stored postcode is trimmed to match the trimmed input. Where several places share a
    // postcode, the row with the lowest rowid is taken; another one can be chosen with the "..."
    // button.
    auto found =
        db.query(QStringLiteral("SELECT plzort, la FROM area.plz WHERE trim(plz) = ? ORDER BY rowid LIMIT 1"),
                 {Value(typed)});
    if (found.ok() && !found->empty()) {
        const engine::Row& r = found->front();
        const QString stored = member->oldValue(QStringLiteral("plz")).toText().trimmed();
        // A place already entered survives when the postcode still equals the member's old value.
        // With 12345 as the old value, leaving the box unchanged keeps the place, while typing
        // 54321 replaces place and country with those of the table row.
        if (ort_->text().trimmed().isEmpty() || typed != stored) {
            (void)member->set(QStringLiteral("ort"), r[0]);
            (void)member->set(QStringLiteral("land"), r[1]);
            // Values set through the cursor do not raise a box's textEdited signal, so the change
            // has to be marked by hand.
            form_.markChange(QStringLiteral("ort"));
        }
        return true;
    }
    // Any answer but Yes keeps the unknown postcode in the box and lets the user move on.
    if (ui::messageBox(
            QStringLiteral("Postleitzahl nicht in Tabelle verfügbar.\nSoll sie aufgenommen werden?"),
            text::kMitgliedCaption, ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return true;
    const QString title = QStringLiteral("Postleitzahl aufnehmen");
    // Cancelling gives an empty text, so it ends in the same refusal as a blank entry. Both
    // questions are asked before either answer is checked.
    const QString la =
        ui::inputBox(QStringLiteral("Geben Sie den Landescode ein."), title, QStringLiteral("D"))
            .value_or(QString());
    const QString ort =
        ui::inputBox(QStringLiteral("Geben Sie den Ortsname ein."), title, QStringLiteral("< Ortsname >"))
            .value_or(QString());
    if (la.trimmed().isEmpty() || ort.trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Posleitzahl wurde nicht aufgenommen."), text::kMitgliedCaption);
        return false;
    }
    // The new postcode is written on its own: the member's save and undo do not cover it.
    engine::Cursor* plz = form_.cursor(QStringLiteral("plz"));
    if (!plz)
        return false;
    engine::Status s = plz->appendRow({{QStringLiteral("plz"), Value(typed)},
                                       {QStringLiteral("plzort"), Value(ort.trimmed())},
                                       {QStringLiteral("la"), Value(la.trimmed())}});
    // The commit runs only if the append succeeded, and s keeps whichever failure came first, so
    // one branch handles both. Commit and revert work on all rows of this cursor, so other pending
    // postcode rows are written or dropped together with the new one.
    if (s)
        s = plz->commit(engine::CommitScope::AllRows, true);
    if (!s) {
        plz->revert(engine::CommitScope::AllRows);
        ui::messageBox(text::kNotSaved, text::kMitgliedCaption);
        return false;
    }
    (void)member->set(QStringLiteral("land"), Value(la.trimmed()));
    (void)member->set(QStringLiteral("ort"), Value(ort.trimmed()));
    // Only reached once the postcode row is stored, so a failed save leaves the member's country
    // and place as they were.
    form_.markChange(QStringLiteral("ort"));
    return true;
}

void PageMitglied::pickPostcode() {
    const auto answer =
        ui::FormRegistry::instance().doformreturnvalue(QStringLiteral("frm_sel_plz"), {QVariant(false)});
    // No answer, a bool or a blank text all mean that nothing was chosen. Anything else is read as
    // the number of a postcode row.
    if (!answer || answer->typeId() == QMetaType::Bool || answer->toString().trimmed().isEmpty())
        return;
    engine::Cursor* member = form_.cursor(QStringLiteral("mitgl"));
    if (!member || member->eof() || member->bof())
        return;
    // The editor's own postcode cursor is passed along, so a row the user has just entered in the
    // picker is found although the table does not hold it yet.
    const std::optional<engine::Row> row =
        postcodeRow(form_.cursor(QStringLiteral("plz")), form_.session().database(),
                    answer->toString().trimmed().toLongLong());
    if (!row)
        return;
    const engine::Row& r = *row;
    (void)member->set(QStringLiteral("land"), r[0]);
    (void)member->set(QStringLiteral("plz"), r[1]);
    (void)member->set(QStringLiteral("ort"), r[2]);
    // Here the postcode itself was set through the cursor and needs the mark. In postcodeLeft() it
    // was typed, so its box has already marked it and the place is marked instead.
    form_.markChange(QStringLiteral("plz"));
}

// Checks the values in the cursor, not the texts in the boxes, so pending input must have been
// written there first. Without a current row there is nothing to check and the answer is true.
bool PageMitglied::requiredFieldsOk() {
    engine::Cursor* c = form_.cursor(QStringLiteral("mitgl"));
    if (!c || c->eof() || c->bof())
        return true;
    auto blank = [c](const char* field) {
        return c->value(QString::fromUtf8(field)).toText().trimmed().isEmpty();
    };
    // One blank field is enough, and the message is the same whichever it is. The birth date is
    // tested as a date, the others as trimmed text, so a name made of blanks counts as missing.
    const bool missing = blank("vname") || blank("fname") || blank("straße") || blank("plz") ||
                         blank("ort") || !c->value(QStringLiteral("geboren")).toDate().hasValue() ||
                         blank("geschlecht") || blank("nation");
    if (missing) {
        hinweis(QStringLiteral("Pflichtfelder nicht vollständig ausgefüllt."));
        return false;
    }
    // Catches the stored code that nationLeft() lets through: a code with no row in area.la gives
    // a count of 0 and is refused. A failed query is treated the same way, so an unconfirmed
    // nationality does not pass.
    auto known = form_.session().database().queryValue(
        QStringLiteral("SELECT count(*) FROM area.la WHERE trim(la) = ?"),
        {Value(c->value(QStringLiteral("nation")).toText().trimmed())});
    if (!known.ok() || known->toInt() == 0) {
        hinweis(QStringLiteral("Nationalität fehlt."));
        return false;
    }
    return true;
}

} // namespace members
