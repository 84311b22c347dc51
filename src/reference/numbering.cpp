/*
 * Works out the key an appended row starts with and answers whether a key is in use. proposedKey()
 * chooses by scheme and leaves counting to nextNumber(), which reads through the cursor, while
 * keyTaken() and keyReferenced() hand their question to forms::keyUsed() on the database. Errors
 * travel up unchanged, so the caller decides how to show them.
 */
#include "reference/numbering.h"

#include <algorithm>

namespace reference {

using engine::FieldType;
using engine::Value;

forms::KeyKind keyKind(const engine::Cursor& c, const QString& field) {
    const engine::FieldDef* f = c.layout().field(field);
    // A field the layout does not know has no definition and compares as text.
    const bool number = f && (f->type == FieldType::Integer || f->type == FieldType::Numeric ||
                              f->type == FieldType::Currency);
    return number ? forms::KeyKind::Number : forms::KeyKind::Text;
}

engine::Result<int64_t> nextNumber(const engine::Cursor& c, const QString& field, int64_t first) {
    auto largest = c.maxIncludingDeleted(field);
    if (!largest.ok())
        return largest.error();
    // An empty table yields null and so 1. With first = 100, a largest key of 7 gives max(8, 100)
    // = 100, and 250 gives 251.
    const int64_t next = (largest->isNull() ? 0 : largest->toInt()) + 1;
    return std::max(next, first);
}

engine::Result<Value> proposedKey(const engine::Cursor& c, const RefTableDef& def) {
    switch (def.scheme) {
    case KeyScheme::TypedPlaceholder:
        return def.placeholder;
    case KeyScheme::NextNumber:
    case KeyScheme::NextNumberFrom: {
        auto n = nextNumber(c, def.keyField, def.scheme == KeyScheme::NextNumberFrom ? def.firstNumber : 1);
        if (!n.ok())
            return n.error();
        return Value(*n);
    }
    case KeyScheme::AutoIncrement:
    case KeyScheme::Derived:
        break;
    }
    return Value();
}

engine::Result<bool> keyTaken(const engine::Cursor& c, const QString& field, const Value& key) {
    // A row appended to the buffer has no committed row of its own yet (negative number).
    const int64_t own = c.recNo() > 0 ? c.recNo() : 0;
    return forms::keyUsed(c.database(), c.tableName(), field, key, keyKind(c, field), own);
}

engine::Result<bool> keyReferenced(engine::Database& db, const std::vector<DeleteReference>& refs,
                                   const Value& key, forms::KeyKind kind) {
    // The first table that holds the key, or the first error, ends the search.
    for (const DeleteReference& r : refs) {
        auto used = forms::keyUsed(db, r.table, r.field, key, kind);
        if (!used.ok())
            return used.error();
        if (*used)
            return true;
    }
    return false;
}

} // namespace reference
