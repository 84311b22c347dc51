#include "datastore/area_schema.h"

#include "datastore/area_table_list.h"
#include "datastore/tables_family.h"

#include <QStringList>
#include <cstdlib>

namespace datastore {

namespace {

// The order in which make_db creates the tables. No table refers to another in the container,
// so the order carries no dependency; listings and the index rebuild follow it.
const QStringList& creation_order() {
#define VARENO_TABLE_NAME(UPPER, lower) QStringLiteral(#lower),
    static const QStringList order = {VARENO_AREA_TABLE_LIST(VARENO_TABLE_NAME)};
#undef VARENO_TABLE_NAME
    return order;
}

std::vector<engine::TableDef> build() {
    std::vector<engine::TableDef> all;
    for (auto family : {detail::member_tables, detail::club_tables, detail::reference_tables,
                        detail::dues_tables, detail::competition_tables})
        for (auto& t : family())
            all.push_back(std::move(t));

    std::vector<engine::TableDef> ordered;
    ordered.reserve(all.size());
    for (const QString& name : creation_order()) {
        for (auto& t : all) {
            if (t.name == name) {
                ordered.push_back(std::move(t));
                break;
            }
        }
    }
    // A layout missing from the order list (or listed twice) is a programming error that the
    // catalogue tests catch; refuse to run with a half catalogue.
    if (ordered.size() != all.size() || ordered.size() != static_cast<size_t>(creation_order().size()))
        std::abort();
    return ordered;
}

} // namespace

const std::vector<engine::TableDef>& area_tables() {
    static const std::vector<engine::TableDef> tables = build();
    return tables;
}

const engine::TableDef* area_table(const QString& name) {
    for (const auto& t : area_tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

} // namespace datastore
