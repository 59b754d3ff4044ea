#include "features/pos/data/store_config.h"

namespace dovrenta {

StoreConfig StoreConfig::fromJson(const Json& value)
{
    return StoreConfig {
        .storeName = json::readTrimmedText(value, "store_name"),
        .storePhone = json::readTrimmedText(value, "store_phone"),
        .storeAddress = json::readTrimmedText(value, "store_address"),
        .gstin = json::readTrimmedText(value, "gstin"),
        .invoicePaymentTerms = json::readTrimmedText(value, "invoice_payment_terms"),
        .invoiceComments = json::readTrimmedText(value, "invoice_comments"),
    };
}

} // namespace dovrenta
