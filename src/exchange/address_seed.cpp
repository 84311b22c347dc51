/*
 * Both functions walk the same name list, so the n-th address belongs to the n-th group. The
 * groups have to go in first if their returned ids are to feed the addresses. Neither function
 * opens a transaction, so after a failed insert the rows already added are the caller's to undo.
 */
#include "exchange/address_seed.h"

#include <QStringList>

namespace exchange {

namespace {

const QStringList& grpNames() {
    static const QStringList names{"Verein", "Kreis", "Bezirk", "Landesverband", "DSB", "BSB", "Sonstige"};
    return names;
}

} // namespace

engine::Result<std::vector<int64_t>> append_address_groups(engine::Database& db) {
    std::vector<int64_t> ids;
    for (const QString& name : grpNames()) {
        auto id = db.queryValue(QStringLiteral("INSERT INTO area.grp (grp_bez) VALUES (?) RETURNING grp_id"),
                                {engine::Value(name)});
        if (!id)
            return id.error();
        ids.push_back(id->toInt());
    }
    return ids;
}

engine::Status append_placeholder_addresses(engine::Database& db, const std::vector<int64_t>& groups) {
    for (size_t n = 0; n < size_t(grpNames().size()); ++n) {
        // Without ids the position stands in: n = 0 gives group 1, n = 6 gives group 7.
        const int64_t grp = n < groups.size() ? groups[n] : int64_t(n + 1);
        if (engine::Status s =
                db.exec(QStringLiteral("INSERT INTO area.adr (adresse, grp_id) VALUES (?, ?)"),
                        {engine::Value(QStringLiteral("<Bearbeite mich>")), engine::Value(grp)});
            !s)
            return s;
    }
    return {};
}

} // namespace exchange
