// The save-or-discard check of the edit forms and the record operations their bars share.
//
// Before the user leaves a row, adds one, prints or closes, a form looks at the current row of
// each buffered alias it edits (`_acheckAlias`). A row counts as changed when its deleted mark or
// any field is changed, or when it was appended (even untouched). The form then asks
// "Änderung speichern?" and commits (forced: the later writer wins), reverts, or stops. The bases
// differ in how many questions they ask and what they commit; each variant is one function here,
// so every form of a kind behaves alike. A failed commit is the same in every variant: it is
// reported, what the user typed stays buffered and the caller stops.
#pragma once

#include "engine/Cursor.h"
#include "engine/DataSession.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace forms {

namespace text {
inline const QString kSaveQuestion = QStringLiteral("Änderung speichern?");
inline const QString kSaveCaption = QStringLiteral("Speichern");
inline const QString kNotSaved = QStringLiteral("Änderungen konnten nicht gespeichert werden.");
inline const QString kDeleteQuestion = QStringLiteral("Datensatz löschen?");
inline const QString kDeleteCaption = QStringLiteral("Löschen");
inline const QString kDeleted = QStringLiteral("Löschung durchgeführt.");
inline const QString kNotDeleted = QStringLiteral("Der Datensatz konnte nicht gelöscht werden.");
inline const QString kDuplicate = QStringLiteral("Index bereits vorhanden.");
inline const QString kDuplicateShown = QStringLiteral("Vorhandener Datensatz wird angezeigt.");
inline const QString kDuplicateCaption = QStringLiteral("Doppelter Index");
inline const QString kDataSaved = QStringLiteral("Daten gespeichert.");
} // namespace text

// What a check answers: whether the caller may go on, whether a commit failed on the way (the
// failure was reported and the changes are still buffered, or, after a duplicate key with its own
// handler, the row that holds the key is shown), and whether the user threw the changes away.
struct CheckOutcome {
    bool proceed = true;
    bool failed = false;
    bool discarded = false; // the user answered No: the changes were thrown away
};

// The current row shows a change: deleted mark or a field changed, or the row appended.
bool rowShowsChange(const engine::Cursor& c);

// One question per changed alias, in list order (mv_edit_detail, mv_edit_form, the explorer
// detail form). Yes commits all rows of that alias, forced, and goes on with the next alias;
// No reverts that alias and answers go-on at once; Cancel stops.
//
// A failed commit never throws the typed input away: "Änderungen konnten nicht gespeichert
// werden." is shown, every change stays buffered (a refused new row stays the current row) and
// the caller stops. Only a form with a duplicate-key handler answers a duplicate key by it (the
// handler shows the row that already holds the key), and stops too.
struct PerAliasRules {
    std::function<void()> onDuplicate;              // the form's duplicate-key handler, if any
    std::function<void()> refresh;                  // the form's redisplay
    std::function<void(engine::Cursor&)> afterSave; // after a successful commit of an alias
    bool anyPendingRow = false; // a pending change in any row of an alias counts, not only the current row
};
CheckOutcome checkEachAlias(engine::DataSession& session, const QStringList& aliases,
                            const PerAliasRules& rules);

// One question for all aliases (form_edit): Yes commits every alias, forced; No reverts every
// alias. A failed commit is reported, keeps what is still buffered and stops the caller.
CheckOutcome checkAllOnce(engine::DataSession& session, const QStringList& aliases);

// Only the current row of the selected alias (qxformtable): Yes commits that row (not forced),
// No reverts it. A failed commit is reported, keeps the row buffered and stops the caller.
CheckOutcome checkCurrentRow(engine::DataSession& session);

// The duplicate-key handler: "Index bereits vorhanden.", revert `mainAlias`, then look from the
// first row for the row whose `keyField` equals `keyValue` (numbers as numbers, texts trimmed)
// and, when found, stand on it with "Vorhandener Datensatz wird angezeigt."; otherwise the alias
// stands past its last row. A null `keyValue` takes the key of the row that was refused.
bool doppelterKey(engine::DataSession& session, const QString& mainAlias, const QString& keyField,
                  engine::Value keyValue);

// Enables the four move buttons for the current row of `c` (first/previous off on the first
// visible row, last/next off on the last, all off without rows); a pointer past the last row is
// put back onto the last row. The pointer otherwise stays.
void setMoveButtons(engine::Cursor* c, QWidget* top, QWidget* prev, QWidget* bot, QWidget* next);

// Rows of an area table that go with a deleted row: those whose `field` equals `value`.
struct DependentRows {
    QString table;
    QString field;
    engine::Value value;
};

// Deletes the current row of `main` and commits all its buffered rows, forced, together with the
// `dependents` in one transaction. When `checkAlias` is exactly {"VE", x} the club's contact rows
// in `mitgltel` (venr of the current `VE` row) go as well. On failure nothing is deleted and the
// delete mark is taken back; on success the session's cursors of the dependent tables read their
// rows again.
engine::Status deleteCurrentRow(engine::DataSession& session, engine::Cursor& main,
                                const QStringList& checkAlias, std::vector<DependentRows> dependents = {});

// The id of the next visible row after the current one (0: none), to step forward once the
// current row is deleted and gone from the list.
int64_t nextVisibleRecNo(const engine::Cursor& c);

// Applies the stored default order of the cursor's alias (table `order`: cAlias, cTag) and goes
// to the first row. An unknown tag is reported through the returned status; the pointer still
// goes to the first row.
engine::Status applyStoredOrder(engine::Cursor& c);

} // namespace forms
