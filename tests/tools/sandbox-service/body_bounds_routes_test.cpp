// Every write route of the sandbox reads its body with the same bounds: a
// JSON object, amounts the POS can take in whole paise, texts of a sane
// length and phone numbers that are ones; anything else is refused before
// the route changes a thing.
#include "fake_clock.h"
#include "order_body.h"
#include "sandbox_route_client.h"

#include <gtest/gtest.h>

using namespace dovrenta;
using namespace dovrenta::sandbox;

namespace {

// Holds a service of its own for each test and a client built on it. The members depend on their
// order: owner_ takes service_, so it must be declared after it.
class BodyBoundsRoutesTest : public testing::Test {
protected:
    // Returns a reference into the service, so sizes read before and after a request show whether
    // it stored something.
    TenantRecords& records() { return service_.records().of(service_.store().tenants().front()); }
    const SandboxTenant& tenant() { return service_.store().tenants().front(); }

    test::FakeClock clock_;
    SandboxService service_;
    test::SandboxRouteClient owner_ { service_, QStringLiteral("9847000001") };
};

// The route's path with each "{name}" segment filled in.
QString filledPath(const QString& pattern)
{
    // "/api/v1/orders/{id}" loses its prefix and splits into "", "orders" and "{id}", which join
    // to "/orders/some-id". The empty first segment is what keeps the leading slash.
    QStringList segments = pattern.mid(QStringLiteral("/api/v1").size()).split(u'/');
    for (QString& segment : segments) {
        if (segment.startsWith(u'{')) {
            segment = QStringLiteral("some-id");
        }
    }
    return segments.join(u'/');
}

TEST_F(BodyBoundsRoutesTest, EveryWriteRouteRefusesABodyThatIsNoJsonObject)
{
    std::size_t writes = 0;
    // The routes come from the router itself, so a write route added later is checked without a
    // change here.
    for (const SandboxRouter::Endpoint& route : service_.router().endpoints()) {
        if (route.method == "GET" || !route.pattern.startsWith(u"/api/v1/")) {
            continue;
        }
        ++writes;
        // The first body is not JSON; the second is valid JSON but an array. Both must get the
        // same message, even on routes whose path holds the made-up "some-id", so the body is
        // judged before the record is looked up.
        for (const QByteArray& body : { QByteArray("order please"), QByteArray("[1, 2]") }) {
            SCOPED_TRACE(QByteArray(route.method + ' ' + route.pattern.toUtf8() + ' ' + body).toStdString());
            const Json answer = owner_.sendText(route.method, filledPath(route.pattern), body, 400);
            EXPECT_EQ(answer.value("message", std::string()), "The request body is not a JSON object.");
        }
    }
    // Guards the loop: with an empty or wrongly filtered route list it would pass without checking
    // anything.
    EXPECT_GT(writes, 60u) << "every write route of the service";
}

// A run of '9' gives a phone number that is wrong by its length alone, not by its characters.
std::string longText(std::size_t size, char letter = 'x')
{
    return std::string(size, letter);
}

// Each write route that takes amounts, texts or phone numbers, with values
// out of bounds under each of its fields: refused naming the field, and
// nothing stored.
TEST_F(BodyBoundsRoutesTest, EachWriteRouteRefusesValuesBeyondItsBoundsNamingTheField)
{
    // The bodies that the cases start from. Each try copies one and spoils a single value, so that
    // the refusal can be put down to that value.
    const Json item { { "name", "Masala Chai" }, { "price", 20 }, { "category_id", "c-1" } };
    const Json expense { { "agent_id", "x" }, { "expense_type", "petrol" }, { "amount", 46 } };
    const Json order { { "customer_name", "Asha" }, { "order_amount", 400 }, { "paid_amount", 0 },
        { "items", Json::array({ { { "name", "Biryani" }, { "unit_price", 200 }, { "quantity", 2 } } }) },
        { "order_type", "delivery" } };
    const Json customer { { "name", "Asha" }, { "mobile_number", "9847012345" } };
    const Json settle { { "payments",
        Json::array({ { { "payment_type", "cash" }, { "amount", 20 }, { "notes", "Store account" } } }) } };
    // The amounts miss the bounds in different ways once counted in paise: 1e17 becomes 1e19, more
    // than a signed 64-bit integer holds; 1e308 times 100 overflows a double to infinity; 0.004 is
    // 0.4 of a paisa.
    const struct {
        const char* method;
        const char* path;
        Json body;
        std::vector<std::pair<std::string, Json>> spoilt; // a JSON pointer and the value put there
        // The field the answer must name, or null to derive it from the pointer. It has to be
        // given where the two differ: "/portions" is replaced as a whole, but the error is
        // expected under "portions.0.price".
        const char* field;
    } cases[] = {
        { "POST", "/expenses", expense, { { "/amount", 1e17 }, { "/amount", 1e308 }, { "/amount", 0.004 } },
            "amount" },
        { "POST", "/expenses", expense, { { "/notes", longText(100'000) } }, "notes" },
        { "POST", "/catalog/items", item, { { "/price", 1e17 }, { "/price", 1e308 }, { "/price", 0.004 } },
            "price" },
        { "POST", "/catalog/items", item,
            { { "/portions", Json::array({ { { "name", "Half" }, { "price", 1e17 } } }) } },
            "portions.0.price" },
        { "PUT", "/catalog/items/some-id", item, { { "/price", 0.004 }, { "/name", longText(100'000) } },
            nullptr },
        { "POST", "/orders", order, { { "/order_amount", 0.004 }, { "/paid_amount", 0.004 } }, nullptr },
        { "PUT", "/orders/some-id", order,
            { { "/delivery_address", longText(100'000) }, { "/order_notes", longText(100'000) },
                { "/customer_phone", "abc" }, { "/customer_phone", longText(100'000, '9') } },
            nullptr },
        { "POST", "/pos/shifts/open", Json { { "opening_cash", 0 } }, { { "/opening_cash", 1e17 } },
            "opening_cash" },
        { "POST", "/customers", customer,
            { { "/mobile_number", "abc" }, { "/mobile_number", longText(100'000, '9') },
                { "/mobile_number", "12345" }, { "/name", longText(100'000) } },
            nullptr },
        { "PUT", "/customer-locations/some-id", Json { { "address", "MG Road" } },
            { { "/address", longText(100'000) } }, "address" },
        { "POST", "/pos/bills/some-id/settle", settle,
            { { "/payments/0/notes", longText(100'000) }, { "/payments/0/amount", 0.004 } }, nullptr },
        { "PATCH", "/profile", Json { { "name", "Meera" } }, { { "/name", longText(100'000) } }, "name" },
        { "POST", "/agents", Json { { "name", "Ravi" }, { "mobile_number", "9847012399" } },
            { { "/mobile_number", "abc" } }, "mobile_number" },
    };
    // Taken before the first try and compared after the last, so a single stored record among all
    // the refused requests shows up.
    const std::size_t expenses = records().expenses.size();
    const std::size_t customers = records().customers.size();
    const std::size_t orders = records().orders.size();
    for (const auto& c : cases) {
        for (const auto& [pointer, value] : c.spoilt) {
            // The value is cut to 40 characters because some of them are 100,000 long.
            SCOPED_TRACE(
                std::string(c.method) + ' ' + c.path + ' ' + pointer + ' ' + value.dump().substr(0, 40));
            Json body = c.body;
            // Replaces the value at the pointer or adds it when the body lacks it, as with
            // "/customer_phone" on an order. The copy above keeps the next try free of this one's
            // value.
            body[Json::json_pointer(pointer)] = value;
            const Json answer = owner_.send(c.method, QString::fromLatin1(c.path), body, 422);
            // "/payments/0/amount" becomes "payments.0.amount", the form in which the errors are
            // keyed. It is looked up as one flat key, not as nested objects.
            std::string field = pointer.substr(1);
            std::replace(field.begin(), field.end(), '/', '.');
            EXPECT_TRUE(answer["errors"].contains(c.field ? std::string(c.field) : field)) << answer.dump();
        }
    }
    EXPECT_EQ(records().expenses.size(), expenses);
    EXPECT_EQ(records().customers.size(), customers);
    EXPECT_EQ(records().orders.size(), orders);
}

// Within the bounds, the same routes take what they took before: a price to
// the paisa, a name of 200 characters in another script, a mobile number
// written with its country code.
TEST_F(BodyBoundsRoutesTest, ValuesWithinTheBoundsAreTaken)
{
    const std::string agentId = owner_.memberId();
    const Json expense = owner_.send("POST", u"/expenses"_qs,
        Json { { "agent_id", agentId }, { "expense_type", "petrol" }, { "amount", 1234567.89 } })["data"];
    // Exact comparison of doubles works here because JSON writes enough digits to read the same
    // value back; a price rounded on the way would fail.
    EXPECT_EQ(expense.value("amount", -1.0), 1234567.89);
    // The pattern is three characters long, so 300 are cut to 200, ending on a letter that
    // trimming cannot remove. In UTF-8 the name takes 468 bytes, so a bound counted in bytes
    // instead of characters would refuse it.
    const QString name = QStringLiteral("ആശ ").repeated(100).left(int(maxNameLength));
    const Json customer = owner_.send("POST", u"/customers"_qs,
        Json { { "name", name.toStdString() }, { "mobile_number", "+91 98470-12345" } })["data"];
    EXPECT_EQ(customer.value("name", std::string()), name.toStdString());
    // The number is expected back as it was written, with its spaces and dashes, not in a
    // normalised form.
    EXPECT_EQ(customer.value("mobile_number", std::string()), "+91 98470-12345");
}

} // namespace
