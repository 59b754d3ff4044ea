#include "features/agents/data/agents_repository.h"
#include "features/customers/data/customers_repository.h"
#include "features/expenses/data/expenses_repository.h"
#include "features/orders/data/orders_repository.h"

#include <gtest/gtest.h>

#include <functional>

namespace dovrenta {
namespace {

template <class R> QStringList listedIds(const QList<R>& records)
{
    QStringList ids;
    for (const R& record : records) {
        ids.append(record.id);
    }
    return ids;
}

// Each reader of a list that the service sends keeps its good rows, in order,
// and leaves out a null, an element that is no object, one without an id and
// one that its record's reader refuses (a number sent as text).
TEST(ServiceListReadersTest, EveryListKeepsItsGoodRowsAroundBadOnes)
{
    const struct {
        const char* list;
        std::function<QStringList(const Json&)> read;
        Json refused; // a row that the record's own reader refuses; null where it refuses none
        bool pages = false; // a page of orders: null is no page either
    } readers[] = {
        { "staff", [](const Json& data) { return listedIds(AgentsRepository::staffFromData(data)); },
            Json { { "id", "bad" }, { "assigned_orders", "3" } } },
        { "customers",
            [](const Json& data) { return listedIds(CustomersRepository::customersFromData(data)); },
            Json { { "id", "bad" }, { "locations", "none" } } },
        { "customer locations",
            [](const Json& data) { return listedIds(CustomerLocation::listFromJson(data)); }, nullptr },
        { "expenses", [](const Json& data) { return listedIds(ExpensesRepository::expensesFromData(data)); },
            nullptr },
        { "orders", [](const Json& data) { return listedIds(OrdersRepository::ordersFromPage(data)); },
            nullptr, true },
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.list);
        Json list = Json::array({ Json { { "id", "first" }, { "name", "Anu" } }, nullptr, "text", 7,
            Json { { "name", "no id" } }, Json { { "id", "" } }, Json { { "id", nullptr } },
            Json { { "id", 42 }, { "name", "Ravi" } } });
        if (!reader.refused.is_null()) {
            list.push_back(reader.refused);
        }
        list.push_back(Json { { "id", "last" } });
        EXPECT_EQ(reader.read(list),
            (QStringList { QStringLiteral("first"), QStringLiteral("42"), QStringLiteral("last") }));
        EXPECT_THROW(reader.read(Json::object()), FormatError);
        if (!reader.pages) {
            EXPECT_TRUE(reader.read(Json(nullptr)).isEmpty());
        }
    }
}

} // namespace
} // namespace dovrenta
