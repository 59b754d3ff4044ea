#pragma once

#include <QString>

#include <optional>

namespace dovrenta {

// The pending table link. A new arrival is a state with a table id and a
// revision other than the one before; the id stays until the consumer clears
// it, and clearing keeps the revision.
struct AppLinkIntentState {
    std::optional<QString> tableId;
    int revision = 0;

    bool operator==(const AppLinkIntentState&) const = default;
};

} // namespace dovrenta
