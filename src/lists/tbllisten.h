// The stored list definitions `tbllisten` in the global folder: one table for the installation,
// so a definition saved in one area is offered in every other. Titles are no key: a title may
// stand several times, and the first row of a title (in table order) is the one recalled and
// overwritten.
#pragma once

#include "engine/Database.h"
#include "engine/TableDef.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace lists {

struct ListDefinition {
    QString l_pool;
    QString l_typ;
    QString l_filter;
    int l_order = 1;
    QString l_orderf1, l_orderf2;
    int l_group = 0;
    QString l_groupf1, l_groupf2;
    int l_exp_art = 1;
    QString l_exp_dir;
    QString l_caption;
    QString l_groupf;
    QString l_ordera1, l_ordera2;
};

const engine::TableDef& tbllisten_table();

// Creates the table when it is missing and then adds the stock definitions (m_add_listen).
engine::Status ensure_tbllisten(engine::Database& db);
// Adds each stock definition whose title is not there yet; rows already there are not touched.
engine::Status m_add_listen(engine::Database& db);

// Each pool that has definitions, once, ascending.
engine::Result<QStringList> listen_pools(const engine::Database& db);
// The titles of a pool's definitions, ascending; a title saved twice is listed twice.
engine::Result<QStringList> listen_titles(const engine::Database& db, const QString& pool);
// The first definition with the title (trailing blanks of stored titles ignored), or nullopt.
engine::Result<std::optional<ListDefinition>> first_listen(const engine::Database& db, const QString& title);

engine::Status append_listen(engine::Database& db, const ListDefinition& def);
// Overwrites every field of the first definition with the title.
engine::Status overwrite_first_listen(engine::Database& db, const QString& title, const ListDefinition& def);
// Deletes every definition with exactly that title.
engine::Status delete_listen(engine::Database& db, const QString& title);

// "a;b;" from {"a", "b"} and back.
QString join_items(const QStringList& items);
QStringList split_items(const QString& text);

} // namespace lists
