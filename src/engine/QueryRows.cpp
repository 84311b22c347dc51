#include "engine/QueryRows.h"

#include "engine/Database.h"

#include <QHash>
#include <QSet>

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
    sqlite3_stmt* h = st->handle();
    QHash<QString, TableDef> sources; // "schema.table"
    QSet<QString> names;
    for (int i = 0; i < sqlite3_column_count(h); ++i) {
        const QString given = QString::fromUtf8(sqlite3_column_name(h, i)).toLower();
        QString name = given;
        for (int n = 2; names.contains(name); ++n)
            name = given + u'_' + QString::number(n);
        names.insert(name);
        const FieldDef* laidOut = nullptr;
        for (const FieldDef& f : q.fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                laidOut = &f;
        FieldDef f;
        bool known = laidOut != nullptr;
        if (known)
            f = *laidOut;
        const char* schema = sqlite3_column_database_name(h, i);
        const char* table = sqlite3_column_table_name(h, i);
        const char* origin = sqlite3_column_origin_name(h, i);
        if (!known && schema && table && origin) {
            const QString key = QString::fromUtf8(schema) + u'.' + QString::fromUtf8(table);
            if (!sources.contains(key)) {
                auto d = db.tableDef(QString::fromUtf8(schema), QString::fromUtf8(table));
                sources.insert(key, d ? d.value() : TableDef{});
            }
            if (const FieldDef* src = sources[key].field(QString::fromUtf8(origin))) {
                f = *src;
                known = true;
            }
        }
        bool untyped = false;
        if (!known) {
            const QString decl = QString::fromUtf8(sqlite3_column_decltype(h, i)).toUpper();
            if (decl.contains(QStringLiteral("INT")))
                f = I(name);
            else if (decl.contains(QStringLiteral("REAL")) || decl.contains(QStringLiteral("FLOA")) ||
                     decl.contains(QStringLiteral("DOUB")))
                f = N(name, 20, 6);
            else if (decl.contains(QStringLiteral("TEXT")) || decl.contains(QStringLiteral("CHAR")))
                f = M(name);
            else
                untyped = true;
        }
        if (untyped)
            f = M(name);
        f.name = name;
        rows.fields_.push_back(f);
        rows.untyped_.push_back(untyped ? 1 : 0);
    }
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
        if (type == SQLITE_NULL)
            return {};
        const QString name = fields_[i].name;
        if (type == SQLITE_INTEGER)
            fields_[i] = I(name);
        else if (type == SQLITE_FLOAT)
            fields_[i] = N(name, 20, 6);
        untyped_[i] = 0;
    }
    return statement_.column(field, fields_[i]);
}

} // namespace engine
