#pragma once

#include "core/state/providers.h"
#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace dovrenta {

// The store's own details that printed receipts carry. Each text is trimmed
// on reading and absent when empty.
struct StoreConfig {
    std::optional<QString> storeName;
    std::optional<QString> storePhone;
    std::optional<QString> storeAddress;
    std::optional<QString> gstin;
    std::optional<QString> invoicePaymentTerms;
    std::optional<QString> invoiceComments;
    // Both flags hold only for the JSON literal true.
    bool requireTableCleaning = false;
    bool enablePreparedItemDeletion = false;

    static StoreConfig fromJson(const Json& value);

    bool operator==(const StoreConfig&) const = default;
};

// The store configuration from "/store-config"; the empty one when the answer has no data.
extern const FutureProvider<StoreConfig> storeConfigProvider;

} // namespace dovrenta
