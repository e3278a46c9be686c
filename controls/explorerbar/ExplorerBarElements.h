#pragma once
// The order in which the bar's handlers examine what it shows: the special group's header and
// items, each ordinary group's header and items, the details group's header. The mouse handlers
// and the keyboard's focus walk it alike.
#include "ExplorerBarModel.h"

#include <cstdint>

namespace explorerbar {

// Calls `visit(group number, item index)` for each header (item index 0) and item in that order.
// The structure is read afresh at every step, because the events a visit raises may let the host
// change it.
template <typename Visit> void forEachElement(ExplorerBarModel& model, Visit visit) {
    const auto visitGroup = [&](std::int16_t number) {
        visit(number, std::int16_t(0));
        for (std::int16_t i = 1;; ++i) {
            const GroupInfo* group = model.group(number);
            // Items of a group whose body is a hosted widget are not shown: they take no part.
            if (!group || !group->bExpanded || i > group->iItemCount() ||
                (number != kSpecialGroup && group->pChild))
                return;
            visit(number, i);
        }
    };
    if (model.m_bSpecialGroupVisible)
        visitGroup(kSpecialGroup);
    for (std::int16_t g = 1; g <= model.groupCount(); ++g)
        visitGroup(g);
    if (model.m_bDetailsGroupVisible)
        visit(std::int16_t(kDetailsGroup), std::int16_t(0));
}

} // namespace explorerbar
