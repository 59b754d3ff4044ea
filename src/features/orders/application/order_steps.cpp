#include "features/orders/application/order_steps.h"

#include "core/utils/detached.h"

#include "features/orders/data/orders_repository.h"
#include "features/payments/application/payment_amount.h"
#include "features/payments/data/payment_settings_repository.h"

namespace dovrenta {

OrderSteps::OrderSteps(ProviderContainer& container, std::shared_ptr<PaymentSheets> sheets)
    : container_(container)
    , sheets_(std::move(sheets))
{ }

bool OrderSteps::needsParcelPhoto(const DeliveryOrder& order)
{
    return order.parcelImageUrl.value_or(QString()).trimmed().isEmpty();
}

QCoro::Task<> OrderSteps::changeStatus(DeliveryOrder order, OrderStatus status)
{
    const std::shared_ptr<OrdersRepository> orders = container_.read(ordersRepositoryProvider);
    auto changing = orders->updateStatus(std::move(order), status);
    co_await changing;
}

QCoro::Task<> OrderSteps::showQr(DeliveryOrder order)
{
    const std::shared_ptr<PaymentSheets> sheets = sheets_;
    const std::shared_ptr<PaymentSettingsRepository> settings
        = container_.read(paymentSettingsRepositoryProvider);
    auto fetching = settings->fetchSettings();
    PaymentSettings fetched = co_await fetching;
    auto showing = sheets->showOrderQr(std::move(order), std::move(fetched));
    co_await showing;
}

namespace {

// Asks the service for the settings behind an open sheet; a hanging line
// keeps only this waiting.
QCoro::Task<> readAgain(
    std::shared_ptr<PaymentSettingsRepository> repository, std::shared_ptr<LatestPaymentSettings> latest)
{
    auto fetching = repository->fetchSettings();
    PaymentSettings fetched = co_await std::move(fetching);
    latest->update(std::move(fetched));
}

} // namespace

QCoro::Task<bool> OrderSteps::deliverWithCollection(DeliveryOrder order)
{
    const std::shared_ptr<PaymentSheets> sheets = sheets_;
    const std::shared_ptr<OrdersRepository> orders = container_.read(ordersRepositoryProvider);
    const std::shared_ptr<PaymentSettingsRepository> settings
        = container_.read(paymentSettingsRepositoryProvider);
    // The sheet opens at once with the settings stored on this device.
    auto storing = settings->storedSettings();
    PaymentSettings stored = co_await std::move(storing);
    // The order may have been delivered meanwhile (on another screen, or by a pull).
    auto reading = orders->storedOrder(order.id);
    const std::optional<DeliveryOrder> current = co_await reading;
    if (!current || current->status != OrderStatus::outForDelivery) {
        co_return false;
    }
    const auto latest = std::make_shared<LatestPaymentSettings>(std::move(stored));
    auto readingAgain = readAgain(settings, latest);
    detached(std::move(readingAgain), "Reading the payment settings again");
    auto asking = sheets->collectOrderPayment(*current, latest, PaymentCollectionUse::delivery);
    const std::optional<PaymentCollectionResult> collected = co_await asking;
    if (!collected) {
        co_return false;
    }
    auto marking = orders->markDelivered(*current, collected->mode, paiseToRupees(collected->storePaise),
        paiseToRupees(collected->personalPaise), collected->excessResolution, collected->comment,
        collected->proofPhotoPath);
    co_await marking;
    co_return true;
}

} // namespace dovrenta
