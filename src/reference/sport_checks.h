// The checks of the sport tables that more than one table uses.
#pragma once

#include "reference/ref_table_def.h"

namespace reference::sport {

// On leaving a name field: empty is refused.
std::optional<QString> nameGiven(RefEditForm& form, const engine::Value& v);
// On leaving a lower bound: a negative value is refused.
std::optional<QString> lowerBound(RefEditForm& form, const engine::Value& v);
// On leaving an upper bound: a value not greater than the row's lower bound `lowerField` is refused.
std::optional<QString> upperAbove(RefEditForm& form, const engine::Value& v, const QString& lowerField);
// Before buttons: a lower bound not below the upper bound is refused.
CheckResult boundsInOrder(RefEditForm& form, const QString& lowerField, const QString& upperField);
// Whether another committed row holds the typed key (after the error box of a failed query: true).
bool keyTakenByOther(RefEditForm& form, const QString& field, const engine::Value& key);
// The row being edited is new (appended, not yet committed).
bool isNewRow(const RefEditForm& form);

} // namespace reference::sport
