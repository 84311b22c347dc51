// Start-up reorganisation of the open area: re-creates missing tables, removes orphan rows,
// packs (or, with lzap, empties) and re-indexes every table listed in `mvtbls`.
#pragma once

namespace datastore {

// Runs on the area database of oApp. False when refused before anything changed.
bool mv_reindex(bool lzap = false);

} // namespace datastore
