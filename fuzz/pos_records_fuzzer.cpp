// The POS records as the service sends them: every reader takes any value,
// keeps every amount a number within the POS's range or marks it unreadable,
// settles no bill whose balance it could not read, bounds quantities and seat
// counts, and its cart sums never wrap. An order line written back reads as itself.

#include "core/utils/money_format.h"
#include "features/pos/application/pos_panel_rules.h"
#include "features/pos/data/pos_bill_records.h"
#include "fuzz_support.h"

#include <cmath>
#include <limits>

using namespace dovrenta;
using fuzz::require;

namespace {

void checkAmount(double amount)
{
    require(std::isnan(amount) || std::fabs(amount) <= maxPosAmount, "an amount is unreadable or in range");
    require(toPaise(amount) != std::numeric_limits<qint64>::min(), "paise never wrap to the lowest value");
}

void checkTable(const DiningTable& table)
{
    require(table.seatCount >= 0 && table.seatCount <= maxTableSeats, "a seat count is bounded");
}

void checkOrder(const PosOrder& order)
{
    checkAmount(order.grandTotal);
    checkAmount(order.taxTotal);
    if (order.table) {
        checkTable(*order.table);
    }
    for (const PosCartItem& line : order.items) {
        require(line.quantity >= 1 && line.quantity <= maxLineQuantity, "a quantity is bounded");
        require(std::isnan(line.unitPrice) || (line.unitPrice >= 0 && line.unitPrice <= maxPosAmount),
            "a unit price is unreadable or in range");
        const std::optional<qint64> total = cartLineTotalPaise(line);
        require(total.has_value() == !std::isnan(line.unitPrice), "a line total is unknown with its price");
        require(total.value_or(0) >= 0, "a line total does not wrap");
        if (!std::isnan(line.unitPrice)) {
            const Json written = line.toJson();
            require(PosCartItem::fromJson(written).toJson() == written, "a written line reads as itself");
        }
    }
    require(cartSubtotalPaise(order.items).value_or(0) >= 0, "a cart sum does not wrap");
}

void checkBill(const PosBill& bill, const Json& value)
{
    for (const double amount : { bill.grandTotal, bill.paidTotal, bill.balanceDue, bill.subtotal,
             bill.taxTotal, bill.discountTotal, bill.serviceChargeTotal, bill.roundOff }) {
        checkAmount(amount);
    }
    for (const PosBillPayment& payment : bill.payments) {
        checkAmount(payment.amount);
    }
    if (bill.order) {
        checkOrder(*bill.order);
    }
    if (json::present(value, "balance_due") != nullptr && bill.isSettled()) {
        require(!std::isnan(bill.balanceDue), "a balance that cannot be read settles no bill");
    }
    if (json::present(value, "paid_total") != nullptr && bill.canDiscard()) {
        require(!std::isnan(bill.paidTotal), "a paid total that cannot be read allows no discard");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<Json> value = json::parse(fuzz::bytesOf(data, size));
    if (!value) {
        return 0;
    }
    checkBill(PosBill::fromJson(*value), *value);
    checkOrder(PosOrder::fromJson(*value));
    const PosBootstrap bootstrap = PosBootstrap::fromJson(*value);
    for (const DiningArea& area : bootstrap.areas) {
        for (const DiningTable& table : area.tables) {
            checkTable(table);
        }
    }
    if (bootstrap.activeShift) {
        checkAmount(bootstrap.activeShift->openingCash);
    }
    const PosTableDetails details = PosTableDetails::fromJson(*value);
    checkTable(details.table);
    for (const PosOrder& order : details.orders) {
        checkOrder(order);
    }
    const Json* bills = json::find(*value, "bills");
    for (qsizetype i = 0; i < details.bills.size(); ++i) {
        checkBill(details.bills[i], (*bills)[std::size_t(i)]);
    }
    const TableSessionDetails session = TableSessionDetails::fromJson(*value);
    checkAmount(session.session.grandTotal);
    checkAmount(session.session.paidTotal);
    const PosDailyReport report = PosDailyReport::fromJson(*value);
    checkAmount(report.grossSales);
    checkAmount(report.taxTotal);
    return 0;
}
