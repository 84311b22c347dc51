/*
 * Works out name and layout for each result column of a prepared statement. A layout given by the
 * caller comes first, then that of the source table's field, then a guess from the declared type.
 */
#include "engine/ResultLayout.h"

#include "engine/Database.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

namespace engine {

std::vector<ResultColumn> resultLayout(const Database& db, sqlite3_stmt* h,
                                       const std::vector<FieldDef>& given) {
    std::vector<ResultColumn> out;
    QHash<QString, TableDef> sources; // "schema.table"
    QSet<QString> names;
    for (int i = 0; i < sqlite3_column_count(h); ++i) {
        const QString asNamed = QString::fromUtf8(sqlite3_column_name(h, i)).toLower();
        QString name = asNamed;
        // Suffixed names are checked as well: columns a, a, a_2 become a, a_2, a_2_2.
        for (int n = 2; names.contains(name); ++n)
            name = asNamed + u'_' + QString::number(n);
        names.insert(name);
        ResultColumn c;
        bool known = false;
        // Compared with the name after suffixing, so a caller addresses the second "a" as "a_2".
        for (const FieldDef& f : given)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
                c.field = f;
                known = true;
            }
        const char* schema = sqlite3_column_database_name(h, i);
        const char* table = sqlite3_column_table_name(h, i);
        const char* origin = sqlite3_column_origin_name(h, i);
        if (!known && schema && table && origin) {
            const QString key = QString::fromUtf8(schema) + u'.' + QString::fromUtf8(table);
            // Each table is looked up once per call. A failed lookup is kept as an empty
            // definition, which sends its columns on to the declared type.
            if (!sources.contains(key)) {
                auto d = db.tableDef(QString::fromUtf8(schema), QString::fromUtf8(table));
                sources.insert(key, d ? d.value() : TableDef{});
            }
            if (const FieldDef* src = sources[key].field(QString::fromUtf8(origin))) {
                c.field = *src;
                known = true;
            }
        }
        if (!known) {
            // An expression has no declared type: the null pointer becomes an empty string, which
            // ends as an untyped memo.
            const QString decl = QString::fromUtf8(sqlite3_column_decltype(h, i)).toUpper();
            if (decl.contains(QStringLiteral("INT")))
                c.field = I(name);
            else if (decl.contains(QStringLiteral("REAL")) || decl.contains(QStringLiteral("FLOA")) ||
                     decl.contains(QStringLiteral("DOUB")))
                c.field = N(name, 20, 6);
            else {
                c.field = M(name);
                c.untyped = !decl.contains(QStringLiteral("TEXT")) && !decl.contains(QStringLiteral("CHAR"));
            }
        }
        // A field copied from a table or from the caller still has its own name; the result name,
        // such as an alias, replaces it.
        c.field.name = name;
        out.push_back(std::move(c));
    }
    return out;
}

} // namespace engine
