#pragma once

#include "core/state/providers.h"

#include <optional>

namespace dovrenta {

// Whether the sidebar of the wide page layout is collapsed: expanded at start,
// kept in memory only. The point of sale collapses it while it is open and
// gives the user's own choice back when it closes.
class AppSidebarCollapsedController : public Notifier<bool> {
public:
    bool build() override { return false; }

    void toggle() { setState(!state()); }
    // Remembers the flag of the first call until restoreAfterPos, then collapses.
    void collapseForPos();
    // Restores the flag remembered by collapseForPos; nothing without one.
    void restoreAfterPos();

private:
    std::optional<bool> beforePos_;
};

inline const NotifierProvider<AppSidebarCollapsedController> appSidebarCollapsedProvider {
    "appSidebarCollapsedProvider"
};

} // namespace dovrenta
