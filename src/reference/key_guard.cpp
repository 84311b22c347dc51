/*
 * Compares the pending rows of a cursor with what the database still stores, before they are
 * written. heldFields groups the table's delete references by field, so a field's stored value is
 * read once per row however many tables refer to it. keyReferenced is then asked about the old
 * value, not the new one. The first refusal ends the check, and keyWriteAllowed turns it into a
 * message box.
 */
#include "reference/key_guard.h"

#include "engine/Database.h"
#include "engine/Sql.h"
#include "reference/numbering.h"
#include "ui/Dialogs.h"

#include <algorithm>

namespace reference {

using engine::Value;

namespace {

// A number is never blank, so a key of 0 counts as present; a text of nothing but spaces does not.
bool blank(const Value& v) {
    return v.isNull() || (!v.isNumeric() && v.toText().trimmed().isEmpty());
}

// The same key: numbers as numbers, texts without their blanks.
bool sameKey(const Value& a, const Value& b, forms::KeyKind kind) {
    // Null equals only null, so clearing a stored key counts as a change.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (kind == forms::KeyKind::Number)
        return a.toDouble() == b.toDouble();
    return a.toText().trimmed() == b.toText().trimmed();
}

// The fields of the table that referring rows hold, each with the references through it.
std::vector<std::pair<QString, std::vector<DeleteReference>>> heldFields(const RefTableDef& def) {
    std::vector<std::pair<QString, std::vector<DeleteReference>>> held;
    for (const DeleteReference& ref : def.deleteRefs) {
        // A reference without a field of its own goes through the key field, and shares one entry
        // with a reference that names the key field outright.
        const QString own = ref.ownField.isEmpty() ? def.keyField : ref.ownField;
        auto it = std::find_if(held.begin(), held.end(), [&](const auto& h) { return h.first == own; });
        if (it == held.end())
            held.push_back({own, {ref}});
        else
            it->second.push_back(ref);
    }
    return held;
}

} // namespace

CheckResult keyWriteRefusal(const RefTableDef& def, const engine::Cursor& c) {
    const QString caption =
        def.style == EditStyle::OwnBar ? QStringLiteral("Hinweis") : QStringLiteral("Löschen");
    const int key = c.fieldIndex(def.keyField);
    const auto held = heldFields(def);
    for (const engine::Cursor::PendingRow& row : c.pendingRows()) {
        if (row.deleted)
            continue;
        if (key >= 0 && blank(row.values[size_t(key)]))
            return {def.keyMissing.isEmpty() ? kKeyMissing : def.keyMissing};
        // An appended row has no stored key yet that other rows could hold.
        if (row.appended)
            continue;
        for (const auto& [field, refs] : held) {
            const int f = c.fieldIndex(field);
            if (f < 0)
                continue;
            auto stored = c.database().queryValue(
                QStringLiteral("SELECT %1 FROM %2.%3 WHERE rowid = ?")
                    .arg(engine::quoteIdent(field), c.schema(), engine::quoteIdent(c.tableName())),
                {Value(row.recNo)});
            const forms::KeyKind kind = keyKind(c, field);
            if (!stored.ok() || sameKey(*stored, row.values[size_t(f)], kind) || blank(*stored))
                continue;
            // A lookup that fails counts as a use: the change is refused rather than leaving rows
            // without their target.
            auto used = keyReferenced(c.database(), refs, *stored, kind);
            if (!used.ok() || *used)
                return {kChangeRefused, caption};
        }
    }
    return {};
}

bool keyWriteAllowed(const RefTableDef& def, const engine::Cursor& c) {
    const CheckResult r = keyWriteRefusal(def, c);
    if (r.passed())
        return true;
    ui::messageBox(r.text, r.caption, ui::Icon::Information, ui::Buttons::Ok);
    return false;
}

} // namespace reference
