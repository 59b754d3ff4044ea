#include "pos_routes.h"

#include "core/utils/bill_pricing.h"
#include "core/utils/business_clock.h"
#include "core/utils/clock.h"
#include "core/utils/money_format.h"
#include "order_bills.h"
#include "order_body.h"
#include "realtime_routes.h"
#include "records_routes.h"
#include "staff_routes.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace dovrenta::sandbox {

namespace {

// What a POS endpoint works on: the caller, the restaurant's POS and the request.
struct PosCall {
    const SandboxTenant& tenant;
    const SandboxStaffMember& staff;
    TenantPos& pos;
    const SandboxRequest& request;
    const RouteParams& params;
    Json body; // the request's object body, or an empty object

    QString param(const char* name) const { return params.value(QString::fromLatin1(name)); }
};

using PosHandler = std::function<SandboxReply(PosCall&)>;

double money(double value)
{
    return std::round(value * 100) / 100;
}

SandboxReply missing(const QString& what)
{
    return failureReply(404, notFound, what + u" not found.");
}

Json valueOr(const Json& object, const char* key)
{
    const Json* value = json::present(object, key);
    return value ? *value : Json(nullptr);
}

QString displayOwner(const Json& lock)
{
    const QString code = json::readText(lock, "locked_by_employee_code").trimmed();
    const QString name = json::readText(lock, "locked_by_name");
    return code.isEmpty() ? name : name + u" (EMP-" + code + u')';
}

// The lines priced as their bill will be, with the tax profile's rate.
BillPrice priceLines(const TenantPos& pos, const Json& lines)
{
    return priceBill(linesSubtotal(lines), pos.taxRate());
}

// The lines of an order body, or the refusal that names the first field at
// fault: every line as refuseLine takes it, all of them totalling what the
// POS can read. Lines that carry
// an id keep the id and the status they had in `previous`; the others are new
// and wait for the kitchen.
std::variant<Json, SandboxReply> readLines(
    const TenantPos& pos, const Json& body, const Json& previous, const Json& menu)
{
    const Json* lines = json::find(body, "items");
    if (lines == nullptr || !lines->is_array() || lines->empty()) {
        return invalidField(
            "items", QStringLiteral("Add at least one item with a name, a quantity and a price."));
    }
    Json read = Json::array();
    for (const Json& line : *lines) {
        if (std::optional<SandboxReply> refused = refuseLine(line, read.size())) {
            return *refused;
        }
        Json stored = storedLine(line);
        const std::string itemId = json::readText(line, "catalog_item_id").toStdString();
        for (const Json& item : json::readList(menu, "items")) {
            if (!itemId.empty() && item.value("id", std::string()) == itemId) {
                stored["kitchen_id"] = valueOr(item, "kitchen_id");
                stored["kitchen_name"] = valueOr(item, "kitchen_name");
            }
        }
        const std::string lineId = json::readText(line, "id").toStdString();
        const Json* before = nullptr;
        for (const Json& old : previous) {
            before = !lineId.empty() && old.value("id", std::string()) == lineId ? &old : before;
        }
        stored["id"] = before ? lineId : newRecordId();
        stored["status"] = before ? valueOr(*before, "status") : Json("pending");
        read.push_back(std::move(stored));
    }
    if (std::optional<SandboxReply> refused = refuseBeyondReach(read, pos.taxRate())) {
        return *refused;
    }
    return read;
}

// What a draft keeps of its body.
constexpr const char* draftKeys[] = { "label", "order_type", "customer_id", "customer_name", "customer_phone",
    "customer_location_id", "delivery_address", "dining_area_id", "dining_area_name", "dining_table_id",
    "dining_table_name", "dining_table_seat_count", "items" };

// What an order keeps of its body besides the lines and the table.
constexpr const char* orderDetailKeys[]
    = { "customer_id", "customer_name", "customer_phone", "customer_location_id", "delivery_address",
          "google_maps_link", "latitude", "longitude", "notes", "order_source" };

// The order's tax (from the tax profile) and grand total over its lines.
void priceOrder(const TenantPos& pos, Json& order)
{
    const BillPrice price = priceLines(pos, order["items"]);
    order["tax_total"] = rupees(price.tax);
    order["grand_total"] = rupees(addPaise(price.subtotal, price.tax));
    // What the order list shows as the order's amount.
    order["order_amount"] = order["grand_total"];
}

// One ticket per kitchen for the lines that have not been sent to a kitchen yet.
Json ticketsFor(TenantPos& pos, Json& lines)
{
    QHash<QString, Json> byKitchen;
    QStringList order;
    for (Json& line : lines) {
        if (json::readText(line, "status") != u"pending") {
            continue;
        }
        line["status"] = "sent";
        const QString station = json::readText(line, "kitchen_name", QStringLiteral("main_kitchen"));
        if (!byKitchen.contains(station)) {
            order.append(station);
            byKitchen.insert(station, Json::array());
        }
        byKitchen[station].push_back(Json { { "name", line["name"] },
            { "portion_name", valueOr(line, "portion_name") }, { "quantity", line["quantity"] },
            { "division_count", json::readInt(line, "division_count", 1) },
            { "seat_numbers", json::readList(line, "seat_numbers") }, { "notes", valueOr(line, "notes") } });
    }
    Json tickets = Json::array();
    for (const QString& station : order) {
        tickets.push_back(Json { { "id", newRecordId() },
            { "kot_number",
                QStringLiteral("KOT-%1").arg(++pos.ticketCount, 4, 10, QLatin1Char('0')).toStdString() },
            { "station", station.toStdString() }, { "status", "new" }, { "items", byKitchen.value(station) },
            { "created_at", nowText() } });
    }
    return tickets;
}

void setTableState(Json& table, const char* status, const char* operationalState)
{
    table["status"] = status;
    table["operational_state"] = operationalState;
}

const char* operationalStateOf(const QString& status)
{
    if (status == u"occupied") {
        return "occupied";
    }
    if (status == u"billed") {
        return "billing_pending";
    }
    return status == u"needs_cleaning" ? "cleaning_pending" : "available";
}

// Whether the order's amount was charged at its delivery: a delivered order
// with the collection of its agent.
bool chargedAtTheDoor(const Json& order)
{
    const QString mode = json::readText(order, "payment_collection_mode");
    return json::readText(order, "status") == u"delivered" && (mode == u"upi" || mode == u"cash");
}

bool isPosOrder(const TenantPos& pos, const Json& order)
{
    return std::any_of(pos.orders.begin(), pos.orders.end(),
        [&order](const Json& posOrder) { return posOrder.value("id", Json()) == order.value("id", Json()); });
}

// Whether the order's amount is what it is charged: an order charged at the
// door, and a delivery order taken outside the POS, whose amount already
// holds whatever it carries beyond its lines. Its bill is made as it is after
// the delivery, before the delivery too.
bool amountIsItsTotal(const TenantPos& pos, const Json& order)
{
    const QString type = json::readText(order, "order_type");
    return chargedAtTheDoor(order) || ((type.isEmpty() || type == u"delivery") && !isPosOrder(pos, order));
}

// Prices `bill` for `order`: it carries the order's lines as they are priced now, their
// subtotal, the tax of the tax profile and the round-off to the rupee
// (priceBill). An order whose amount is its total (amountIsItsTotal) holds
// any tax it carries: its bill totals that amount.
void setBillTotals(const TenantPos& pos, Json& bill, const Json& order)
{
    const Json lines = json::readList(order, "items");
    const BillPrice price = priceLines(pos, lines);
    double subtotal = rupees(price.subtotal);
    double tax = rupees(price.tax);
    double unrounded = rupees(addPaise(price.subtotal, price.tax));
    double total = rupees(price.total);
    if (amountIsItsTotal(pos, order)) {
        total = money(json::readDouble(order, "order_amount"));
        tax = std::min(total, money(json::readDouble(order, "tax_total")));
        subtotal = money(total - tax);
        unrounded = total;
    }
    bill["items"] = lines;
    bill["subtotal"] = subtotal;
    bill["tax_total"] = tax;
    bill["round_off"] = money(total - unrounded);
    bill["grand_total"] = total;
}

// A new bill for `order`, nothing paid on it.
Json makeBill(TenantPos& pos, const Json& order)
{
    const std::string id = newRecordId();
    Json bill { { "id", id }, { "bill_number", QStringLiteral("B-%1").arg(++pos.billCount).toStdString() },
        { "order_id", order["id"] }, { "dining_table_id", valueOr(order, "dining_table_id") },
        { "table_session_id", valueOr(order, "table_session_id") }, { "status", "generated" },
        { "subtotal", 0.0 }, { "tax_total", 0.0 }, { "discount_total", 0.0 }, { "service_charge_total", 0.0 },
        { "round_off", 0.0 }, { "grand_total", 0.0 }, { "paid_total", 0.0 }, { "balance_due", 0.0 },
        { "public_url", "https://invoices.dovrenta.test/bills/" + id }, { "payments", Json::array() },
        { "created_at", nowText() } };
    setBillTotals(pos, bill, order);
    bill["balance_due"] = bill["grand_total"];
    return bill;
}

// The bill payment type of what an order was paid with before its delivery.
const char* paymentTypeBeforeCollection(const Json& order)
{
    const QString type = json::readText(order, "payment_type").trimmed();
    if (type == u"online" || type == u"upi") {
        return "upi";
    }
    return type == u"credit" || type == u"card" ? "card" : "cash";
}

// A part of what the customer paid for an order, as a payment of its bill.
struct PaidShare {
    const char* type;
    qint64 amount;
    const char* notes;
};

// What was paid at the door of an order charged there: by UPI, what went to
// the store's account and what to the agent's own; in cash, the cash the
// agent holds for the store. None for an order not charged at the door.
std::vector<PaidShare> doorShares(const Json& order)
{
    if (!chargedAtTheDoor(order)) {
        return {};
    }
    const CollectionMoney money = collectionMoneyOf(order);
    const bool upi = json::readText(order, "payment_collection_mode") == u"upi";
    const char* type = upi ? "upi" : "cash";
    return { { type, upi ? money.storeUpi : money.cash, "Store account" },
        { type, upi ? money.personalUpi : 0, "Personal account" } };
}

// Adds `shares` as payments of `bill`, in order, up to `limit` in all (an
// excess, a tip or change, is no payment of the order); false when nothing was added.
bool addShares(Json& bill, const std::vector<PaidShare>& shares, qint64 limit)
{
    bool paid = false;
    for (const PaidShare& share : shares) {
        const qint64 paying = std::min(share.amount, limit);
        if (paying <= 0) {
            continue;
        }
        limit -= paying;
        paid = true;
        bill["payments"].push_back(
            Json { { "id", newRecordId() }, { "payment_type", share.type }, { "amount", rupees(paying) },
                { "notes", share.notes }, { "reference", nullptr }, { "created_at", nowText() } });
    }
    return paid;
}

// What the customer paid for an order whose amount is its total, as payments
// of its new bill: what was paid before the delivery, then what was paid at
// the door. False when nothing was paid.
bool addPaidShares(const TenantPos& pos, Json& bill, const Json& order)
{
    if (!amountIsItsTotal(pos, order)) {
        return false;
    }
    const bool delivered = chargedAtTheDoor(order);
    const qint64 before
        = delivered ? paidBeforePaise(collectionOf(order)) : toPaise(json::readDouble(order, "paid_amount"));
    std::vector<PaidShare> shares { { paymentTypeBeforeCollection(order), before, "Paid before delivery" } };
    const std::vector<PaidShare> door = doorShares(order);
    shares.insert(shares.end(), door.begin(), door.end());
    const qint64 atTheDoor = delivered ? collectionMoneyOf(order).paid : 0;
    return addShares(bill, shares, addPaise(before, atTheDoor));
}

// The bill as answered: its order embedded.
Json billAnswer(TenantPos& pos, const Json& bill)
{
    Json answer = bill;
    const Json* order = pos.find(pos.orders, json::readText(bill, "order_id"));
    answer["order"] = order ? *order : Json(nullptr);
    return answer;
}

// The table of a bill or order while the table session it belongs to is
// the table's current one; none once that session has ended.
Json* tableOfItsSession(TenantPos& pos, const Json& record)
{
    const QString tableId = json::readText(record, "dining_table_id");
    const Json* session = tableId.isEmpty() ? nullptr : pos.openSession(tableId);
    if (session == nullptr || session->value("id", Json()) != record.value("table_session_id", Json())) {
        return nullptr;
    }
    return pos.table(tableId);
}

// Paid total, balance and status from the payments; a paid-up bill is final
// and frees its table for clearing (while the bill's session is the table's).
void settleTotals(TenantPos& pos, Json& bill)
{
    double paid = 0;
    for (const Json& payment : json::readList(bill, "payments")) {
        paid += json::readDouble(payment, "amount");
    }
    bill["paid_total"] = money(paid);
    bill["balance_due"] = money(json::readDouble(bill, "grand_total") - paid);
    const bool paidUp = json::readDouble(bill, "balance_due") <= 0;
    bill["status"] = paidUp ? "final" : "generated";
    if (Json* table = tableOfItsSession(pos, bill)) {
        setTableState(
            *table, paidUp ? "needs_cleaning" : "billed", paidUp ? "ready_to_free" : "billing_pending");
    }
}

// The bills of `order` that still count: every one but the discarded.
std::vector<Json*> liveBillsOf(TenantPos& pos, const Json& order)
{
    std::vector<Json*> live;
    for (Json& bill : pos.bills) {
        if (bill["order_id"] == order["id"] && json::readText(bill, "status") != u"discarded") {
            live.push_back(&bill);
        }
    }
    return live;
}

// Refuses lines of `order` that would price one of its bills below what has been paid on it.
std::optional<SandboxReply> refuseBelowPaid(TenantPos& pos, const Json& order)
{
    for (const Json* bill : liveBillsOf(pos, order)) {
        Json repriced = *bill;
        setBillTotals(pos, repriced, order);
        const double paid = json::readDouble(*bill, "paid_total");
        if (json::readDouble(repriced, "grand_total") < paid) {
            return failureReply(422, badRequest,
                QStringLiteral("%1 has %2 paid: the order cannot total less than that.")
                    .arg(json::readText(*bill, "bill_number"), formatMoney(paid)));
        }
    }
    return std::nullopt;
}

// Refuses an amount in `body` for `edited` (the order with its edit) that
// `bill`, its current bill, does not make of it: the bill decides it.
std::optional<SandboxReply> refuseAmountOffBill(
    const TenantPos& pos, const Json& body, const Json& edited, const Json& bill)
{
    if (json::find(body, "order_amount") == nullptr) {
        return std::nullopt;
    }
    Json priced = edited;
    if (isPosOrder(pos, priced)) {
        priceOrder(pos, priced);
    }
    Json repriced = bill;
    setBillTotals(pos, repriced, priced);
    const double total = json::readDouble(repriced, "grand_total");
    if (toPaise(total) == toPaise(json::readDouble(edited, "order_amount"))) {
        return std::nullopt;
    }
    return invalidField("order_amount",
        QStringLiteral("%1 makes this order's amount %2: the amount follows the bill.")
            .arg(json::readText(bill, "bill_number"), formatMoney(total)));
}

// The bills of `order` follow its lines: priced again, each one's balance is
// what its new total leaves after its payments, so that a paid bill whose
// order grew is open again for the difference.
void repriceBills(TenantPos& pos, const Json& order)
{
    for (Json* bill : liveBillsOf(pos, order)) {
        const double before = json::readDouble(*bill, "grand_total");
        setBillTotals(pos, *bill, order);
        if (json::readDouble(*bill, "grand_total") != before) {
            settleTotals(pos, *bill);
        }
    }
}

// Moves a dine-in order with its table session and bills to the table
// `tableId`, which takes the state of the table the order leaves; that one is free.
void moveOrder(TenantPos& pos, Json& order, const QString& tableId)
{
    Json& from = *pos.table(json::readText(order, "dining_table_id"));
    Json& to = *pos.table(tableId);
    (*pos.openSession(json::readText(from, "id")))["dining_table_id"] = tableId.toStdString();
    to["status"] = from["status"];
    to["operational_state"] = from["operational_state"];
    setTableState(from, "free", "available");
    order["dining_table_id"] = tableId.toStdString();
    order["dining_area_id"] = to["dining_area_id"];
    order["table"] = to;
    for (Json& bill : pos.bills) {
        if (bill["order_id"] == order["id"]) {
            bill["dining_table_id"] = tableId.toStdString();
        }
    }
}

// A POS order's money as its bills hold it: what they hold paid, mostly in
// cash or online, and the number and total of its current bill (the newest
// one not discarded); without such a bill, the order's own total.
void followBills(TenantPos& pos, const QString& orderId)
{
    Json* order = pos.find(pos.orders, orderId);
    if (order == nullptr) {
        return;
    }
    const Json* current = nullptr;
    qint64 paid = 0, cash = 0, online = 0;
    for (const Json& bill : pos.bills) {
        if (json::readText(bill, "order_id") != orderId || json::readText(bill, "status") == u"discarded") {
            continue;
        }
        current = &bill;
        paid += toPaise(json::readDouble(bill, "paid_total"));
        for (const Json& payment : json::readList(bill, "payments")) {
            (json::readText(payment, "payment_type") == u"cash" ? cash : online)
                += toPaise(json::readDouble(payment, "amount"));
        }
    }
    (*order)["paid_amount"] = rupees(paid);
    (*order)["payment_type"] = paid <= 0 ? Json(nullptr) : Json(online > cash ? "online" : "cash");
    (*order)["bill_number"] = current ? valueOr(*current, "bill_number") : Json(nullptr);
    (*order)["order_amount"] = current ? valueOr(*current, "grand_total") : valueOr(*order, "grand_total");
    (*order)["updated_at"] = nowText();
}

// A payment field at fault and why.
struct PaymentFault {
    std::string field;
    QString message;
};

// The most one payment or its change may be.
constexpr double maxPaymentAmount = 1e7;

// A payment of a settlement or an edit: "cash", "upi" or "card" and an amount
// of at least a paisa; a cash payment may tell the change handed back with it,
// which is not part of its amount. Else the field at fault.
std::variant<Json, PaymentFault> readPayment(const Json& value)
{
    const QString type = json::readText(value, "payment_type");
    const std::optional<double> amount = json::readOptionalDouble(value, "amount");
    const std::optional<double> change = json::readOptionalDouble(value, "change_returned");
    if (type != u"cash" && type != u"upi" && type != u"card") {
        return PaymentFault { "payment_type",
            QStringLiteral("The payment type is not one of cash, upi, card.") };
    }
    if (!amount || toPaise(*amount) <= 0 || *amount > maxPaymentAmount) {
        return PaymentFault { "amount",
            QStringLiteral("The amount must be from ₹0.01 to %1.").arg(formatMoney(maxPaymentAmount)) };
    }
    if (json::present(value, "change_returned") && (!change || *change < 0 || *change > maxPaymentAmount)) {
        return PaymentFault { "change_returned",
            QStringLiteral("The change returned must be from ₹0 to %1.").arg(formatMoney(maxPaymentAmount)) };
    }
    if (change.value_or(0) > 0 && type != u"cash") {
        return PaymentFault { "change_returned", QStringLiteral("Only a cash payment has change returned.") };
    }
    Json payment { { "id", newRecordId() }, { "payment_type", type.toStdString() },
        { "amount", money(*amount) }, { "notes", valueOr(value, "notes") }, { "reference", nullptr },
        { "created_at", nowText() } };
    if (change.value_or(0) > 0) {
        payment["change_returned"] = money(*change);
    }
    return payment;
}

// Refuses payments that would add `addedPaise` to what `bill` holds paid when
// that takes it below zero due: a bill keeps no more than its total.
std::optional<SandboxReply> refuseBeyondDue(const Json& bill, qint64 addedPaise)
{
    const double due = json::readDouble(bill, "balance_due");
    if (addedPaise <= toPaise(due)) {
        return std::nullopt;
    }
    return failureReply(422, badRequest,
        QStringLiteral("%1 has %2 due: a payment cannot take it below zero.")
            .arg(json::readText(bill, "bill_number"), formatMoney(std::max(0.0, due))));
}

// The bill that holds the payment, or nullptr.
std::pair<Json*, Json*> paymentIn(TenantPos& pos, const QString& paymentId)
{
    for (Json& bill : pos.bills) {
        if (Json* payment = pos.find(bill["payments"], paymentId)) {
            return { &bill, payment };
        }
    }
    return { nullptr, nullptr };
}

Json sessionSummary(const TenantPos& pos, const Json& session)
{
    const std::string id = session.value("id", std::string());
    qint64 orders = 0, bills = 0;
    double total = 0, paid = 0;
    for (const Json& order : pos.orders) {
        orders
            += order.value("table_session_id", Json()).is_string() && order["table_session_id"] == id ? 1 : 0;
    }
    for (const Json& bill : pos.bills) {
        if (bill.value("table_session_id", Json()) == Json(id)
            && json::readText(bill, "status") != u"discarded") {
            ++bills;
            total += json::readDouble(bill, "grand_total");
            paid += json::readDouble(bill, "paid_total");
        }
    }
    Json summary = session;
    summary["order_count"] = orders;
    summary["bill_count"] = bills;
    summary["grand_total"] = money(total);
    summary["paid_total"] = money(paid);
    summary["balance_due"] = money(total - paid);
    return summary;
}

// Refuses to free a table whose current session has a bill with money due.
std::optional<SandboxReply> refuseFreeingWithBillDue(TenantPos& pos, const Json& table)
{
    const Json* session = pos.openSession(json::readText(table, "id"));
    for (const Json& bill : pos.bills) {
        const double due = json::readDouble(bill, "balance_due");
        if (session != nullptr && bill.value("table_session_id", Json()) == session->value("id", Json())
            && json::readText(bill, "status") != u"discarded" && toPaise(due) > 0) {
            return failureReply(422, badRequest,
                QStringLiteral("%1 has %2 due on %3: a table is freed once its bills are paid.")
                    .arg(json::readText(table, "name"), formatMoney(due),
                        json::readText(bill, "bill_number")));
        }
    }
    return std::nullopt;
}

Json listWhere(const Json& list, const char* key, const std::string& value)
{
    Json matching = Json::array();
    for (const Json& item : list) {
        if (item.value(key, Json()) == Json(value)) {
            matching.push_back(item);
        }
    }
    return matching;
}

Json billsAnswer(TenantPos& pos, const Json& bills)
{
    Json answers = Json::array();
    for (const Json& bill : bills) {
        answers.push_back(billAnswer(pos, bill));
    }
    return answers;
}

} // namespace

bool hasLiveBill(TenantPos& pos, const Json& order)
{
    return !liveBillsOf(pos, order).empty();
}

std::optional<SandboxReply> refuseEditAroundBills(
    TenantPos& pos, const Json& order, const Json& body, Json& edited)
{
    const std::vector<Json*> bills = liveBillsOf(pos, order);
    if (bills.empty()) {
        return std::nullopt;
    }
    const QString held
        = QStringLiteral("%1 holds this order's payments: they are taken and changed on the bill.")
              .arg(json::readText(*bills.back(), "bill_number"));
    const Json* paid = json::find(body, "paid_amount");
    if (paid != nullptr
        && toPaise(json::readDouble(body, "paid_amount"))
            != toPaise(json::readDouble(order, "paid_amount"))) {
        return invalidField("paid_amount", held);
    }
    if (json::find(body, "payment_type") != nullptr
        && json::readText(body, "payment_type").trimmed()
            != json::readText(order, "payment_type").trimmed()) {
        return invalidField("payment_type", held);
    }
    edited["paid_amount"] = valueOr(order, "paid_amount");
    edited["payment_type"] = valueOr(order, "payment_type");
    if (std::optional<SandboxReply> refused = refuseBelowPaid(pos, edited)) {
        return refused;
    }
    return refuseAmountOffBill(pos, body, edited, *bills.back());
}

void billsFollowOrder(TenantPos& pos, Json& order)
{
    const bool atThePos = isPosOrder(pos, order);
    if (atThePos) {
        priceOrder(pos, order);
    }
    repriceBills(pos, order);
    if (atThePos) {
        followBills(pos, json::readText(order, "id"));
    } else if (const std::vector<Json*> bills = liveBillsOf(pos, order); !bills.empty()) {
        order["order_amount"] = (*bills.back())["grand_total"];
    }
}

void collectOnBill(TenantPos& pos, const Json& order)
{
    const std::vector<Json*> bills = liveBillsOf(pos, order);
    if (bills.empty()) {
        return;
    }
    Json& bill = *bills.back();
    const qint64 due = std::max<qint64>(0, toPaise(json::readDouble(bill, "balance_due")));
    if (addShares(bill, doorShares(order), std::min(collectionMoneyOf(order).paid, due))) {
        settleTotals(pos, bill);
    }
    followBills(pos, json::readText(order, "id"));
}

namespace {

class PosRoutes : public std::enable_shared_from_this<PosRoutes> {
public:
    PosRoutes(SandboxRouter& router, SandboxSessions& sessions, PosStore& store, SandboxRecords& records,
        PusherServer& pusher, MemberPermissions permissions)
        : router_(router)
        , sessions_(sessions)
        , store_(store)
        , records_(records)
        , pusher_(pusher)
        , permissions_(std::move(permissions))
    { }

    void add();

private:
    void on(const char* method, const char* path, PosHandler handler);
    void publish(const PosCall& call, const char* event, const QString& tableId, const Json& lock);
    // Tells the restaurant's devices that its orders, bills or tables changed.
    void publishChange(const PosCall& call);
    // A route whose successful answer changed orders, bills or tables.
    void onChange(const char* method, const char* path, PosHandler handler);

    SandboxReply createOrder(PosCall& call);
    SandboxReply updateOrder(PosCall& call);
    SandboxReply billOrder(PosCall& call, Json& order);
    // The business day a bill counts on: that of its order in the reports
    // (reportDayOf), so that an order counts on one day in both; the day it
    // was made when its order is not known.
    QDate billDay(const PosCall& call, const Json& bill) const;
    SandboxReply lockTable(PosCall& call);
    SandboxReply unlockTable(PosCall& call);
    SandboxReply saveDraft(PosCall& call);
    SandboxReply tableSessions(PosCall& call);
    // Refuses an eat-in order of a table that another POS session holds.
    std::optional<SandboxReply> refuseLockedTable(PosCall& call, const QString& tableId);
    // Refuses to move `order` to the table `tableId`: a table that is not
    // free or that another POS session holds, or an order whose table session
    // has ended or holds other orders too.
    std::optional<SandboxReply> refuseMove(PosCall& call, const Json& order, const QString& tableId);

    SandboxRouter& router_;
    SandboxSessions& sessions_;
    PosStore& store_;
    SandboxRecords& records_;
    PusherServer& pusher_;
    MemberPermissions permissions_;
};

void PosRoutes::on(const char* method, const char* path, PosHandler handler)
{
    router_.add(method, apiRoute(path),
        forStaff(sessions_,
            [this, self = shared_from_this(), handler = std::move(handler)](
                const SandboxCaller& caller, const SandboxRequest& request, const RouteParams& params) {
                const std::optional<Json> body = request.json();
                PosCall call { *caller.tenant, *caller.staff, store_.of(*caller.tenant), request, params,
                    body && body->is_object() ? *body : Json::object() };
                store_.expireLocks(call.pos, [this, &call](const QString& tableId, const Json& lock) {
                    publish(call, "table.lock_expired", tableId, lock);
                });
                return handler(call);
            }));
}

void PosRoutes::publish(const PosCall& call, const char* event, const QString& tableId, const Json& lock)
{
    pusher_.publish(tableLocksChannel(call.tenant.id), QString::fromLatin1(event),
        Json { { "dining_table_id", tableId.toStdString() }, { "lock", lock } });
}

void PosRoutes::publishChange(const PosCall& call)
{
    pusher_.publish(operationsChannel(call.tenant.id), QStringLiteral("operations.changed"),
        Json { { "domains", Json::array({ "pos", "tables", "kitchen", "orders" }) } });
}

void PosRoutes::onChange(const char* method, const char* path, PosHandler handler)
{
    on(method, path, [this, handler = std::move(handler)](PosCall& call) {
        SandboxReply reply = handler(call);
        if (reply.status >= 200 && reply.status < 300) {
            publishChange(call);
        }
        return reply;
    });
}

void PosRoutes::add()
{
    on("GET", "/pos/bootstrap", [](PosCall& call) {
        Json locks = Json::array();
        for (const Json& lock : call.pos.locks) {
            locks.push_back(lock);
        }
        return successReply(
            Json { { "areas", call.pos.areas }, { "tax_profiles", Json::array({ call.pos.taxProfile }) },
                { "table_locks", std::move(locks) }, { "active_shift", call.pos.activeShift } });
    });
    on("POST", "/pos/shifts/open", [](PosCall& call) {
        if (call.pos.activeShift.is_null()) {
            call.pos.activeShift = Json { { "id", newRecordId() }, { "status", "open" },
                { "opening_cash", json::readDouble(call.body, "opening_cash") }, { "opened_at", nowText() } };
        }
        return successReply(call.pos.activeShift);
    });
    on("GET", "/pos/reports/daily", [this](PosCall& call) {
        const QDate today = BusinessClock::businessDate(Clock::current().now());
        qint64 count = 0;
        double gross = 0, tax = 0, due = 0;
        for (const Json& bill : call.pos.bills) {
            if (billDay(call, bill) == today && json::readText(bill, "status") != u"discarded") {
                ++count;
                gross += json::readDouble(bill, "grand_total");
                tax += json::readDouble(bill, "tax_total");
                // What is still owed: a bill paid beyond its total owes nothing.
                due += std::max(0.0, json::readDouble(bill, "balance_due"));
            }
        }
        return successReply(Json { { "bill_count", count }, { "gross_sales", money(gross) },
            { "tax_total", money(tax) }, { "balance_due", money(due) } });
    });
    onChange("POST", "/pos/orders", [this](PosCall& call) { return createOrder(call); });
    onChange("PATCH", "/pos/orders/{id}", [this](PosCall& call) { return updateOrder(call); });
    on("GET", "/pos/orders/{id}", [](PosCall& call) {
        const Json* order = call.pos.find(call.pos.orders, call.param("id"));
        return order ? successReply(*order) : missing(QStringLiteral("Order"));
    });
    onChange("POST", "/pos/orders/{id}/bill", [this](PosCall& call) {
        Json* order = call.pos.find(call.pos.orders, call.param("id"));
        return order ? billOrder(call, *order) : missing(QStringLiteral("Order"));
    });
    onChange("POST", "/orders/{id}/bill", [this](PosCall& call) {
        Json* order = call.pos.find(records_.of(call.tenant).orders, call.param("id"));
        order = order ? order : call.pos.find(call.pos.orders, call.param("id"));
        return order ? billOrder(call, *order) : missing(QStringLiteral("Order"));
    });
    on("GET", "/orders/{id}/bills", [](PosCall& call) {
        return successReply(
            billsAnswer(call.pos, listWhere(call.pos.bills, "order_id", call.param("id").toStdString())));
    });
    on("GET", "/pos/bills/{id}", [](PosCall& call) {
        const Json* bill = call.pos.find(call.pos.bills, call.param("id"));
        return bill ? successReply(billAnswer(call.pos, *bill)) : missing(QStringLiteral("Bill"));
    });
    onChange("POST", "/pos/bills/{id}/discard", [](PosCall& call) {
        Json* bill = call.pos.find(call.pos.bills, call.param("id"));
        if (bill == nullptr) {
            return missing(QStringLiteral("Bill"));
        }
        if (json::readDouble(*bill, "paid_total") > 0) {
            return failureReply(422, badRequest, QStringLiteral("A bill with payments cannot be discarded."));
        }
        (*bill)["status"] = "discarded";
        if (Json* table = tableOfItsSession(call.pos, *bill)) {
            setTableState(*table, "occupied", "occupied");
        }
        followBills(call.pos, json::readText(*bill, "order_id"));
        return successReply(billAnswer(call.pos, *bill), QStringLiteral("Bill discarded."));
    });
    onChange("POST", "/pos/bills/{id}/settle", [](PosCall& call) {
        Json* bill = call.pos.find(call.pos.bills, call.param("id"));
        if (bill == nullptr) {
            return missing(QStringLiteral("Bill"));
        }
        if (json::readText(*bill, "status") == u"discarded") {
            return failureReply(422, badRequest, QStringLiteral("A discarded bill cannot be settled."));
        }
        if (json::readDouble(*bill, "balance_due") <= 0) {
            return failureReply(422, badRequest,
                QStringLiteral("Nothing is due on %1: it takes no more payments.")
                    .arg(json::readText(*bill, "bill_number")));
        }
        const Json& given = json::readList(call.body, "payments");
        Json payments = Json::array();
        for (const Json& value : given) {
            std::variant<Json, PaymentFault> payment = readPayment(value);
            if (const PaymentFault* fault = std::get_if<PaymentFault>(&payment)) {
                const std::string field = "payments." + std::to_string(payments.size()) + '.' + fault->field;
                return invalidField(field.c_str(), fault->message);
            }
            payments.push_back(std::move(std::get<Json>(payment)));
        }
        if (payments.empty()) {
            return invalidField("payments", QStringLiteral("Add at least one payment."));
        }
        qint64 added = 0;
        for (const Json& payment : payments) {
            added += toPaise(json::readDouble(payment, "amount"));
        }
        if (std::optional<SandboxReply> refused = refuseBeyondDue(*bill, added)) {
            return *refused;
        }
        for (Json& payment : payments) {
            (*bill)["payments"].push_back(std::move(payment));
        }
        settleTotals(call.pos, *bill);
        followBills(call.pos, json::readText(*bill, "order_id"));
        return successReply(billAnswer(call.pos, *bill));
    });
    onChange("PATCH", "/pos/bill-payments/{id}", [](PosCall& call) {
        const auto [bill, payment] = paymentIn(call.pos, call.param("id"));
        if (bill == nullptr) {
            return missing(QStringLiteral("Payment"));
        }
        std::variant<Json, PaymentFault> read = readPayment(call.body);
        if (const PaymentFault* fault = std::get_if<PaymentFault>(&read)) {
            return invalidField(fault->field.c_str(), fault->message);
        }
        Json* changed = &std::get<Json>(read);
        // A change that does not say the change returned keeps it while the payment stays in cash.
        if (!json::present(call.body, "change_returned")
            && json::readText(*changed, "payment_type") == u"cash"
            && json::present(*payment, "change_returned")) {
            (*changed)["change_returned"] = (*payment)["change_returned"];
        }
        const qint64 added
            = toPaise(json::readDouble(*changed, "amount")) - toPaise(json::readDouble(*payment, "amount"));
        if (std::optional<SandboxReply> refused = refuseBeyondDue(*bill, added)) {
            return *refused;
        }
        (*changed)["id"] = (*payment)["id"];
        *payment = std::move(*changed);
        settleTotals(call.pos, *bill);
        followBills(call.pos, json::readText(*bill, "order_id"));
        return successReply(billAnswer(call.pos, *bill));
    });
    onChange("DELETE", "/pos/bill-payments/{id}", [](PosCall& call) {
        const auto [bill, payment] = paymentIn(call.pos, call.param("id"));
        if (bill == nullptr) {
            return missing(QStringLiteral("Payment"));
        }
        Json& payments = (*bill)["payments"];
        payments.erase(payments.begin() + (payment - &payments[0]));
        settleTotals(call.pos, *bill);
        followBills(call.pos, json::readText(*bill, "order_id"));
        return successReply(billAnswer(call.pos, *bill));
    });
    // The table's bills, the latest first.
    on("GET", "/pos/tables/{id}/bills", [](PosCall& call) {
        Json bills = listWhere(call.pos.bills, "dining_table_id", call.param("id").toStdString());
        std::reverse(bills.begin(), bills.end());
        return successReply(billsAnswer(call.pos, bills));
    });
    on("GET", "/pos/tables/{id}/details", [](PosCall& call) {
        const QString tableId = call.param("id");
        const Json* table = call.pos.table(tableId);
        if (table == nullptr) {
            return missing(QStringLiteral("Table"));
        }
        const Json* area = call.pos.areaOf(*table);
        Json areaAnswer = area ? *area : Json(nullptr);
        if (area) {
            areaAnswer.erase("tables");
        }
        const Json* session = call.pos.openSession(tableId);
        const std::string sessionId = session ? session->value("id", std::string()) : std::string("-");
        return successReply(Json { { "table", *table }, { "area", std::move(areaAnswer) },
            { "lock", call.pos.locks.value(tableId, Json(nullptr)) },
            { "session", session ? sessionSummary(call.pos, *session) : Json(nullptr) },
            { "orders", listWhere(call.pos.orders, "table_session_id", sessionId) },
            { "bills", billsAnswer(call.pos, listWhere(call.pos.bills, "table_session_id", sessionId)) } });
    });
    onChange("POST", "/pos/tables/{id}/status", [this](PosCall& call) {
        Json* table = call.pos.table(call.param("id"));
        if (table == nullptr) {
            return missing(QStringLiteral("Table"));
        }
        const QString status = json::readText(call.body, "status");
        if (status != u"free" && status != u"occupied" && status != u"billed"
            && status != u"needs_cleaning") {
            return invalidField(
                "status", QStringLiteral("The status is not one of free, occupied, billed, needs_cleaning."));
        }
        // Any move with "tables.change_status"; freeing and marking for cleaning with their own keys too.
        const QSet<QString> held = permissions_(call.tenant, call.staff);
        const bool allowed = held.contains(QStringLiteral("tables.change_status"))
            || (status == u"free" && held.contains(QStringLiteral("tables.mark_free")))
            || (status == u"needs_cleaning" && held.contains(QStringLiteral("tables.mark_cleaning")));
        // Refused as a request, not as an ended session: the member stays signed in.
        if (!allowed) {
            return failureReply(
                403, badRequest, QStringLiteral("You do not have permission to change this table's status."));
        }
        if (status == u"free") {
            if (std::optional<SandboxReply> refused = refuseFreeingWithBillDue(call.pos, *table)) {
                return *refused;
            }
        }
        setTableState(*table, status.toUtf8().constData(), operationalStateOf(status));
        if (status == u"free") {
            if (Json* session = call.pos.openSession(call.param("id"))) {
                (*session)["ended_at"] = nowText();
            }
        }
        return successReply(*table, QStringLiteral("Table status updated."));
    });
    on("GET", "/pos/tables/{id}/sessions", [this](PosCall& call) { return tableSessions(call); });
    on("GET", "/pos/tables/{id}/sessions/{session}", [](PosCall& call) {
        const Json* session = call.pos.find(call.pos.sessions, call.param("session"));
        if (session == nullptr || json::readText(*session, "dining_table_id") != call.param("id")) {
            return missing(QStringLiteral("Session"));
        }
        const std::string id = call.param("session").toStdString();
        return successReply(Json { { "session", sessionSummary(call.pos, *session) },
            { "orders", listWhere(call.pos.orders, "table_session_id", id) },
            { "bills", billsAnswer(call.pos, listWhere(call.pos.bills, "table_session_id", id)) } });
    });
    on("GET", "/pos/table-locks", [](PosCall& call) {
        Json locks = Json::array();
        for (const Json& lock : call.pos.locks) {
            locks.push_back(lock);
        }
        return successReply(locks);
    });
    on("POST", "/pos/tables/{id}/lock", [this](PosCall& call) { return lockTable(call); });
    on("POST", "/pos/tables/{id}/unlock", [this](PosCall& call) { return unlockTable(call); });
    on("GET", "/pos/drafts", [](PosCall& call) { return successReply(call.pos.drafts); });
    on("POST", "/pos/drafts", [this](PosCall& call) { return saveDraft(call); });
    on("DELETE", "/pos/drafts/{id}", [](PosCall& call) {
        Json& drafts = call.pos.drafts;
        const Json* draft = call.pos.find(drafts, call.param("id"));
        if (draft == nullptr) {
            return missing(QStringLiteral("Draft"));
        }
        drafts.erase(drafts.begin() + (draft - &drafts[0]));
        return successReply(nullptr);
    });
}

std::optional<SandboxReply> PosRoutes::refuseLockedTable(PosCall& call, const QString& tableId)
{
    const Json lock = call.pos.locks.value(tableId, Json(nullptr));
    if (!lock.is_null()
        && json::readText(lock, "session_id") != json::readText(call.body, "lock_session_id")) {
        return failureReply(
            409, badRequest, QStringLiteral("This table is being served by %1.").arg(displayOwner(lock)));
    }
    return std::nullopt;
}

std::optional<SandboxReply> PosRoutes::refuseMove(PosCall& call, const Json& order, const QString& tableId)
{
    const Json* table = call.pos.table(tableId);
    if (table == nullptr) {
        return invalidField("dining_table_id", QStringLiteral("The table does not exist."));
    }
    const QString fromId = json::readText(order, "dining_table_id");
    if (fromId.isEmpty()) {
        return invalidField("dining_table_id", QStringLiteral("Only a dine-in order can move to a table."));
    }
    if (std::optional<SandboxReply> refused = refuseLockedTable(call, tableId)) {
        return *refused;
    }
    const QString name = json::readText(*table, "name");
    if (json::readText(*table, "status") != u"free") {
        return failureReply(
            409, badRequest, QStringLiteral("%1 is not free: the order cannot move there.").arg(name));
    }
    const Json* session = call.pos.openSession(fromId);
    const std::string sessionId = json::readText(order, "table_session_id").toStdString();
    if (session == nullptr || session->value("id", std::string()) != sessionId) {
        return failureReply(
            409, badRequest, QStringLiteral("The order's table has been closed: it cannot move."));
    }
    if (listWhere(call.pos.orders, "table_session_id", sessionId).size() > 1) {
        return failureReply(409, badRequest,
            QStringLiteral("The order shares its table with other orders: it cannot move alone."));
    }
    return std::nullopt;
}

SandboxReply PosRoutes::createOrder(PosCall& call)
{
    const QString type = json::readText(call.body, "order_type");
    if (type != u"eat_in" && type != u"takeaway" && type != u"delivery") {
        return invalidField(
            "order_type", QStringLiteral("The order type is not one of eat_in, takeaway, delivery."));
    }
    std::variant<Json, SandboxReply> read = readLines(call.pos, call.body, Json::array(), call.tenant.menu);
    if (const SandboxReply* refused = std::get_if<SandboxReply>(&read)) {
        return *refused;
    }
    Json* lines = &std::get<Json>(read);
    const QString tableId = json::readText(call.body, "dining_table_id");
    Json* table = tableId.isEmpty() ? nullptr : call.pos.table(tableId);
    if (type == u"eat_in" && table == nullptr) {
        return invalidField("dining_table_id", QStringLiteral("Choose a table for a dine-in order."));
    }
    if (table != nullptr) {
        if (std::optional<SandboxReply> refused = refuseLockedTable(call, tableId)) {
            return *refused;
        }
    }
    // A table takes one running order: more items go to that order (an update).
    if (type == u"eat_in" && json::readText(*table, "status") != u"free") {
        return failureReply(409, badRequest,
            QStringLiteral("%1 already has a running order. Add the items to that order.")
                .arg(json::readText(*table, "name")));
    }
    Json order = Json::object();
    order["id"] = newRecordId();
    order["order_number"] = records_.of(call.tenant).nextOrderNumber();
    order["order_type"] = type.toStdString();
    order["status"] = "placed";
    for (const char* key : orderDetailKeys) {
        order[key] = valueOr(call.body, key);
    }
    order["public_url"] = "https://orders.dovrenta.test/" + order["id"].get<std::string>();
    order["dining_table_id"] = table ? Json(tableId.toStdString()) : Json(nullptr);
    order["dining_area_id"] = table ? (*table)["dining_area_id"] : Json(nullptr);
    order["table_session_id"] = nullptr;
    if (table != nullptr) {
        const Json* session
            = call.pos.openSession(tableId, true, json::readOptionalText(call.body, "customer_name"));
        order["table_session_id"] = (*session)["id"];
        setTableState(*table, "occupied", "occupied");
        order["table"] = *table;
    }
    order["kitchen_tickets"] = ticketsFor(call.pos, *lines);
    order["items"] = std::move(*lines);
    priceOrder(call.pos, order);
    order["created_at"] = nowText();
    order["updated_at"] = order["created_at"];
    call.pos.orders.push_back(order);
    return successReply(order, QStringLiteral("Order sent to the kitchen."));
}

SandboxReply PosRoutes::updateOrder(PosCall& call)
{
    Json* order = call.pos.find(call.pos.orders, call.param("id"));
    if (order == nullptr) {
        return missing(QStringLiteral("Order"));
    }
    if (const QString tableId = json::readText(*order, "dining_table_id"); !tableId.isEmpty()) {
        if (std::optional<SandboxReply> refused = refuseLockedTable(call, tableId)) {
            return *refused;
        }
    }
    std::variant<Json, SandboxReply> read
        = readLines(call.pos, call.body, json::readList(*order, "items"), call.tenant.menu);
    if (const SandboxReply* refused = std::get_if<SandboxReply>(&read)) {
        return *refused;
    }
    Json* lines = &std::get<Json>(read);
    Json changed = *order;
    changed["items"] = *lines;
    if (std::optional<SandboxReply> refused = refuseBelowPaid(call.pos, changed)) {
        return *refused;
    }
    const QString tableId = json::readText(call.body, "dining_table_id");
    const bool moving = !tableId.isEmpty() && tableId != json::readText(*order, "dining_table_id");
    if (moving) {
        if (std::optional<SandboxReply> refused = refuseMove(call, *order, tableId)) {
            return *refused;
        }
        moveOrder(call.pos, *order, tableId);
    }
    for (const char* key : orderDetailKeys) {
        if (call.body.contains(key)) {
            (*order)[key] = call.body[key];
        }
    }
    for (Json& ticket : ticketsFor(call.pos, *lines)) {
        (*order)["kitchen_tickets"].push_back(std::move(ticket));
    }
    (*order)["items"] = std::move(*lines);
    billsFollowOrder(call.pos, *order);
    return successReply(*order,
        moving ? QStringLiteral("Order moved to %1.").arg(json::readText((*order)["table"], "name"))
               : QStringLiteral("Order updated."));
}

SandboxReply PosRoutes::billOrder(PosCall& call, Json& order)
{
    for (const Json& bill : call.pos.bills) {
        if (bill["order_id"] == order["id"] && json::readText(bill, "status") != u"discarded") {
            return successReply(billAnswer(call.pos, bill));
        }
    }
    call.pos.bills.push_back(makeBill(call.pos, order));
    if (addPaidShares(call.pos, call.pos.bills.back(), order)) {
        settleTotals(call.pos, call.pos.bills.back());
    }
    if (Json* table = tableOfItsSession(call.pos, order)) {
        setTableState(*table, "billed", "billing_pending");
    }
    followBills(call.pos, json::readText(order, "id"));
    return successReply(billAnswer(call.pos, call.pos.bills.back()), QStringLiteral("Bill created."));
}

QDate PosRoutes::billDay(const PosCall& call, const Json& bill) const
{
    const QString orderId = json::readText(bill, "order_id");
    for (const Json* order : everyOrder(records_.of(call.tenant), call.pos)) {
        if (json::readText(*order, "id") == orderId) {
            return reportDayOf(*order);
        }
    }
    return businessDateOf(bill, "created_at");
}

SandboxReply PosRoutes::lockTable(PosCall& call)
{
    const QString tableId = call.param("id");
    const Json* table = call.pos.table(tableId);
    if (table == nullptr) {
        return missing(QStringLiteral("Table"));
    }
    const QString sessionId = json::readText(call.body, "session_id").trimmed();
    if (sessionId.isEmpty()) {
        return invalidField("session_id", QStringLiteral("The lock needs the POS session id."));
    }
    const Json held = call.pos.locks.value(tableId, Json(nullptr));
    if (!held.is_null() && json::readText(held, "session_id") != sessionId) {
        return failureReply(
            409, badRequest, QStringLiteral("This table is being served by %1.").arg(displayOwner(held)));
    }
    const QDateTime now = Clock::current().now().toUTC();
    Json lock = held.is_null() ? Json { { "id", newRecordId() }, { "dining_table_id", tableId.toStdString() },
        { "dining_area_id", (*table)["dining_area_id"] },
        { "locked_by_user_id", call.staff.id.toStdString() },
        { "locked_by_name", call.staff.name.toStdString() },
        { "locked_by_employee_code", json::optionalText(call.staff.employeeCode) },
        { "owner_label", nullptr }, { "session_id", sessionId.toStdString() }, { "device_id", nullptr },
        { "draft_id", nullptr }, { "order_id", nullptr }, { "locked_at", nowText() } }
                               : held;
    lock["last_heartbeat_at"] = nowText();
    lock["expires_at"] = now.addSecs(PosStore::lockSeconds).toString(Qt::ISODateWithMs).toStdString();
    call.pos.locks.insert(tableId, lock);
    publish(call, held.is_null() ? "table.locked" : "table.lock_refreshed", tableId, lock);
    return successReply(lock);
}

SandboxReply PosRoutes::unlockTable(PosCall& call)
{
    const QString tableId = call.param("id");
    const Json held = call.pos.locks.value(tableId, Json(nullptr));
    if (held.is_null()) {
        return successReply(nullptr);
    }
    if (json::readText(held, "session_id") != json::readText(call.body, "session_id")) {
        return failureReply(
            409, badRequest, QStringLiteral("This table is being served by %1.").arg(displayOwner(held)));
    }
    call.pos.locks.remove(tableId);
    publish(call, "table.unlocked", tableId, held);
    return successReply(nullptr);
}

SandboxReply PosRoutes::saveDraft(PosCall& call)
{
    const QString id = json::readText(call.body, "id").trimmed();
    if (id.isEmpty() || id.size() > 64) {
        return invalidField("id", QStringLiteral("The draft needs an id."));
    }
    if (json::readText(call.body, "label").trimmed().isEmpty()) {
        return invalidField("label", QStringLiteral("The draft needs a label."));
    }
    Json* stored = call.pos.find(call.pos.drafts, id);
    if (stored == nullptr) {
        call.pos.drafts.push_back(
            Json { { "id", id.toStdString() }, { "created_by_user_id", call.staff.id.toStdString() },
                { "created_by_user_name", call.staff.name.toStdString() }, { "editor_names", Json::array() },
                { "created_at", nowText() } });
        stored = &call.pos.drafts.back();
    }
    // Who saved it and when is the service's to say.
    for (const char* key : draftKeys) {
        if (call.body.contains(key)) {
            (*stored)[key] = call.body[key];
        }
    }
    (*stored)["last_edited_by_user_id"] = call.staff.id.toStdString();
    (*stored)["last_edited_by_user_name"] = call.staff.name.toStdString();
    Json& editors = (*stored)["editor_names"];
    if (std::find(editors.begin(), editors.end(), Json(call.staff.name.toStdString())) == editors.end()) {
        editors.push_back(call.staff.name.toStdString());
    }
    (*stored)["updated_at"] = nowText();
    return successReply(*stored, QStringLiteral("Draft saved."));
}

SandboxReply PosRoutes::tableSessions(PosCall& call)
{
    const QString tableId = call.param("id");
    if (call.pos.table(tableId) == nullptr) {
        return missing(QStringLiteral("Table"));
    }
    const QDate from
        = QDate::fromString(call.request.query.queryItemValue(QStringLiteral("from")), Qt::ISODate);
    const QDate to = QDate::fromString(call.request.query.queryItemValue(QStringLiteral("to")), Qt::ISODate);
    const QString customer
        = call.request.query.queryItemValue(QStringLiteral("customer"), QUrl::FullyDecoded);
    Json sessions = Json::array();
    for (const Json& session : call.pos.sessions) {
        // The business day in India the session started on.
        const QDate started = BusinessClock::businessDate(
            QDateTime::fromString(json::readText(session, "started_at"), Qt::ISODateWithMs));
        const bool inRange = (!from.isValid() || started >= from) && (!to.isValid() || started <= to);
        const bool named = customer.isEmpty()
            || json::readText(session, "customer_name").contains(customer, Qt::CaseInsensitive);
        // The history lists the sessions that marking the table free has closed.
        const bool completed = !json::readText(session, "ended_at").isEmpty();
        if (json::readText(session, "dining_table_id") == tableId && completed && inRange && named) {
            sessions.push_back(sessionSummary(call.pos, session));
        }
    }
    return successReply(sessions);
}

} // namespace

void addPosRoutes(SandboxRouter& router, SandboxSessions& sessions, PosStore& store, SandboxRecords& records,
    PusherServer& pusher, MemberPermissions permissions)
{
    // Kept alive by the router's handlers.
    std::make_shared<PosRoutes>(router, sessions, store, records, pusher, std::move(permissions))->add();
}

} // namespace dovrenta::sandbox
