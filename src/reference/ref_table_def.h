// One reference table as data: its list form, its edit form, the key and how a new row's key is
// found, the checks with their moment and text, the rows of other tables that block a delete, and
// the choice lists. One list-form class and the two edit-form classes read these definitions;
// what a table does beyond them is a small hook.
#pragma once

#include "engine/Cursor.h"
#include "engine/Filter.h"
#include "engine/Value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace reference {

class RefEditForm;
class RefListForm;

// A fixed choice list: the text shown and the value stored (a null value stands for "no value").
struct Choice {
    QString text;
    engine::Value value;
};
using Choices = std::vector<Choice>;

// Choices read from a table: `labelField` shown, `valueField` stored, in the table's stored order.
struct LookupTable {
    QString table;
    QString valueField;
    QString labelField;
};

// Display and input masks of the forms.
enum class Mask {
    None,
    AnyTwo,   // "XX": two characters of any kind
    Digits2,  // "99"
    Digits3,  // "999" (a leading minus takes one of the three places)
    DottedDz, // "X.XXX": four characters shown with a point after the first; the point is not stored
    Digits,   // digits only, as many as the field's `maxChars`
};

// A table the list form opens in its own session.
struct OpenedTable {
    QString table;
    engine::Buffering buffering = engine::Buffering::Row;
    QString order{}; // initial order (a tag); empty: stored order
};

// What a click on a grid column's header does.
enum class HeaderClick { Nothing, OrderByTag, OrderByName };

struct GridColumn {
    QString header{};
    QString field{};
    bool editable = false;  // editable in the grid
    bool emptyMark = false; // a field without a value shows "<...>"
    Mask mask = Mask::None;
    Choices choices{};                   // shown through a fixed list
    std::optional<LookupTable> lookup{}; // shown through a table
    HeaderClick click = HeaderClick::Nothing;
    QString orderTag{};        // OrderByTag: the tag
    QStringList orderFields{}; // OrderByName: the fields ordered by, in turn (empty: `field`)
};

enum class ControlKind { Text, Combo, Check, HiddenCheck, Display, Hidden, Button };

// A check of a field when the user leaves it: nullopt when the value passes, else the message of
// the refusal (empty: refused without a message). A refused value keeps the focus in the field.
using LeaveCheck = std::function<std::optional<QString>(RefEditForm& form, const engine::Value& value)>;

struct EditField {
    QString label{};
    QString field{};
    ControlKind kind = ControlKind::Text;
    Mask mask = Mask::None;
    int maxChars = 0;       // characters that can be typed (0: the field's width)
    bool emptyMark = false; // shows "<...>" without a value
    bool enabled = true;
    Choices choices{};
    std::optional<LookupTable> lookup{};
    LeaveCheck onLeave{};
    // Runs after the user changed the value (the control's own change, written to the row).
    std::function<void(RefEditForm& form)> afterChange{};
    // Typing into the field sets the form's `_changed` flag (typing its value back included).
    bool setsChanged = false;
    // The page of the form's page frame the field stands on (empty: above the pages).
    QString page{};
    // Shown beside the field before it, under that field's label.
    bool sameRow = false;
    // Button: its click (the label is its caption). Combo: its choices read when the form opens.
    std::function<void(RefEditForm& form)> onClick{};
    std::function<Choices(engine::Database& db)> readChoices{};
};

enum class EditStyle { OwnBar, DetailBar };

// What the detail-bar buttons do to the edit form's `_changed` flag, which decides whether the
// table's key check runs. Save clears it; a delete clears it once the row is deleted.
struct ChangedFlagRule {
    bool setByNew = false;           // set once new has added the row
    bool clearedByRevert = true;     // cleared by revert
    bool clearedByNew = true;        // cleared when new adds the row
    bool clearedUnconfirmed = false; // revert and save clear it whether or not the user confirms
};

// How the key of a new row is found.
enum class KeyScheme {
    TypedPlaceholder, // the user types it; the new row starts with a placeholder the check refuses
    NextNumber,       // largest key over all rows (deleted until the pack, buffered) + 1
    NextNumberFrom,   // as NextNumber, never below `firstNumber`
    AutoIncrement,    // the engine numbers the row when it is appended
    Derived,          // set from other fields of the row by the table's hook
};

// A row of another table that refers to this table's key and so blocks a delete.
struct DeleteReference {
    QString table;
    QString field;
    QString ownField{}; // the value of this table that it holds (empty: the key)
};

// A check run before buttons: the message (empty: passed) and its title.
struct CheckResult {
    QString text;
    QString caption = QStringLiteral("Hinweis");
    bool passed() const { return text.isEmpty(); }
};
using ButtonCheck = std::function<CheckResult(RefEditForm& form)>;

struct RefTableDef {
    QString table;

    // List form
    QString listForm;
    QString listCaption;
    std::vector<OpenedTable> opens; // the first is the reference table
    std::vector<GridColumn> columns;

    // Edit form
    QString editForm;
    EditStyle style = EditStyle::DetailBar;
    bool modal = true;
    bool closeBox = true;
    bool editTooltips = true;
    QString codeField; // caption: code + " - " + name
    QString nameField;
    std::vector<EditField> fields;
    std::vector<std::pair<QString, engine::Value>> startValues;
    QString focusField; // gets the focus in a new row

    // Key
    QString keyField;
    KeyScheme scheme = KeyScheme::NextNumber;
    engine::Value placeholder; // TypedPlaceholder
    int64_t firstNumber = 1;   // NextNumberFrom
    QString keyMissing;        // refuses a row stored without key (empty: "Schlüssel fehlt.")

    // Checks: the key check of the own-bar style (before every button and on the close box), or
    // the checks of the detail-bar style (before save, new and close).
    ButtonCheck keyCheck;
    std::vector<ButtonCheck> buttonChecks;
    ChangedFlagRule changedFlag{};

    // Delete
    std::vector<DeleteReference> deleteRefs;
    QString deleteRefusal; // own-bar: second line of the refusal
    engine::CommitScope deleteCommit = engine::CommitScope::AllRows;
    bool deleteGoesTop = false;

    // Own-bar style: new and delete refused for every row, with these notices.
    std::optional<CheckResult> newRefusal;
    bool deleteAlwaysRefused = false;
    // Own-bar style: replaces marking the row deleted and committing it; true when it was deleted
    // (false: the row as it was, after the message).
    std::function<bool(RefEditForm& form)> deleteRow;
    // Detail-bar style: the close box asks the changed-data question instead of closing at once.
    bool closeBoxAsks = false;
    // Further tables whose pending row the closing question also covers (the list form's and the
    // edit form's close).
    QStringList closeAlsoAsks;

    // A list form that shows only the rows of the group chosen in the box: reads the choice into
    // the list's `cfilter` and answers the filter; run on opening and whenever the box hands the
    // list the box again.
    std::function<engine::Filter(RefListForm& list, QWidget* box)> boxFilter;

    // Hooks of the table's special rules.
    std::function<void(RefEditForm& form)> afterNewRow;  // after the start values are set
    std::function<void(RefEditForm& form)> afterSave;    // after the save button, committed or not
    std::function<void(RefEditForm& form)> afterRevert;  // after changes were discarded
    std::function<void(RefEditForm& form)> afterOpen;    // once the form shows its row
    std::function<void(RefEditForm& form)> beforeNewRow; // before the row is appended
    std::function<void(RefEditForm& form)> afterBuild;   // the controls are built (adds its own)
    std::function<void(RefEditForm& form)> afterRefresh; // the controls show the row again
    std::function<void(RefEditForm& form)> afterClose;   // whenever the form closes
};

// The sport tables.
const RefTableDef& tableAk();
const RefTableDef& tableDz();
const RefTableDef& tableAs();
const RefTableDef& tableAkhg();
const RefTableDef& tableLi();
const RefTableDef& tableLidz();

// The organisation tables.
const RefTableDef& tableFkt();
const RefTableDef& tableAbt();
const RefTableDef& tableVb();
const RefTableDef& tableOrg();
const RefTableDef& tableSk();
const RefTableDef& tableSb();

// The general tables.
const RefTableDef& tableBlz();
const RefTableDef& tableLa();
const RefTableDef& tablePlz();
const RefTableDef& tableGrp();
const RefTableDef& tableStatus();

// The club directory, the address book and the honours catalogue.
const RefTableDef& tableLvve();
const RefTableDef& tableAdr();
const RefTableDef& tableEh();

// Every defined table, and the one whose list form or edit form has that name (ignoring case).
const std::vector<const RefTableDef*>& allTables();
const RefTableDef* tableByListForm(const QString& name);
const RefTableDef* tableByEditForm(const QString& name);

} // namespace reference
