/*
 * Builds the closures and the prepared column and field records from which the table definitions
 * are put together. A definition stores the closures when it is made, and they run later with the
 * edit form passed in. They therefore keep no form of their own and read the row and the
 * `_changed` flag afresh at each call.
 */
#include "reference/table_checks.h"

#include "reference/ref_edit_form.h"
#include "reference/sport_checks.h"

#include <QComboBox>

namespace reference {

using engine::Value;

LeaveCheck notBlank(const QString& message) {
    // The message is captured by value because the closure outlives this call. Trimming serves the
    // test alone; the value in the field is not altered.
    return [message](RefEditForm&, const Value& v) -> std::optional<QString> {
        if (v.isNull() || v.toText().trimmed().isEmpty())
            return message;
        return std::nullopt;
    };
}

ButtonCheck duplicateKeyCheck(const QString& field, const QString& message) {
    return [field, message](RefEditForm& form) -> CheckResult {
        if (!form._changed && !sport::isNewRow(form))
            return {};
        if (sport::keyTakenByOther(form, field, form.value(field)))
            return {message};
        return {};
    };
}

std::function<void(RefEditForm& form)> firstChoice(const QString& field) {
    return [field](RefEditForm& form) {
        // The cast yields null when the control is no combo box, and then the field is left as it
        // is. What is stored is the entry's item data, not the text it shows.
        if (auto* combo = qobject_cast<QComboBox*>(form.control(field)); combo && combo->count() > 0)
            form.set(field, Value::fromVariant(combo->itemData(0)));
    };
}

GridColumn orderedByTag(const QString& header, const QString& field, const QString& tag) {
    GridColumn c{header, field};
    c.click = HeaderClick::OrderByTag;
    c.orderTag = tag;
    return c;
}

GridColumn orderedByName(const QString& header, const QString& field) {
    GridColumn c{header, field};
    c.click = HeaderClick::OrderByName;
    return c;
}

GridColumn plainColumn(const QString& header, const QString& field, bool emptyMark) {
    GridColumn c{header, field};
    c.emptyMark = emptyMark;
    return c;
}

EditField textField(const QString& label, const QString& field, int maxChars) {
    EditField f{label, field};
    f.maxChars = maxChars;
    return f;
}

} // namespace reference
