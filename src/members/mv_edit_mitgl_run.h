// The save under way in the member base form: whether a step failed, and the notices that are
// shown once the save's transaction is written.
#pragma once

#include "engine/Date.h"
#include "members/mv_edit_mitgl.h"

#include <QString>

#include <utility>
#include <vector>

namespace members {

struct mv_edit_mitgl::SaveRun {
    bool failed = false;
    engine::Date leftBefore = engine::Date::empty();  // the member's stored leaving date before the save
    std::vector<std::pair<QString, QString>> notices; // text, caption
};

} // namespace members
