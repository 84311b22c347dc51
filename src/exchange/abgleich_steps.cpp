// The table helpers of the synchronisation's step table.
#include "exchange/abgleich_run.h"

#include "engine/Sql.h"
#include "forms/tbl_prot.h"

#include <QDir>

namespace exchange {

using engine::Status;
using engine::Value;

Status ZAP_Table(SyncRun& run, const QString& table) {
    // A table whose package file holds no data line keeps its rows: it is not reloaded either.
    if (run.headerOnly.contains(table))
        return {};
    return run.db.zap(engine::kAreaSchema, table);
}

Status OpenProtokollTable(SyncRun& run) {
    if (Status s = forms::ensure_tbl_prot(run.db); !s)
        return s;
    return forms::clear_tbl_prot(run.db);
}

Status OpenMVTables(SyncRun& run, const QString& table) {
    const QString resource = QStringLiteral("area.") + table;
    for (const engine::Lease& l : run.leases)
        if (l.resource().compare(resource, Qt::CaseInsensitive) == 0)
            return {}; // already held for this run
    auto lease = engine::LeaseRegistry::instance().acquire(
        resource, engine::LeaseMode::Exclusive, QStringLiteral("frm_abgleich"),
        QStringLiteral("Die Tabelle %1 wird vom Datenabgleich verwendet.").arg(table));
    if (!lease)
        return lease.error();
    run.leases.push_back(std::move(*lease));
    if (Status s = run.db.pack(engine::kAreaSchema, table); !s)
        return s;
    return run.db.reindex(engine::kAreaSchema, table);
}

Status OpenRemoteTables(SyncRun& run) {
    // The package is loaded and checked before the run; the folder of the temporary indexes is
    // made as the program has always kept it (the indexes themselves live with the staging tables).
    if (!run.s.tmpidx.isEmpty() && !QDir().mkpath(run.s.tmpidx))
        return engine::EngineError{engine::ErrGeneric,
                                   QStringLiteral("Der Ordner %1 kann nicht angelegt werden.")
                                       .arg(QDir::toNativeSeparators(run.s.tmpidx)),
                                   run.s.tmpidx};
    return {};
}

Status UpdateWettkampfjahr(SyncRun& run) {
    return run.db.exec(QStringLiteral("UPDATE main.\"user\" SET o_wkjahr = ?, o_abgldat = ? WHERE rowid = ?"),
                       {Value(run.wkjahr), Value(run.s.today), Value(int64_t(run.s.userRowid))});
}

} // namespace exchange
