#pragma once

#include "core/state/providers.h"
#include "features/pos/data/store_config.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace dovrenta {

class ApiClient;

// The invoice texts and logo of a store configuration change.
struct InvoiceFields {
    std::optional<QString> prefix;
    std::optional<QString> logoUrl;
    std::optional<QString> paymentTerms;
    std::optional<QString> comments;

    bool operator==(const InvoiceFields&) const = default;
};

// One change of the store configuration: every store value, and the invoice
// values only when `invoice` is set (otherwise the service keeps its own).
// An absent value is sent as null, which clears it.
struct StoreConfigChange {
    std::optional<QString> storeName;
    std::optional<QString> storePhone;
    std::optional<QString> storeAddress;
    std::optional<QString> gstin;
    std::optional<double> defaultTaxRate;
    bool requireTableCleaning = false;
    bool enablePreparedItemDeletion = false;
    std::optional<InvoiceFields> invoice;

    // The store values of `config` with no invoice values.
    static StoreConfigChange storeValuesOf(const StoreConfig& config);

    // The PATCH body, its keys in the service's order.
    Json toJson() const;
};

// The store configuration on the service; nothing of it is kept locally.
class StoreConfigRepository : public std::enable_shared_from_this<StoreConfigRepository> {
public:
    explicit StoreConfigRepository(std::shared_ptr<ApiClient> api);

    // GET "/store-config"; the empty configuration when the answer has no data.
    QCoro::Task<StoreConfig> fetch();
    // PATCH "/store-config"; the configuration the service answers with.
    QCoro::Task<StoreConfig> update(StoreConfigChange change);
    // Uploads the image file as the invoice logo; its address, or none when
    // the answer names none.
    QCoro::Task<std::optional<QString>> uploadInvoiceLogo(QString filePath);

private:
    std::shared_ptr<ApiClient> api_;
};

extern const Provider<std::shared_ptr<StoreConfigRepository>> storeConfigRepositoryProvider;

} // namespace dovrenta
