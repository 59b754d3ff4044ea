// What the orders routes of the sandbox take from a body: the bounds of the
// POS for lines and amounts, a paid amount within the order's, a payment
// type and a status by its steps, a collection at the door the application
// can read, and a JSON object; anything else is refused with the field named
// and changes nothing.
#include "core/utils/clock.h"
#include "fake_clock.h"
#include "sandbox_route_client.h"

#include <gtest/gtest.h>

using namespace dovrenta;
using namespace dovrenta::sandbox;

namespace {

// A delivery order taken by phone, as the order form sends it: two biryanis of 200.
Json orderBody()
{
    return Json { { "customer_name", "Asha" }, { "customer_phone", "9847012345" },
        { "delivery_address", "MG Road" }, { "order_amount", 400 }, { "paid_amount", 0 },
        { "items", Json::array({ { { "name", "Biryani" }, { "unit_price", 200 }, { "quantity", 2 } } }) },
        { "order_source", "phone_call" }, { "order_type", "delivery" }, { "status", "new_order" } };
}

class OrderBodyRoutesTest : public testing::Test {
protected:
    void SetUp() override { records().orders = Json::array(); }

    TenantRecords& records() { return service_.records().of(service_.store().tenants().front()); }

    // An order of the orders list of `type` in `status`; its id.
    std::string storedOrder(const char* type, const char* status)
    {
        Json order = orderBody();
        order["id"] = "order-" + std::to_string(records().orders.size() + 1);
        order["order_type"] = type;
        order["status"] = status;
        records().orders.push_back(order);
        return order["id"];
    }

    Json& stored(const std::string& id)
    {
        for (Json& order : records().orders) {
            if (order.value("id", std::string()) == id) {
                return order;
            }
        }
        static Json none;
        ADD_FAILURE() << id;
        return none;
    }

    static QString orderPath(const std::string& id, const char* tail = "")
    {
        return QString::fromStdString("/orders/" + id) + QLatin1String(tail);
    }

    test::FakeClock clock_;
    SandboxService service_;
    test::SandboxRouteClient owner_ { service_, QStringLiteral("9847000001") };
};

// The body with the first line's `key` set to `value`.
Json withLine(const char* key, Json value)
{
    Json body = orderBody();
    body["items"][0][key] = std::move(value);
    return body;
}

Json with(const char* key, Json value)
{
    Json body = orderBody();
    body[key] = std::move(value);
    return body;
}

Json withPriceUnder(const char* key, Json value)
{
    Json body = withLine(key, std::move(value));
    body["items"][0].erase("unit_price");
    return body;
}

TEST_F(OrderBodyRoutesTest, AnOrderBodyBeyondWhatThePosAndTheApplicationReadIsRefusedNamingTheField)
{
    Json unpriced = orderBody();
    unpriced["items"][0].erase("unit_price");
    Json beyondReach = withLine("quantity", 1000);
    beyondReach["items"][0]["unit_price"] = 1e10;
    const struct {
        const char* what;
        Json body;
        const char* field;
    } cases[] = {
        { "an amount of 1e308", with("order_amount", 1e308), "order_amount" },
        { "an amount of 1e17", with("order_amount", 1e17), "order_amount" },
        { "an amount of 1e15", with("order_amount", 1e15), "order_amount" },
        { "an amount below 0", with("order_amount", -1), "order_amount" },
        { "an amount that is no number", with("order_amount", "abc"), "order_amount" },
        { "a paid amount of 1e15", with("paid_amount", 1e15), "paid_amount" },
        { "paid above the order's amount", with("paid_amount", 500), "paid_amount" },
        { "a quantity of 1.5", withLine("quantity", 1.5), "items.0.quantity" },
        { "a quantity of -2", withLine("quantity", -2), "items.0.quantity" },
        { "a quantity of \"two\"", withLine("quantity", "two"), "items.0.quantity" },
        { "a price of -450", withLine("unit_price", -450), "items.0.unit_price" },
        { "a price of \"abc\"", withLine("unit_price", "abc"), "items.0.unit_price" },
        { "a price of 0.004", withLine("unit_price", 0.004), "items.0.unit_price" },
        { "a price of 1e17", withLine("unit_price", 1e17), "items.0.unit_price" },
        { "a price under \"price\" of -450", withPriceUnder("price", -450), "items.0.price" },
        { "a line without a price", unpriced, "items.0.unit_price" },
        { "lines beyond what the POS reads", beyondReach, "items" },
        { "a jump from new order to delivered", with("status", "delivered"), "status" },
        { "a payment type of bitcoin", with("payment_type", "bitcoin"), "payment_type" },
    };
    const std::string id = storedOrder("delivery", "new_order");
    const Json before = stored(id);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json created = owner_.send("POST", u"/orders"_qs, c.body, 422);
        EXPECT_TRUE(created["errors"].contains(c.field)) << created.dump();
        EXPECT_EQ(records().orders.size(), 1u);
        const Json edited = owner_.send("PUT", orderPath(id), c.body, 422);
        EXPECT_TRUE(edited["errors"].contains(c.field)) << edited.dump();
        EXPECT_EQ(stored(id), before);
    }
}

// A line priced under "price" (as the application reads a line) is priced at
// it; an amount sent as a decimal text is kept as the amount it reads as.
TEST_F(OrderBodyRoutesTest, TheLinesAndAmountsTakenAreThoseTheApplicationReads)
{
    Json body = withPriceUnder("price", 150);
    body["order_type"] = "takeaway";
    body["order_amount"] = "300.00";
    const Json order = owner_.send("POST", u"/orders"_qs, body)["data"];
    EXPECT_EQ(order["items"][0].value("unit_price", -1.0), 150);
    EXPECT_EQ(order.value("order_amount", Json()), Json(300.0));

    // Two at 150 and 5 % tax.
    const Json bill = owner_.send("POST", orderPath(order.value("id", std::string()), "/bill"))["data"];
    EXPECT_EQ(bill.value("subtotal", -1.0), 300);
    EXPECT_EQ(bill.value("grand_total", -1.0), 315);
}

TEST_F(OrderBodyRoutesTest, ABodyThatIsNoJsonObjectIsRefusedAsSuchAndChangesNothing)
{
    const std::string id = storedOrder("delivery", "out_for_delivery");
    const Json before = stored(id);
    const std::pair<QByteArray, QString> routes[] = { { "POST", u"/orders"_qs }, { "PUT", orderPath(id) },
        { "POST", orderPath(id, "/delivered") }, { "POST", orderPath(id, "/status") } };
    for (const auto& [method, path] : routes) {
        for (const QByteArray& body :
            { QByteArray("order please"), QByteArray("[1, 2]"), QByteArray("{\"items\": ") }) {
            SCOPED_TRACE(QByteArray(method + ' ' + path.toUtf8() + ' ' + body).toStdString());
            const Json answer = owner_.sendText(method, path, body, 400);
            EXPECT_EQ(answer.value("message", std::string()), "The request body is not a JSON object.");
            EXPECT_EQ(records().orders.size(), 1u);
            EXPECT_EQ(stored(id), before);
        }
    }
}

TEST_F(OrderBodyRoutesTest, TheCollectionAtTheDoorIsRefusedBeyondWhatTheApplicationReads)
{
    const auto collected = [](Json mode, Json store, Json personal) {
        return Json { { "payment_collection_mode", std::move(mode) }, { "store_amount_collected", store },
            { "personal_amount_collected", personal } };
    };
    const struct {
        const char* what;
        Json body;
        const char* field;
    } cases[] = {
        { "a payment type of bitcoin", collected("bitcoin", 400, 0), "payment_collection_mode" },
        { "a collection of 1e17", collected("cash", 1e17, 0), "store_amount_collected" },
        { "a collection of 1e308", collected("upi", 0, 1e308), "personal_amount_collected" },
        { "a collection of 1e15", collected("cash", 1e15, 0), "store_amount_collected" },
        { "a collection below 0", collected("cash", -400, 0), "store_amount_collected" },
        { "a collection that is no number", collected("cash", "abc", 0), "store_amount_collected" },
        { "no collection", Json { { "payment_collection_mode", "cash" } }, "store_amount_collected" },
        { "two amounts beyond it together", collected("upi", 6e9, 6e9), "personal_amount_collected" },
    };
    const std::string id = storedOrder("delivery", "out_for_delivery");
    const Json before = stored(id);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json answer = owner_.send("POST", orderPath(id, "/delivered"), c.body, 422);
        EXPECT_TRUE(answer["errors"].contains(c.field)) << answer.dump();
        EXPECT_EQ(stored(id), before);
    }
    owner_.send("POST", orderPath(id, "/delivered"), collected("cash", 400, 0));
    EXPECT_EQ(stored(id).value("status", std::string()), "delivered");
    EXPECT_EQ(stored(id).value("paid_amount", -1.0), 400);
}

TEST_F(OrderBodyRoutesTest, AnEditMovesTheStatusByTheStepsOfTheOrdersType)
{
    const struct {
        const char* type;
        const char* from;
        const char* to;
        bool taken;
    } cases[] = {
        { "delivery", "new_order", "preparing", true },
        { "delivery", "new_order", "new_order", true },
        { "delivery", "preparing", "prepared", true },
        { "delivery", "prepared", "packed", true },
        { "delivery", "prepared", "preparing", true },
        { "delivery", "assigned", "packed", true },
        { "delivery", "new_order", "cancelled", true },
        { "delivery", "out_for_delivery", "cancelled", true },
        { "eat_in", "prepared", "delivered", true },
        { "takeaway", "packed", "delivered", true },
        // The POS's own word for a new order reads as one.
        { "takeaway", "placed", "new_order", true },
        { "takeaway", "placed", "preparing", true },
        { "delivery", "new_order", "delivered", false },
        { "delivery", "new_order", "prepared", false },
        { "delivery", "packed", "assigned", false },
        { "delivery", "assigned", "out_for_delivery", false },
        { "delivery", "out_for_delivery", "delivered", false },
        { "takeaway", "new_order", "packed", false },
        { "eat_in", "preparing", "packed", false },
        { "eat_in", "new_order", "assigned", false },
        { "delivery", "delivered", "new_order", false },
        { "delivery", "delivered", "cancelled", false },
        { "takeaway", "cancelled", "preparing", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + ' ' + c.from + " to " + c.to);
        const std::string id = storedOrder(c.type, c.from);
        const Json answer
            = owner_.send("PUT", orderPath(id), Json { { "status", c.to } }, c.taken ? 200 : 422);
        EXPECT_EQ(stored(id).value("status", std::string()), c.taken ? c.to : c.from);
        if (!c.taken) {
            EXPECT_TRUE(answer["errors"].contains("status")) << answer.dump();
        }
    }
}

// An order whose bill prices its lines takes the amount its bill makes, and
// no other: an edit of the amount alone would be answered as saved and
// change nothing.
TEST_F(OrderBodyRoutesTest, AnAmountThatTheOrdersBillDecidesIsRefusedUnlessItIsTheBills)
{
    // 510 and 5 % tax: billed 536.
    const Json order = owner_.send("POST", u"/pos/orders"_qs,
        Json { { "order_type", "takeaway" },
            { "items",
                Json::array(
                    { { { "name", "Veg Thali" }, { "unit_price", 510 }, { "quantity", 1 } } }) } })["data"];
    const std::string id = order.value("id", std::string());
    const Json bill = owner_.send("POST", u"/pos/orders/" + QString::fromStdString(id) + u"/bill")["data"];
    ASSERT_EQ(bill.value("grand_total", -1.0), 536);

    const Json refused = owner_.send("PUT", orderPath(id), Json { { "order_amount", 700 } }, 422);
    EXPECT_EQ(refused.value("message", std::string()),
        bill.value("bill_number", std::string())
            + " makes this order's amount ₹536: the amount follows the bill.");
    EXPECT_TRUE(refused["errors"].contains("order_amount"));
    const Json kept = owner_.send("GET", u"/pos/orders/" + QString::fromStdString(id))["data"];
    EXPECT_EQ(kept.value("order_amount", -1.0), 536);

    const Json saved
        = owner_.send("PUT", orderPath(id), Json { { "order_amount", 536 }, { "customer_name", "Ravi" } });
    EXPECT_EQ(saved["data"].value("customer_name", std::string()), "Ravi");
    EXPECT_EQ(saved["data"].value("order_amount", -1.0), 536);
}

} // namespace
