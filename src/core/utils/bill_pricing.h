#pragma once

#include <QtGlobal>

namespace dovrenta {

// The bounds of what a bill is made of, the same for the POS and the service:
// a line holds 1 to maxLineQuantity of its item, and no amount goes beyond
// ±maxPosAmount rupees (a thousand crore).
inline constexpr qint64 maxLineQuantity = 1000;
inline constexpr double maxPosAmount = 1e10;

// Whether `rupees` is an amount the POS can hold: within ±maxPosAmount, in
// whole paise (no fraction of a paisa beyond what a double's rounding leaves
// at a thousand crore).
bool isPosAmount(double rupees);

// The totals of a bill over lines worth `subtotal`, in whole paise: the tax
// at the tax rate, to the paisa (halves up, in integers: ₹20.50 at 5 % is
// taxed ₹1.03); the total rounded to the whole rupee (halves
// up), and the round-off that takes the subtotal and tax to it. The POS
// shows this total before a bill exists; the service bills by it.
struct BillPrice {
    qint64 subtotal = 0;
    qint64 tax = 0;
    qint64 roundOff = 0;
    qint64 total = 0;

    bool operator==(const BillPrice&) const = default;
};

// A rate outside 0 to 100 per cent counts as none.
BillPrice priceBill(qint64 subtotalPaise, double taxRatePercent);

// What the bill of an order totals, the same in the order form and on the
// service. An order charged at the door, and a delivery order taken outside
// the POS, is billed at its amount, which holds whatever the order carries
// beyond its lines: the bill totals that amount, holds the order's tax (never
// more than the amount) and rounds off nothing. Any other order is billed by
// its lines, as priceBill prices them at the tax rate.
struct OrderBill {
    qint64 linesSubtotal = 0;
    double taxRatePercent = 0;
    bool chargedAtTheDoor = false;
    bool delivery = false;
    bool takenAtThePos = false;
    // The order's own amount and tax, read only for a bill at its amount.
    qint64 amount = 0;
    qint64 tax = 0;
};

// Whether the order's bill totals its amount (above).
bool billedAtItsAmount(const OrderBill& order);
BillPrice priceOrderBill(const OrderBill& order);

} // namespace dovrenta
