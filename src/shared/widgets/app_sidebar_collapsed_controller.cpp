/*
 * Collapses the sidebar for a while and then puts back the state it had before.
 */
#include "shared/widgets/app_sidebar_collapsed_controller.h"

namespace dovrenta {

void AppSidebarCollapsedController::collapseForPos()
{
    if (!beforePos_) {
        beforePos_ = state();
    }
    setState(true);
}

void AppSidebarCollapsedController::restoreAfterPos()
{
    // The exchange empties beforePos_, so a repeated call changes nothing and the next collapse
    // remembers afresh.
    if (const auto before = std::exchange(beforePos_, std::nullopt)) {
        setState(*before);
    }
}

} // namespace dovrenta
