// The protocol table `tbl_prot` of the system tables: the lines of the last synchronisation or
// change of competition year, one table for the whole installation. The run that writes it empties
// it first and holds it to itself (in this program and across programs) until it ends; the
// protocol prints read it back in written order or by member number.
//
// It is written at run time and is no seeded system table: it is created when missing and the
// seeds never touch it.
#pragma once

#include "engine/Database.h"
#include "engine/Lease.h"
#include "engine/TableDef.h"
#include "engine/Value.h"

#include <QString>
#include <optional>

namespace forms {

inline const QString kTblProt = QStringLiteral("tbl_prot");
// The text of a protocol line whose finding is no text.
inline const QString kProtokollUnbekannt = QStringLiteral("--> unbekannt");

// mkqnr C(12), fname C(45), vname C(30), ptext C(254), oldwkj N(4).
const engine::TableDef& tbl_prot_def();

// Creates sys.tbl_prot when it is missing; an existing one stays as it is.
engine::Status ensure_tbl_prot(engine::Database& db);

// The protocol to the run of `owner` alone until the lease ends; refused (ErrFileInUse) while
// another run, here or in another program, holds it.
engine::Result<engine::Lease> hold_tbl_prot(const QString& owner);

// Empties the protocol.
engine::Status clear_tbl_prot(engine::Database& db);

// Appends one line. A `ptext` that is no text (nullopt) is written as "--> unbekannt"; `oldwkj`,
// the previous competition year, only by the change of competition year. Texts are stored as the
// table stores them (right-trimmed, cut to their width).
engine::Status WriteProtokoll(engine::Database& db, const engine::Value& mkqnr, const engine::Value& fname,
                              const engine::Value& vname, const std::optional<QString>& ptext,
                              std::optional<int> oldwkj = std::nullopt);

} // namespace forms
