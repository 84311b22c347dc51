/*
 * Runs a query as a forward-only read: opening prepares the statement, binds its values and works
 * out the column layouts, then each step makes a row current whose values are read by those
 * layouts.
 */
#include "engine/QueryRows.h"

#include "engine/Database.h"
#include "engine/ResultLayout.h"

#include <sqlite3.h>

namespace engine {

Result<QueryRows> QueryRows::open(const Database& db, const Query& q) {
    auto st = db.prepare(q.sql);
    if (!st)
        return st.error();
    if (Status s = st->bindAll(q.params); !s)
        return s.error();
    for (const auto& [name, v] : q.named)
        if (Status s = st->bind(name, v); !s)
            return s.error();
    QueryRows rows;
    for (ResultColumn& c : resultLayout(db, st->handle(), q.fields)) {
        rows.fields_.push_back(std::move(c.field));
        rows.untyped_.push_back(c.untyped ? 1 : 0);
    }
    // Moved only now, because the layout above still reads the statement's handle.
    rows.statement_ = std::move(*st);
    return rows;
}

int QueryRows::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

Result<bool> QueryRows::next() {
    return statement_.step();
}

Value QueryRows::value(int field) {
    const size_t i = size_t(field);
    if (untyped_[i]) {
        const int type = sqlite3_column_type(statement_.handle(), field);
        // NULL says nothing about the kind, so the column stays open for a later row to decide.
        if (type == SQLITE_NULL)
            return {};
        const QString name = fields_[i].name;
        if (type == SQLITE_INTEGER)
            fields_[i] = I(name);
        else if (type == SQLITE_FLOAT)
            fields_[i] = N(name, 20, 6);
        // Settled for all later rows; text and blobs keep the memo layout given at opening.
        untyped_[i] = 0;
    }
    return statement_.column(field, fields_[i]);
}

} // namespace engine
