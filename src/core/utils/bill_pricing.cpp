#include "core/utils/bill_pricing.h"

#include "core/utils/money_format.h"

namespace dovrenta {

namespace {

// `paise` to the nearest whole rupee, halves away from zero.
qint64 roundedToRupee(qint64 paise)
{
    const qint64 rest = paise % 100;
    if (rest >= 50) {
        return addPaise(paise, 100 - rest);
    }
    if (rest <= -50) {
        return addPaise(paise, -100 - rest);
    }
    return paise - rest;
}

} // namespace

BillPrice priceBill(qint64 subtotalPaise, double taxRatePercent)
{
    const double rate = taxRatePercent >= 0 && taxRatePercent <= 100 ? taxRatePercent : 0;
    const qint64 tax = toPaise(double(subtotalPaise) * rate / 10000);
    const qint64 unrounded = addPaise(subtotalPaise, tax);
    const qint64 total = roundedToRupee(unrounded);
    return { .subtotal = subtotalPaise, .tax = tax, .roundOff = total - unrounded, .total = total };
}

} // namespace dovrenta
