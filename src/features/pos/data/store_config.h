#pragma once

#include "core/state/providers.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace dovrenta {

// The store's configuration on the service: its details that printed
// receipts carry, its invoice texts and logo, its default tax rate and two
// rules of the POS and the tables. Each text is trimmed on reading and absent
// when empty; a switch is on only for the JSON value true.
struct StoreConfig {
    std::optional<QString> storeName;
    std::optional<QString> storePhone;
    std::optional<QString> storeAddress;
    std::optional<QString> gstin;
    std::optional<QString> invoicePrefix;
    std::optional<QString> invoiceLogoUrl;
    std::optional<QString> invoicePaymentTerms;
    std::optional<QString> invoiceComments;
    std::optional<double> defaultTaxRate;
    // Both flags hold only for the JSON literal true.
    bool requireTableCleaning = false;
    bool enablePreparedItemDeletion = false;

    static StoreConfig fromJson(const Json& value);

    bool operator==(const StoreConfig&) const = default;
};

// The store configuration from "/store-config"; the empty one when the answer has no data.
extern const FutureProvider<StoreConfig> storeConfigProvider;

// The store configuration that a printed bill carries: the loaded one, or
// loaded again when its last load failed; none when it cannot be loaded.
QCoro::Task<std::optional<StoreConfig>> storeConfigForPrint(ProviderContainer& container);

} // namespace dovrenta
