#include "features/payments/data/payment_settings_repository.h"

#include "core/api/api_client_provider.h"
#include "core/database/local_database_provider.h"

#include <functional>

namespace dovrenta {

namespace {

const QString localCopyKey = QStringLiteral("payment_settings");
const QString settingsPath = QStringLiteral("/payment-settings");

// Keeps `given` where the answer has no value.
std::optional<QString> answeredOr(const std::optional<QString>& answered, const std::optional<QString>& given)
{
    return answered ? answered : given;
}

} // namespace

const Provider<std::shared_ptr<PaymentSettingsRepository>> paymentSettingsRepositoryProvider {
    "paymentSettingsRepositoryProvider",
    [](Ref& ref) {
        return std::make_shared<PaymentSettingsRepository>(
            ref.watch(localDatabaseProvider), ref.watch(apiClientProvider));
    }
};

const FutureProvider<PaymentSettings> paymentSettingsProvider { "paymentSettingsProvider",
    [](Ref& ref) -> QCoro::Task<PaymentSettings> {
        const auto repository = ref.watch(paymentSettingsRepositoryProvider);
        auto fetching = repository->fetchSettings();
        co_return co_await std::move(fetching);
    } };

const FutureProvider<PaymentSettings> servicePaymentSettingsProvider { "servicePaymentSettingsProvider",
    [](Ref& ref) -> QCoro::Task<PaymentSettings> {
        const auto repository = ref.watch(paymentSettingsRepositoryProvider);
        auto fetching = repository->fetchFromService();
        co_return co_await std::move(fetching);
    } };

PaymentSettingsRepository::PaymentSettingsRepository(
    std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api)
    : database_(std::move(database))
    , api_(std::move(api))
{ }

QCoro::Task<PaymentSettings> PaymentSettingsRepository::fetchSettings()
{
    auto self = shared_from_this();
    const std::optional<PaymentSettings> localCopy = co_await self->readLocalCopy();
    std::optional<PaymentSettings> answered;
    try {
        auto fetching = self->api_->get<PaymentSettings>(settingsPath, &PaymentSettings::fromJson);
        answered = (co_await std::move(fetching)).data;
    } catch (const AppApiException&) {
        co_return localCopy.value_or(PaymentSettings {});
    }
    const PaymentSettings settings = answered ? *answered : localCopy.value_or(PaymentSettings {});
    co_await self->storeLocalCopy(settings);
    co_return settings;
}

QCoro::Task<PaymentSettings> PaymentSettingsRepository::storedSettings() const
{
    auto self = shared_from_this();
    auto reading = self->readLocalCopy();
    const std::optional<PaymentSettings> localCopy = co_await std::move(reading);
    co_return localCopy.value_or(PaymentSettings {});
}

QCoro::Task<PaymentSettings> PaymentSettingsRepository::fetchFromService()
{
    auto self = shared_from_this();
    auto fetching = self->api_->get<PaymentSettings>(settingsPath, &PaymentSettings::fromJson);
    const ApiEnvelope<PaymentSettings> answer = co_await std::move(fetching);
    co_return answer.data.value_or(PaymentSettings {});
}

QCoro::Task<PaymentSettings> PaymentSettingsRepository::updateMine(
    std::optional<QString> upiId, std::optional<QString> payeeName)
{
    Json body { { "upi_id", json::optionalText(upiId) },
        { "upi_payee_name", json::optionalText(payeeName) } };
    return update(QStringLiteral("/payment-settings/me"), std::move(body),
        [upiId, payeeName](const PaymentSettings& answer) {
            return PaymentSettings::Changes { .personalUpiId = answeredOr(answer.personalUpiId, upiId),
                .personalUpiPayeeName = answeredOr(answer.personalUpiPayeeName, payeeName) };
        });
}

QCoro::Task<PaymentSettings> PaymentSettingsRepository::updateStore(
    std::optional<QString> storeUpiId, std::optional<QString> storePayeeName)
{
    Json body { { "store_upi_id", json::optionalText(storeUpiId) },
        { "store_upi_payee_name", json::optionalText(storePayeeName) } };
    return update(QStringLiteral("/payment-settings/store"), std::move(body),
        [storeUpiId, storePayeeName](const PaymentSettings& answer) {
            return PaymentSettings::Changes { .storeUpiId = answeredOr(answer.storeUpiId, storeUpiId),
                .storeUpiPayeeName = answeredOr(answer.storeUpiPayeeName, storePayeeName) };
        });
}

QCoro::Task<PaymentSettings> PaymentSettingsRepository::update(QString path, Json body,
    std::function<PaymentSettings::Changes(const PaymentSettings&)> changesFromAnswer)
{
    auto self = shared_from_this();
    auto sending
        = self->api_->patch<PaymentSettings>(std::move(path), &PaymentSettings::fromJson, std::move(body));
    const ApiEnvelope<PaymentSettings> sent = co_await std::move(sending);
    const PaymentSettings answer = sent.data.value_or(PaymentSettings {});
    const PaymentSettings fetched = co_await self->fetchSettings();
    const PaymentSettings merged = fetched.copyWith(changesFromAnswer(answer));
    co_await self->storeLocalCopy(merged);
    co_return merged;
}

QCoro::Task<std::optional<PaymentSettings>> PaymentSettingsRepository::readLocalCopy() const
{
    auto reading
        = database_->localSettings().select().where(LocalSettings::key.equals(localCopyKey)).getSingle();
    const std::optional<LocalSetting> row = co_await std::move(reading);
    if (!row) {
        co_return std::nullopt;
    }
    const std::optional<Json> value = json::parse(row->value.toUtf8());
    if (!value || !value->is_object()) {
        co_return std::nullopt;
    }
    co_return PaymentSettings::fromJson(*value);
}

QCoro::Task<> PaymentSettingsRepository::storeLocalCopy(PaymentSettings settings) const
{
    auto writing = database_->localSettings().upsert(
        LocalSettingsCompanion::insert(localCopyKey, QString::fromStdString(json::dump(settings.toJson()))));
    co_await std::move(writing);
}

} // namespace dovrenta
