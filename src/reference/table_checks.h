// Checks and start values that several reference tables share.
#pragma once

#include "reference/ref_table_def.h"

namespace reference {

// On leaving a field: a value that is empty or only blanks is refused with `message`.
LeaveCheck notBlank(const QString& message);

// The duplicate check of a typed or editable key before save, new and close: it runs while the
// form's `_changed` flag is set and always for a new row, and refuses a key that another committed
// row (not marked deleted) holds; the row's own committed key does not count.
ButtonCheck duplicateKeyCheck(const QString& field, const QString& message);

// A new row starts with the first entry of the choice list of `field`; without entries it stays
// empty.
std::function<void(RefEditForm& form)> firstChoice(const QString& field);

// Grid columns whose header orders by a tag, by the field's text in German collation, or not at
// all.
GridColumn orderedByTag(const QString& header, const QString& field, const QString& tag);
GridColumn orderedByName(const QString& header, const QString& field);
GridColumn plainColumn(const QString& header, const QString& field, bool emptyMark = false);

// A text field of an edit form that takes up to `maxChars` characters.
EditField textField(const QString& label, const QString& field, int maxChars);

} // namespace reference
