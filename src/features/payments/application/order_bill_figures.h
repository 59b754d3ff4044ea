#pragma once

#include "features/orders/data/delivery_order.h"
#include "features/pos/data/pos_bill_records.h"

#include <QList>

namespace dovrenta {

// `order` with the money figures of its bill (the one of `bills` that is not
// discarded), when it has one: the bill number, the bill's total as the
// order's amount, what the bill holds paid, and the payment type of most of
// that money (cash, else online for UPI and card), unless a payment's amount
// is unknown: then the order keeps its own payment type. Without such a bill
// the order keeps its own figures.
DeliveryOrder withBillFigures(DeliveryOrder order, const QList<PosBill>& bills);

} // namespace dovrenta
