/*
 * Shows and edits the contact rows belonging to one entry of another table, and deletes such an
 * entry together with its contacts. The widget works on the session's mitgltel cursor: follow()
 * filters it to the id given by the entryId_ callback, the grid shows the filtered rows, and
 * deleting acts on the cursor's current row. The id is pulled, not pushed, so a change of entry
 * shows only when follow() runs. deleteEntryWithContacts is independent of the widget and handles
 * two cursors in one transaction.
 */
#include "reference/adr_contacts.h"

#include "engine/Database.h"
#include "engine/Transaction.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace reference {

using engine::Filter;
using engine::Value;

namespace {

const QString kContacts = QStringLiteral("mitgltel");

// A blank part becomes "...", so a label keeps both halves: "ABC" and a blank give "ABC ...".
QString part(const Value& v) {
    const QString text = v.toText().trimmed();
    return text.isEmpty() ? QStringLiteral("...") : text;
}

} // namespace

namespace {

// Both limits are exclusive, so 1100 and 6000 themselves are left out. order is joined into the
// SQL text and must be a fixed column list from the code, never input. A failed query gives an
// empty list without a message.
Choices clubsOrdered(engine::Database& db, const QString& order) {
    Choices out;
    auto rows = db.query(QStringLiteral("SELECT venr, kurzbez1, kurzbez2 FROM area.lvve "
                                        "WHERE rtrim(venr) > ? AND rtrim(venr) < ? ORDER BY ") +
                             order,
                         {Value(QStringLiteral("1100")), Value(QStringLiteral("6000"))});
    if (!rows.ok())
        return out;
    for (const engine::Row& r : *rows)
        if (r.size() == 3)
            out.push_back({part(r[1]) + u' ' + part(r[2]), Value(r[0].toText().trimmed())});
    return out;
}

} // namespace

Choices clubChoices(engine::Database& db) {
    return clubsOrdered(db, QStringLiteral("rowid"));
}

Choices clubChoicesByNumber(engine::Database& db) {
    // rowid settles the order of rows with the same number.
    return clubsOrdered(db, QStringLiteral("venr, rowid"));
}

// Without a mitgltel cursor the widget is still built, but its grid gets no model and follow()
// returns at once. owner_ names the contact field that holds the entry's id; it serves as the
// cursor's order, the filter and the value set in new rows.
AdrContacts::AdrContacts(engine::DataSession& session, std::function<Value()> entryId,
                         std::function<bool()> askEntry, QWidget* parent, const QString& ownerField)
    : QWidget(parent), session_(session), entryId_(std::move(entryId)), askEntry_(std::move(askEntry)),
      owner_(ownerField) {
    setObjectName(QStringLiteral("adr_contacts"));
    engine::Cursor* c = session_.cursor(kContacts);
    Choices kinds;
    if (c) {
        auto rows =
            c->database().query(QStringLiteral("SELECT id, bezeichn FROM area.telbez ORDER BY rowid"));
        // The pair is the text shown and the id stored. If the query fails, the column simply has
        // no choices.
        if (rows.ok())
            for (const engine::Row& r : *rows)
                if (r.size() == 2)
                    kinds.push_back({r[1].toText().trimmed(), r[0]});
        (void)c->setOrder(owner_);
    }
    GridColumn kind{QStringLiteral("Kontaktart"), QStringLiteral("telbez_id"), true};
    kind.choices = kinds;
    const std::vector<GridColumn> columns = {
        kind,
        {QStringLiteral("Telefon/Fax/EMail..."), QStringLiteral("tel_email"), true},
        {QStringLiteral("Vermerk"), QStringLiteral("vermerk"), true}};

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    new_ = new QPushButton(QStringLiteral("Neu"), this);
    new_->setObjectName(QStringLiteral("cmdNeu"));
    new_->setToolTip(QStringLiteral("Eintrag hinzufügen..."));
    delete_ = new QPushButton(QStringLiteral("Löschen"), this);
    delete_->setObjectName(QStringLiteral("cmdLoeschen"));
    delete_->setToolTip(QStringLiteral("Eintrag löschen..."));
    row->addWidget(new_);
    row->addWidget(delete_);
    row->addStretch(1);
    layout->addLayout(row);
    grid_ = new RefGrid(this);
    grid_->setObjectName(QStringLiteral("grdTel"));
    layout->addWidget(grid_, 1);
    if (c) {
        model_ = new RefGridModel(*c, columns, this);
        model_->setReadOnly(false);
        grid_->setGridModel(model_);
        grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                               QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        // Connected after setGridModel, because a Qt view gets a new selection model with each
        // model it is given. The comparison with currentRow() skips moves the model has already
        // made; when a move is refused, the grid shows the cursor's state again.
        connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& now, const QModelIndex&) {
                    if (now.isValid() && now.row() != model_->currentRow() &&
                        !model_->setCurrentRow(now.row()))
                        grid_->showCursorState();
                });
    }
    connect(new_, &QPushButton::clicked, this, &AdrContacts::addContact);
    connect(delete_, &QPushButton::clicked, this, &AdrContacts::deleteContact);
    follow();
}

void AdrContacts::follow() {
    engine::Cursor* c = session_.cursor(kContacts);
    if (!c)
        return;
    const Value id = entryId_();
    // An empty filter forces this block even when the ids match, since an unfiltered cursor would
    // show the contacts of every entry. The ids are compared as text, so a change of type alone
    // does not filter again.
    if (c->filter().isEmpty() || id.toText() != shownId_.toText()) {
        // A row still pending is written before the grid shows another entry's rows.
        if (c->hasChanges())
            if (engine::Status s = c->commit(engine::CommitScope::AllRows, true); !s) {
                ui::showErrorBox(s.error(), objectName());
                return;
            }
        // Set only after the pending rows are written: a failed commit keeps the old id, so the
        // next call tries again.
        shownId_ = id;
        // Without an entry the filter asks for a null id, not for a blank owner, so contacts with
        // an empty owner field are not shown as belonging to it. A text id is trimmed, "1234 "
        // becoming "1234"; other values keep their type.
        const Filter own = id.isNull() || id.toText().trimmed().isEmpty()
                               ? Filter::isNull(QStringLiteral("id"))
                               : Filter::equals(owner_, id.isText() ? Value(id.toText().trimmed()) : id);
        if (engine::Status s = c->setFilter(own); !s) {
            ui::showErrorBox(s.error(), objectName());
            return;
        }
        (void)c->goTop();
    }
    grid_->viewport()->update();
    grid_->showCursorState();
}

void AdrContacts::addContact() {
    if (askEntry_ && !askEntry_())
        return;
    engine::Cursor* c = session_.cursor(kContacts);
    // Read after askEntry_ has agreed, so an id that only comes into being during that call is the
    // one used.
    const Value id = entryId_();
    if (!c || id.isNull() || id.toText().trimmed().isEmpty())
        return;
    // Brings the filter to this entry before the row is added, and writes pending rows of the
    // entry shown before.
    follow();
    std::vector<std::pair<QString, Value>> row{{QStringLiteral("mkqnr"), Value(QString())}};
    // The branches keep venr from being named twice. With owner venr and id "1234 " the row holds
    // mkqnr "" and venr "1234"; with owner adr_id and id 7 it holds mkqnr "", adr_id 7 and venr
    // "".
    if (owner_ == QLatin1String("venr"))
        row.emplace_back(owner_, Value(id.toText().trimmed()));
    else
        row.insert(row.end(), {{owner_, id}, {QStringLiteral("venr"), Value(QString())}});
    // No commit follows here, unlike after a delete; follow() writes what is still pending when
    // the entry changes.
    if (engine::Status s = c->appendRow(row); !s) {
        ui::showErrorBox(s.error(), objectName());
        return;
    }
    grid_->showCursorState();
    grid_->setFocus();
}

void AdrContacts::deleteContact() {
    if (ui::messageBox(QStringLiteral("Datensatz wirklich löschen?"), QStringLiteral("Löschen"),
                       ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    engine::Cursor* c = session_.cursor(kContacts);
    if (!c || c->eof() || c->bof())
        return;
    if (engine::Status s = c->deleteRow(); !s) {
        ui::showErrorBox(s.error(), objectName());
        return;
    }
    if (engine::Status s = c->commit(engine::CommitScope::AllRows, true); !s) {
        // The delete mark stays in the buffer with what was typed; the user is told.
        ui::showErrorBox(s.error(), objectName());
        grid_->showCursorState();
        return;
    }
    ui::messageBox(QStringLiteral("Löschen ausgeführt."), QStringLiteral("Löschen"), ui::Icon::Information,
                   ui::Buttons::Ok);
    // The optional callback runs only once the delete is written, and before the repaint, so the
    // grid shows what it may have changed.
    if (afterDelete)
        afterDelete();
    grid_->viewport()->update();
    grid_->showCursorState();
    grid_->setFocus();
}

// Expects entries to stand on the row to delete. With a null adr_id only the entry is deleted;
// otherwise contacts is left filtered to that id, whatever the outcome.
bool deleteEntryWithContacts(engine::Cursor& entries, engine::Cursor& contacts, const QString& formName) {
    const Value id = entries.value(QStringLiteral("adr_id"));
    // Contact edits still pending are written first, so that a failed delete loses none of them.
    if (contacts.hasChanges())
        if (engine::Status s = contacts.commit(engine::CommitScope::AllRows, true); !s) {
            ui::showErrorBox(s.error(), formName);
            return false;
        }
    // What was typed into the entry, put back when the delete fails.
    std::vector<std::pair<QString, Value>> typed;
    for (int f = 1; f <= entries.fieldCount(); ++f) {
        // fieldState counts fields from 1 but the layout's list starts at 0, so field 1 is
        // fields[0].
        const QString name = entries.layout().fields[size_t(f - 1)].name;
        if (entries.fieldState(f) == 2 || entries.fieldState(f) == 4)
            typed.emplace_back(name, entries.value(name));
    }
    engine::Status s;
    {
        // The inner block ends the transaction before the buffers are reverted below. s lives
        // outside it and carries the first failure: each later step runs only while s is good, so
        // that error is the one shown.
        engine::Transaction t(entries.database());
        s = t.begun();
        if (s && !id.isNull()) {
            (void)contacts.setFilter(Filter::equals(QStringLiteral("adr_id"), id));
            // The break matters: without it the loop's skip would overwrite the error from
            // deleteRow and the failure would be lost.
            for (s = contacts.goTop(); s && !contacts.eof(); s = contacts.skip(1))
                if (s = contacts.deleteRow(); !s)
                    break;
            if (s)
                s = contacts.commit(engine::CommitScope::AllRows, true);
        }
        if (s)
            s = entries.deleteRow();
        if (s)
            s = entries.commit(engine::CommitScope::CurrentRow, true);
        if (s)
            s = t.commit();
    }
    if (s)
        return true;
    // Rolled back: the rows as they were, the delete marks dropped, the entry's typing kept.
    contacts.revert(engine::CommitScope::AllRows);
    entries.revert(engine::CommitScope::CurrentRow);
    // Must follow the revert, which drops the typed values along with the delete mark.
    for (const auto& [name, v] : typed)
        (void)entries.set(name, v);
    ui::showErrorBox(s.error(), formName);
    return false;
}

} // namespace reference
