// What a POS bill on the sandbox holds: its order's lines as they were priced
// when it was made, the change its cash payments handed back, and where it
// stands among the table's bills.
#include "sandbox_service.h"

#include "fake_clock.h"

#include <gtest/gtest.h>

using namespace dovrenta;
using namespace dovrenta::sandbox;

namespace {

// Runs requests straight through the service's router, as one staff member of the first tenant.
// GoogleTest builds a new fixture for each test, so every test starts with its own service object.
class BillLinesRoutesTest : public testing::Test {
protected:
    void SetUp() override
    {
        const SandboxTenant& tenant = service_.store().tenants().front();
        // Two tokens are needed because dispatch() sends both: this one in X-Tenant-Token, the
        // staff member's session token as the Bearer value.
        tenantToken_ = service_.sessions().grantTenant(tenant).token.toLatin1();
        for (const SandboxStaffMember& member : tenant.staff) {
            if (member.mobileNumber == QLatin1String("9847000002")) {
                token_ = service_.sessions().openSession(tenant, member).accessToken.toLatin1();
            }
        }
        // Stays empty when no staff member has the number above. A fatal failure in SetUp() keeps
        // the test body from running, so the tests can rely on both tokens and on tableId_.
        ASSERT_FALSE(token_.isEmpty());
        const Json& areas = service_.pos().of(tenant).areas;
        ASSERT_FALSE(areas.empty());
        ASSERT_FALSE(areas[0]["tables"].empty());
        tableId_ = areas[0]["tables"][0].value("id", std::string());
    }

    // Prefixes the path, so "/pos/orders" is sent as "/api/v1/pos/orders", and sends a null body
    // as no bytes at all. The status is left to the caller, which lets a test expect a refusal;
    // call() is the variant that expects 200.
    SandboxReply dispatch(const QByteArray& method, const std::string& path, const Json& body = nullptr)
    {
        return service_.router().dispatch(
            SandboxRequest { method, QString::fromStdString("/api/v1" + path), {},
                { { "X-Tenant-Token", tenantToken_ }, { "Authorization", "Bearer " + token_ },
                    { "Content-Type", "application/json" } },
                body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()) });
    }

    // The answer's data; a failed request fails the test.
    Json call(const QByteArray& method, const std::string& path, const Json& body = nullptr)
    {
        const SandboxReply reply = dispatch(method, path, body);
        // An ASSERT would need a function returning void, so after a wrong status the test is
        // marked failed but runs on. An answer object without "data" gives null.
        EXPECT_EQ(reply.status, 200) << method.toStdString() << ' ' << path << ' '
                                     << reply.body.toStdString();
        return Json::parse(reply.body.toStdString(), nullptr, false).value("data", Json());
    }

    // Declared before the service, so it is constructed first and destroyed last.
    test::FakeClock clock_;
    SandboxService service_;
    QByteArray tenantToken_;
    QByteArray token_;
    std::string tableId_;
};

Json orderLine(const char* name, double price, int quantity)
{
    return Json { { "name", name }, { "unit_price", price }, { "quantity", quantity } };
}

// The lines of a bill or an order as "quantity x name at price" texts.
std::vector<std::string> linesOf(const Json& record)
{
    std::vector<std::string> lines;
    for (const Json& item : record.value("items", Json::array())) {
        // QString::number() writes 20.0 as "20", where std::to_string() would write "20.000000"
        // and the expected texts would not match.
        lines.push_back(std::to_string(item.value("quantity", 0)) + " x " + item.value("name", std::string())
            + " at " + QString::number(item.value("unit_price", 0.0)).toStdString());
    }
    return lines;
}

TEST_F(BillLinesRoutesTest, ABillCarriesTheLinesItWasPricedOn)
{
    // 4 x 20 and 2 x 110 add up to the subtotal of 300; 5% of that is 15, which makes 315.
    const Json order = call("POST", "/pos/orders",
        Json { { "order_type", "takeaway" },
            { "items", Json::array({ orderLine("Chai", 20, 4), orderLine("Gobi Manchurian", 110, 2) }) } });
    const Json bill = call("POST", "/pos/orders/" + order.value("id", std::string()) + "/bill");
    EXPECT_EQ(linesOf(bill), (std::vector<std::string> { "4 x Chai at 20", "2 x Gobi Manchurian at 110" }));
    // 300 and 5% tax.
    EXPECT_EQ(bill.value("subtotal", -1.0), 300);
    // The default of -1 is no value a test here expects, so a missing field fails the comparison.
    EXPECT_EQ(bill.value("tax_total", -1.0), 15);
    EXPECT_EQ(bill.value("grand_total", -1.0), 315);
    // Read again, the bill still holds them.
    EXPECT_EQ(linesOf(call("GET", "/pos/bills/" + bill.value("id", std::string()))), linesOf(bill));
}

TEST_F(BillLinesRoutesTest, ACashPaymentKeepsTheChangeItHandedBackApartFromItsAmount)
{
    // 260 and 5% tax (13) make the 273 that the cash payment below settles.
    const Json order = call("POST", "/pos/orders",
        Json { { "order_type", "takeaway" }, { "items", Json::array({ orderLine("Thali", 260, 1) }) } });
    const Json bill = call("POST", "/pos/orders/" + order.value("id", std::string()) + "/bill");
    // Change comes only with cash.
    const Json upi { { "payments",
        Json::array({ { { "payment_type", "upi" }, { "amount", 1 }, { "change_returned", 5 } } }) } };
    // Goes through dispatch() since call() would report the 422 as a failure. The same bill is
    // settled in cash next, so the refusal must leave it open.
    EXPECT_EQ(dispatch("POST", "/pos/bills/" + bill.value("id", std::string()) + "/settle", upi).status, 422);

    // 500 tendered on 273: 273 kept, 227 handed back.
    const Json settled = call("POST", "/pos/bills/" + bill.value("id", std::string()) + "/settle",
        Json { { "payments",
            Json::array(
                { { { "payment_type", "cash" }, { "amount", 273 }, { "change_returned", 227 } } }) } });
    // Has to be fatal: the next line takes element 0, which is undefined on a const array that is
    // empty.
    ASSERT_EQ(settled.value("payments", Json::array()).size(), 1u);
    const Json& payment = settled["payments"][0];
    EXPECT_EQ(payment.value("amount", -1.0), 273);
    EXPECT_EQ(payment.value("change_returned", -1.0), 227);
    EXPECT_EQ(settled.value("paid_total", -1.0), 273);
    // Balance 0 shows that the 227 handed back is not counted as paid: the 273 kept covers the
    // bill exactly.
    EXPECT_EQ(settled.value("balance_due", -1.0), 0);
}

TEST_F(BillLinesRoutesTest, TheTablesBillsComeLatestFirst)
{
    // The order names a dining table, which is what ties its bills to the table's list read below.
    const Json order = call("POST", "/pos/orders",
        Json { { "order_type", "eat_in" }, { "dining_table_id", tableId_ },
            { "items", Json::array({ orderLine("Chai", 20, 2) }) } });
    const std::string billPath = "/pos/orders/" + order.value("id", std::string()) + "/bill";
    const Json first = call("POST", billPath);
    // The order is billed, the bill discarded and the order billed again. The discarded bill is
    // still expected in the table's list, after the newer one.
    call("POST", "/pos/bills/" + first.value("id", std::string()) + "/discard");
    const Json second = call("POST", billPath);
    // With equal numbers, or with both missing and read as empty, the order checked below would
    // prove nothing.
    ASSERT_NE(first.value("bill_number", std::string()), second.value("bill_number", std::string()));

    std::vector<std::string> numbers;
    for (const Json& bill : call("GET", "/pos/tables/" + tableId_ + "/bills")) {
        numbers.push_back(bill.value("bill_number", std::string()));
    }
    // Comparing the whole list also fails on a third bill or a missing one, not just on a wrong
    // order.
    EXPECT_EQ(numbers,
        (std::vector<std::string> {
            second.value("bill_number", std::string()), first.value("bill_number", std::string()) }));
}

} // namespace
