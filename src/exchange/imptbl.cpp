/*
 * Reads the driver table into ImptblRow values, passing a failed query on as an error.
 */
#include "exchange/imptbl.h"

namespace exchange {

engine::Result<std::vector<ImptblRow>> read_imptbl(const engine::Database& db, bool onlyInet) {
    // The columns are read by position below, so this order must match the fields of ImptblRow;
    // rowid gives the stored order.
    auto rows = db.query(QStringLiteral("SELECT stable, dtable, cur_def, imp_inet, abgleich, imp_vb, impflag "
                                        "FROM sys.imptbl%1 ORDER BY rowid")
                             .arg(onlyInet ? QStringLiteral(" WHERE imp_inet = 1") : QString()));
    if (!rows)
        return rows.error();
    std::vector<ImptblRow> out;
    out.reserve(rows->size());
    for (const auto& r : *rows)
        out.push_back({r[0].toText().trimmed(), r[1].toText().trimmed(), r[2].toText(), r[3].toBool(),
                       r[4].toBool(), r[5].toBool(), r[6].toBool()});
    return out;
}

} // namespace exchange
