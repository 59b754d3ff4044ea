/*
 * Fetches the store's configuration, sends changes to it and uploads the invoice logo. A change is
 * a full set of store values, which storeValuesOf can fill from the current configuration, with
 * the invoice values as an optional extra. Fetch and update read their answers with the same
 * parser and fall back to a default StoreConfig when there is no data.
 */
#include "features/settings/data/store_config_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"

namespace dovrenta {

namespace {

// A null answer is caught before fromJson and read as a configuration with default values.
const DataParser<StoreConfig> readConfig
    = [](const Json& data) { return data.is_null() ? StoreConfig {} : StoreConfig::fromJson(data); };

Json optionalNumber(const std::optional<double>& value)
{
    // An absent number is sent as an explicit null, so the key stays in the body and a cleared tax
    // rate is part of the change.
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

StoreConfigChange StoreConfigChange::storeValuesOf(const StoreConfig& config)
{
    // The invoice values are not copied, so that member keeps its own default. A caller that wants
    // to change them has to fill it in.
    return StoreConfigChange {
        .storeName = config.storeName,
        .storePhone = config.storePhone,
        .storeAddress = config.storeAddress,
        .gstin = config.gstin,
        .defaultTaxRate = config.defaultTaxRate,
        .requireTableCleaning = config.requireTableCleaning,
        .enablePreparedItemDeletion = config.enablePreparedItemDeletion,
    };
}

Json StoreConfigChange::toJson() const
{
    Json body = Json::object();
    body["store_name"] = json::optionalText(storeName);
    body["store_phone"] = json::optionalText(storePhone);
    body["store_address"] = json::optionalText(storeAddress);
    body["gstin"] = json::optionalText(gstin);
    // The four invoice keys go out together or not at all. Once invoice is set, each of its
    // members is written, so a caller changing only the prefix must fill in the other three as
    // well.
    if (invoice) {
        body["invoice_prefix"] = json::optionalText(invoice->prefix);
        body["invoice_logo_url"] = json::optionalText(invoice->logoUrl);
        body["invoice_payment_terms"] = json::optionalText(invoice->paymentTerms);
        body["invoice_comments"] = json::optionalText(invoice->comments);
    }
    body["default_tax_rate"] = optionalNumber(defaultTaxRate);
    body["require_table_cleaning"] = requireTableCleaning;
    body["enable_prepared_item_deletion"] = enablePreparedItemDeletion;
    return body;
}

StoreConfigRepository::StoreConfigRepository(std::shared_ptr<ApiClient> api)
    : api_(std::move(api))
{ }

QCoro::Task<StoreConfig> StoreConfigRepository::fetch()
{
    // Keeps the repository and its client alive until the answer has been read.
    const auto self = shared_from_this();
    auto fetching = api_->get<StoreConfig>(QStringLiteral("/store-config"), readConfig);
    const ApiEnvelope<StoreConfig> answer = co_await std::move(fetching);
    co_return answer.data.value_or(StoreConfig {});
}

QCoro::Task<StoreConfig> StoreConfigRepository::update(StoreConfigChange change)
{
    const auto self = shared_from_this();
    // The body is built from the change before the coroutine first suspends.
    auto sending = api_->patch<StoreConfig>(QStringLiteral("/store-config"), readConfig, change.toJson());
    const ApiEnvelope<StoreConfig> answer = co_await std::move(sending);
    co_return answer.data.value_or(StoreConfig {});
}

QCoro::Task<std::optional<QString>> StoreConfigRepository::uploadInvoiceLogo(QString filePath)
{
    const auto self = shared_from_this();
    auto uploading = api_->uploadFile<std::optional<QString>>(QStringLiteral("/store-config/invoice-logo"),
        filePath, [](const Json& data) { return json::readTrimmedText(data, "url"); });
    // The outer optional is what the upload itself returns, the inner one what was read from
    // "url". The next line folds them, so an upload without a result and an answer without an
    // address both give none, and the caller in settings_saves then skips its invalidation.
    const std::optional<std::optional<QString>> url = co_await std::move(uploading);
    co_return url.value_or(std::nullopt);
}

const Provider<std::shared_ptr<StoreConfigRepository>> storeConfigRepositoryProvider {
    "storeConfigRepositoryProvider",
    [](Ref& ref) { return std::make_shared<StoreConfigRepository>(ref.watch(apiClientProvider)); }
};

} // namespace dovrenta
