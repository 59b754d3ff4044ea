/*
 * Fetches the store's configuration through the API client and turns its JSON into a StoreConfig.
 * The provider gives fromJson to the client as the parser, and storeConfigForPrint goes through
 * the same provider, so printing shares its loaded state. A failed load surfaces as an exception
 * to the code awaiting it, which the print path turns into an absent value.
 */
#include "features/pos/data/store_config.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"

namespace dovrenta {

StoreConfig StoreConfig::fromJson(const Json& value)
{
    return StoreConfig {
        .storeName = json::readTrimmedText(value, "store_name"),
        .storePhone = json::readTrimmedText(value, "store_phone"),
        .storeAddress = json::readTrimmedText(value, "store_address"),
        .gstin = json::readTrimmedText(value, "gstin"),
        .invoicePrefix = json::readTrimmedText(value, "invoice_prefix"),
        .invoiceLogoUrl = json::readTrimmedText(value, "invoice_logo_url"),
        .invoicePaymentTerms = json::readTrimmedText(value, "invoice_payment_terms"),
        .invoiceComments = json::readTrimmedText(value, "invoice_comments"),
        .defaultTaxRate = json::readOptionalDouble(value, "default_tax_rate"),
        .requireTableCleaning = json::isTrue(json::find(value, "require_table_cleaning")),
        .enablePreparedItemDeletion = json::isTrue(json::find(value, "enable_prepared_item_deletion")),
    };
}

const FutureProvider<StoreConfig> storeConfigProvider { "storeConfigProvider",
    [](Ref& ref) -> QCoro::Task<StoreConfig> {
        const auto api = ref.watch(apiClientProvider);
        auto fetching = api->get<StoreConfig>(QStringLiteral("/store-config"), &StoreConfig::fromJson);
        const ApiEnvelope<StoreConfig> envelope = co_await std::move(fetching);
        // An answer without data is not an error: it gives a StoreConfig with absent texts and tax
        // rate and both flags false.
        co_return envelope.data.value_or(StoreConfig {});
    } };

QCoro::Task<std::optional<StoreConfig>> storeConfigForPrint(ProviderContainer& container)
{
    // The failed state is dropped before future() is asked below, so that a new load starts
    // instead of the old error coming back.
    if (container.read(storeConfigProvider).hasError()) {
        container.invalidate(storeConfigProvider);
    }
    try {
        auto loading = container.future(storeConfigProvider);
        co_return co_await std::move(loading);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace dovrenta
