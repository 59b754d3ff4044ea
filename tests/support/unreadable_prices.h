#pragma once

#include "core/utils/json.h"

namespace dovrenta::test {

// A price of the service that no catalogue price can be read from.
struct UnreadablePrice {
    const char* what;
    Json price; // null: no price at all
};

inline const UnreadablePrice unreadablePrices[]
    = { { "missing", Json() }, { "beyond the bound", Json(1e17) }, { "a fraction of a paisa", Json(0.004) } };

// The service's "Veg Thali" of the "mains" category at `price`.
inline Json vegThaliAt(const Json& price)
{
    Json fields { { "id", "item-thali" }, { "category_id", "mains" }, { "name", "Veg Thali" } };
    if (!price.is_null()) {
        fields["price"] = price;
    }
    return fields;
}

} // namespace dovrenta::test
