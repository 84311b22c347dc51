// The sort fields the list wizard offers per data pool and list type: a caption for the user and
// the key the list queries order and group by. The keys are the only sort and group names the
// queries accept.
#pragma once

#include <QString>
#include <vector>

namespace lists {

struct SortField {
    QString caption;
    QString key;
    bool operator==(const SortField&) const = default;
};

// The entries for `pool` and `listType`, in caption order; empty for a pool without sort fields.
std::vector<SortField> sort_fields(const QString& pool, const QString& listType);

} // namespace lists
