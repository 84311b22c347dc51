/*
 * Settles a form's buffered edits and the steps around them: asking whether to save, recovering
 * from a duplicate key, deleting a row with its dependents, setting the move buttons and applying
 * a stored sort order. The three check functions share one pattern: without a change no question
 * is asked, Yes commits, No reverts, and another answer leaves the buffers as they are. A failed
 * commit sets the outcome's second value.
 */
#include "forms/checkdata.h"

#include "engine/Database.h"
#include "engine/Transaction.h"
#include "ui/Dialogs.h"

#include <QWidget>

namespace forms {

using engine::CommitScope;
using engine::Cursor;
using engine::Value;
using ui::Answer;

namespace {

Answer askSave() {
    return ui::messageBox(text::kSaveQuestion, text::kSaveCaption, ui::Icon::Question,
                          ui::Buttons::YesNoCancel);
}

void reportNotSaved() {
    ui::messageBox(text::kNotSaved, text::kSaveCaption, ui::Icon::Information);
}

bool isDuplicate(const engine::Status& s) {
    return !s.ok() && s.number() == engine::ErrUniqueViolated;
}

} // namespace

bool rowShowsChange(const Cursor& c) {
    return c.isOpen() && c.rowChanged();
}

// Asks alias by alias, so earlier answers stand: Yes for the first and No for the second writes
// the first, reverts the second and ends without looking at a third.
CheckOutcome checkEachAlias(engine::DataSession& session, const QStringList& aliases,
                            const PerAliasRules& rules) {
    auto refresh = [&] {
        if (rules.refresh)
            rules.refresh();
    };
    for (const QString& alias : aliases) {
        Cursor* c = session.cursor(alias);
        if (!c || !(rules.anyPendingRow ? c->hasChanges() : rowShowsChange(*c)))
            continue;
        switch (askSave()) {
        case Answer::Yes: {
            const engine::Status s = c->commit(CommitScope::AllRows, true);
            if (s.ok()) {
                if (rules.afterSave)
                    rules.afterSave(*c);
                continue;
            }
            if (isDuplicate(s) && rules.onDuplicate)
                rules.onDuplicate();
            else
                reportNotSaved(); // the changes stay buffered for the user to correct
            refresh();
            return {false, true};
        }
        case Answer::No:
            c->revert(CommitScope::AllRows);
            refresh();
            return {true, false, true};
        default:
            return {false, false};
        }
    }
    return {true, false};
}

// Puts one question for all aliases together; Yes then commits each open cursor in turn, changed
// or not.
CheckOutcome checkAllOnce(engine::DataSession& session, const QStringList& aliases) {
    bool changed = false;
    for (const QString& alias : aliases)
        if (Cursor* c = session.cursor(alias); c && rowShowsChange(*c))
            changed = true;
    if (!changed)
        return {true, false};
    switch (askSave()) {
    case Answer::Yes:
        for (const QString& alias : aliases) {
            Cursor* c = session.cursor(alias);
            if (!c)
                continue;
            // Each commit stands alone here: when the second fails, the first is already done and
            // is not taken back.
            if (!c->commit(CommitScope::AllRows, true).ok()) {
                // The typed changes stay buffered; the caller stays where it is.
                reportNotSaved();
                return {false, true};
            }
        }
        return {true, false};
    case Answer::No:
        for (const QString& alias : aliases)
            if (Cursor* c = session.cursor(alias))
                c->revert(CommitScope::AllRows);
        return {true, false};
    default:
        return {false, false};
    }
}

// Looks at the session's selected cursor alone and settles just its current row.
CheckOutcome checkCurrentRow(engine::DataSession& session) {
    Cursor* c = session.selected();
    if (!c || !rowShowsChange(*c))
        return {true, false};
    switch (askSave()) {
    case Answer::Yes:
        if (!c->commit(CommitScope::CurrentRow, false).ok()) {
            reportNotSaved();
            return {false, true};
        }
        return {true, false};
    case Answer::No:
        c->revert(CommitScope::CurrentRow);
        return {true, false};
    default:
        return {false, false};
    }
}

namespace {

// A numeric key compares by value, so 5 matches 5.0, and a field that is not numeric never matches
// it; other keys compare as text without outer blanks.
bool keyMatches(const Value& field, const Value& key) {
    if (key.isNumeric())
        return field.isNumeric() && field.toDouble() == key.toDouble();
    return field.toText().trimmed() == key.toText().trimmed();
}

} // namespace

bool doppelterKey(engine::DataSession& session, const QString& mainAlias, const QString& keyField,
                  Value keyValue) {
    ui::messageBox(text::kDuplicate, text::kDuplicateCaption, ui::Icon::Information);
    Cursor* c = session.cursor(mainAlias);
    if (!c)
        return true;
    // Read before the revert, which throws the typed value away.
    if (keyValue.isNull() && !keyField.isEmpty())
        keyValue = c->value(keyField);
    c->revert(CommitScope::AllRows);
    if (keyField.isEmpty() || c->fieldIndex(keyField) < 0) {
        (void)c->goBottom();
        (void)c->skip(1);
        return true;
    }
    (void)c->goTop();
    // Looks for the row that already has the key and stops on the first match; without one, the
    // cursor stays where the walk ended.
    while (!c->eof()) {
        if (keyMatches(c->value(keyField), keyValue)) {
            ui::messageBox(text::kDuplicateShown, text::kDuplicateCaption, ui::Icon::Information);
            return true;
        }
        if (!c->skip(1).ok())
            break;
    }
    return true;
}

void setMoveButtons(Cursor* c, QWidget* top, QWidget* prev, QWidget* bot, QWidget* next) {
    auto enable = [&](bool first, bool last) {
        for (QWidget* w : {top, prev})
            if (w)
                w->setEnabled(first);
        for (QWidget* w : {bot, next})
            if (w)
                w->setEnabled(last);
    };
    if (!c || !c->isOpen() || c->rowCount() == 0) {
        enable(false, false);
        return;
    }
    // Past the end there is no current row to measure from, so the cursor really moves back one
    // row.
    if (c->eof())
        (void)c->skip(-1);
    const int pos = c->position();
    bool before = false;
    bool after = false;
    // Deleted rows keep their position, so the neighbours are tested one by one: at position 1
    // with row 0 deleted and row 2 alive, the backward buttons go off and the forward ones on.
    for (int p = 0; p < pos && !before; ++p)
        before = !c->isDeletedAt(p);
    for (int p = pos + 1; p < c->size() && !after; ++p)
        after = !c->isDeletedAt(p);
    enable(before, after);
}

// Looks only forward from the current row, passing over deleted ones; 0 means that none follows.
int64_t nextVisibleRecNo(const Cursor& c) {
    for (int p = c.position() + 1; p < c.size(); ++p)
        if (!c.isDeletedAt(p))
            return c.recNoAt(p);
    return 0;
}

namespace {

// Marks every row of `table` whose `field` equals `value` deleted and writes them (inside the
// caller's transaction).
engine::Status deleteRowsWhere(engine::Database& db, const DependentRows& rows) {
    // A cursor of its own, under its own alias, keeps the filter and the moves away from the
    // cursor the form may have on the same table.
    auto c = Cursor::openTable(db, engine::kAreaSchema, rows.table, QStringLiteral("_del_") + rows.table);
    if (!c)
        return c.status();
    if (engine::Status s = (*c)->setFilter(engine::Filter::equals(rows.field, rows.value)); !s)
        return s;
    if (engine::Status s = (*c)->goTop(); !s)
        return s;
    while (!(*c)->eof()) {
        if (engine::Status s = (*c)->deleteRow(); !s)
            return s;
        if (engine::Status s = (*c)->skip(1); !s)
            return s;
    }
    return {};
}

} // namespace

engine::Status deleteCurrentRow(engine::DataSession& session, Cursor& main, const QStringList& checkAlias,
                                std::vector<DependentRows> dependents) {
    // An alias list of exactly two entries with VE first, in any case, adds the mitgltel rows with
    // the same venr to the dependents.
    const bool club = checkAlias.size() == 2 && checkAlias.first().compare("VE", Qt::CaseInsensitive) == 0;
    if (club) {
        Cursor* ve = session.cursor(QStringLiteral("VE"));
        dependents.push_back({QStringLiteral("mitgltel"), QStringLiteral("venr"),
                              ve ? ve->value(QStringLiteral("venr")) : Value()});
    }
    engine::Database& db = session.database();
    engine::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    // Both halves are needed: the rollback restores the tables, the revert takes the deletion mark
    // off the cursor's row.
    auto fail = [&](const engine::Status& s) {
        (void)tx.rollback();
        main.revert(CommitScope::CurrentRow);
        return s;
    };
    // Dependents go first, so a failure among them comes before the main row is marked; one
    // transaction spans both.
    for (const DependentRows& rows : dependents)
        if (engine::Status s = deleteRowsWhere(db, rows); !s)
            return fail(s);
    if (engine::Status s = main.deleteRow(); !s)
        return fail(s);
    if (engine::Status s = main.commit(CommitScope::AllRows, true); !s)
        return fail(s);
    if (engine::Status s = tx.commit(); !s)
        return fail(s);
    // The session's own cursors on these tables may still show the deleted rows, so they are read
    // again after the commit; a failure here does not change the result, since the deletion
    // stands.
    for (const DependentRows& rows : dependents)
        if (Cursor* c = session.cursor(rows.table))
            (void)c->refresh();
    return {};
}

// Without a stored tag the order stays as it is. goTop runs in every case, and its error counts
// only when the steps before it went well.
engine::Status applyStoredOrder(Cursor& c) {
    engine::Status result;
    auto tag = c.database().queryValue(
        QStringLiteral("SELECT ctag FROM area.\"order\" WHERE lower(trim(calias)) = lower(?) LIMIT 1"),
        {Value(c.alias().trimmed())});
    if (tag.ok() && !tag->isNull() && !tag->toText().trimmed().isEmpty())
        result = c.setOrder(tag->toText().trimmed());
    else if (!tag.ok())
        result = tag.status();
    if (engine::Status s = c.goTop(); !s && result.ok())
        result = s;
    return result;
}

} // namespace forms
