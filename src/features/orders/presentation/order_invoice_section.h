#pragma once

#include "core/localization/app_translations.h"
#include "core/state/async_value.h"
#include "features/orders/application/order_detail_rules.h"
#include "features/orders/data/delivery_order.h"
#include "features/pos/data/pos_bill_records.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace dovrenta {

// What the invoice section's controls do.
struct OrderInvoiceHandlers {
    std::function<void(QString address)> view;
    std::function<void(QUrl link)> share;
    std::function<void()> retry;
    std::function<void()> create;
    std::function<void(PosBill bill)> open;
    std::function<void(PosBill bill)> discard;
};

// "Invoice & Payments" of an order: its public page, then its bills as they
// load (a thin progress bar, the failure with Try again, the empty note with
// Create invoice for a user who may create one, or one card per bill).
QWidget* orderInvoiceSection(const AppTranslations& texts, const DeliveryOrder& order,
    const AsyncValue<QList<PosBill>>& bills, OrderBillRights rights, const OrderInvoiceHandlers& handlers);

} // namespace dovrenta
