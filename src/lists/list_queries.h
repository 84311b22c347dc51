// The list queries of the list wizard: per data pool and list type one query over the open area,
// plain or grouped, run into the result cursor `curKurzListe`. One table describes every query
// (source and joins, fixed condition, result columns in their order, default caption and order,
// group labels); the builder composes the SELECT from it and the wizard's choices, every value
// bound.
#pragma once

#include "engine/Cursor.h"
#include "engine/EngineError.h"
#include "engine/Filter.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace lists {

// The wizard's choices a list query depends on.
struct ListChoices {
    QString pool;
    QString listType;
    bool grouped = false;
    QString filterTable;      // main table of the filter page's current field
    engine::Filter condition; // the user condition; empty for "Alle"
    QStringList sortKeys;     // the chosen sort fields' keys, in order
    int direction = 1;        // 1 ascending, 2 descending
    QString groupKey;         // grouped lists: one of the sort keys
    QString title;            // the list title; empty: the query's default caption
    int currentYear = 0;      // ages and membership years count from it
    bool forExport = false;   // the office holders' phone list exports without phone columns
};

struct ListQuery {
    QString builder;     // "m_kurzliste", "m_g_kurzliste", …
    QString layout;      // "kurz_liste", "kurz_liste_g", …
    QStringList columns; // result columns in order (also the header line of an export)
    engine::Query query;
};

// The query for the choices. Refused (nothing runs): a pool or list type without a query, and a
// sort or group key that the sort-field table does not offer for the pool and list type.
engine::Result<ListQuery> buildListQuery(const ListChoices& choices);

// The result cursor's alias.
inline const QString kCurKurzListe = QStringLiteral("curKurzListe");

} // namespace lists
