#pragma once

#include "core/state/providers.h"
#include "features/payments/data/payment_settings.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace dovrenta {

class ApiClient;
class LocalDatabase;

// Loads the payment settings from the service and keeps the last copy in the
// local settings ("payment_settings"), so that payment sheets still have
// them without a connection; saves the signed-in user's and the store's
// account.
class PaymentSettingsRepository : public std::enable_shared_from_this<PaymentSettingsRepository> {
public:
    PaymentSettingsRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api);

    // GET "/payment-settings", kept as the local copy. An answer without data
    // gives the local copy (or the empty settings); a failed request answers
    // the local copy (or the empty settings) and stores nothing.
    QCoro::Task<PaymentSettings> fetchSettings();
    // The local copy alone (or the empty settings), without asking the service.
    QCoro::Task<PaymentSettings> storedSettings() const;
    // GET "/payment-settings" alone: the service's settings (the empty ones
    // for an answer without data); a failed request throws. What a screen
    // that changes the settings starts from, never a stand-in.
    QCoro::Task<PaymentSettings> fetchFromService();
    // PATCH "/payment-settings/me" with "upi_id" and "upi_payee_name" (null
    // when none), then the fetched settings with the personal account of the
    // answer (or the values sent). A failed PATCH stores nothing and throws.
    QCoro::Task<PaymentSettings> updateMine(std::optional<QString> upiId, std::optional<QString> payeeName);
    // The same for the store's account: PATCH "/payment-settings/store" with
    // "store_upi_id" and "store_upi_payee_name".
    QCoro::Task<PaymentSettings> updateStore(
        std::optional<QString> storeUpiId, std::optional<QString> storePayeeName);

private:
    QCoro::Task<std::optional<PaymentSettings>> readLocalCopy() const;
    QCoro::Task<> storeLocalCopy(PaymentSettings settings) const;
    // Sends `body` to `path`, fetches the settings and merges the changes
    // that `changesFromAnswer` picks out of the PATCH answer.
    QCoro::Task<PaymentSettings> update(QString path, Json body,
        std::function<PaymentSettings::Changes(const PaymentSettings&)> changesFromAnswer);

    std::shared_ptr<LocalDatabase> database_;
    std::shared_ptr<ApiClient> api_;
};

extern const Provider<std::shared_ptr<PaymentSettingsRepository>> paymentSettingsRepositoryProvider;
// The settings through fetchSettings; reloads with a new repository (another
// tenant or local database) and when invalidated.
extern const FutureProvider<PaymentSettings> paymentSettingsProvider;
// The settings through fetchFromService: fails when the service cannot be asked.
extern const FutureProvider<PaymentSettings> servicePaymentSettingsProvider;

} // namespace dovrenta
