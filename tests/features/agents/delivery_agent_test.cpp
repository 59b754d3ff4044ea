#include "core/database/local_database.h"
#include "core/utils/format_error.h"
#include "features/agents/data/delivery_agent.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

TEST(DeliveryAgentTest, RolesComeFromSlugsOrRolesThenRole)
{
    const auto roles = [](const char* text) { return DeliveryAgent::fromJson(Json::parse(text)).roles; };
    EXPECT_EQ(roles(R"({"role_slugs": [{"slug": "admin"}, " delivery_agent ", "", {"name": "x"}, null],
                        "role": "admin"})"),
        (QStringList { QStringLiteral("admin"), QStringLiteral("delivery_agent") }));
    EXPECT_EQ(roles(R"({"role_slugs": null, "roles": ["chef"]})"), QStringList { QStringLiteral("chef") });
    EXPECT_TRUE(roles(R"({"role_slugs": "chef", "roles": ["waiter"]})").isEmpty());
}

TEST(DeliveryAgentTest, CountsMustBeNumbersWhileAmountsAreLenient)
{
    EXPECT_TRUE(DeliveryAgent::fromJson({ { "is_active", 0 } }).isActive);
    EXPECT_TRUE(DeliveryAgent::fromJson({ { "is_active", "false" } }).isActive);
    EXPECT_FALSE(DeliveryAgent::fromJson({ { "is_active", false } }).isActive);
    EXPECT_EQ(DeliveryAgent::fromJson({ { "assigned_orders", 3.9 } }).assignedOrders, 3);
    EXPECT_EQ(DeliveryAgent::fromJson({ { "assigned_orders", nullptr } }).assignedOrders, 0);
    EXPECT_THROW(DeliveryAgent::fromJson({ { "assigned_orders", "3" } }), JsonTypeError);
    EXPECT_THROW(DeliveryAgent::fromJson({ { "delivered_orders", true } }), JsonTypeError);
    EXPECT_EQ(DeliveryAgent::fromJson({ { "cash_collected", "12.5" } }).cashCollected, 12.5);
    EXPECT_EQ(DeliveryAgent::fromJson({ { "cash_collected", "lots" } }).cashCollected, 0);
    EXPECT_EQ(DeliveryAgent::fromJson({ { "upi_id", "  " } }).upiId, std::nullopt);
    EXPECT_THROW(DeliveryAgent::fromJson(Json::array()), FormatError);
}

TEST(DeliveryAgentTest, RoleColumnAndRoleTest)
{
    EXPECT_TRUE(localUserHasRole(QStringLiteral("admin|delivery_agent"), QStringLiteral("deliveryAgent")));
    EXPECT_TRUE(localUserHasRole(QStringLiteral(" deliveryAgent "), QStringLiteral("delivery_agent")));
    EXPECT_FALSE(localUserHasRole(QStringLiteral("Admin"), QStringLiteral("admin")));
    EXPECT_EQ(rolesFromStorage(QStringLiteral("admin, chef|admin,,")),
        (QStringList { QStringLiteral("admin"), QStringLiteral("chef") }));

    const DeliveryAgent agent = DeliveryAgent::fromJson(Json::parse(R"({"id": "a1", "name": "Anil",
        "mobile_number": "9847000008", "is_active": false, "assigned_orders": 2, "delivered_orders": 5,
        "cash_collected": 300.5, "expenses": 20, "role_slugs": ["delivery_agent"], "upi_id": "anil@okaxis"})"));
    const LocalUsersCompanion row = agentToLocal(agent);
    EXPECT_EQ(row.role.value(), u"[\"delivery_agent\",\"deliveryAgent\"]");
    EXPECT_EQ(agentToLocal(agent, QStringLiteral("admin")).role.value(), u"[\"delivery_agent\",\"admin\"]");

    LocalDatabase database;
    test::runTask(database.localUsers().upsert(row));
    const auto rows = test::runTask(database.localUsers().select().get());
    ASSERT_EQ(rows.size(), 1u);
    DeliveryAgent expected = agent;
    expected.roles = QStringList { QStringLiteral("delivery_agent"), QStringLiteral("deliveryAgent") };
    EXPECT_EQ(agentFromLocal(rows.front()), expected);
}

// The role column keeps each role whole, also one holding "," or "|", and
// still reads the rows stored before it was a JSON list.
TEST(DeliveryAgentTest, StoredRolesReadBackWholeAndOldRowsStillRead)
{
    const struct {
        QStringList roles;
    } written[] = {
        { { QStringLiteral("waiter,admin") } },
        { { QStringLiteral("chef|night"), QStringLiteral("admin") } },
        { { QStringLiteral("[\"admin\"]") } },
        { { QStringLiteral("admin"), QStringLiteral("deliveryAgent") } },
        { {} },
    };
    for (const auto& c : written) {
        SCOPED_TRACE(c.roles.join(u' ').toStdString());
        EXPECT_EQ(rolesFromStorage(rolesToStorage(c.roles)), c.roles);
    }
    EXPECT_FALSE(
        localUserHasRole(rolesToStorage({ QStringLiteral("waiter,admin") }), QStringLiteral("admin")));
    EXPECT_TRUE(
        localUserHasRole(rolesToStorage({ QStringLiteral("waiter,admin") }), QStringLiteral("waiter,admin")));

    const struct {
        const char* stored;
        QStringList roles;
    } older[] = {
        { "admin", { QStringLiteral("admin") } },
        { "delivery_agent,deliveryAgent",
            { QStringLiteral("delivery_agent"), QStringLiteral("deliveryAgent") } },
        { "admin|chef", { QStringLiteral("admin"), QStringLiteral("chef") } },
        { "", {} },
        { "42", { QStringLiteral("42") } },
        { "[\"chef\", 3, null, \" chef \", \"\"]", { QStringLiteral("chef") } },
    };
    for (const auto& c : older) {
        EXPECT_EQ(rolesFromStorage(QString::fromUtf8(c.stored)), c.roles) << c.stored;
    }
    EXPECT_TRUE(localUserHasRole(QStringLiteral("delivery_agent,admin"), QStringLiteral("deliveryAgent")));

    // An old row read, written back in the new form, reads the same.
    LocalDatabase database;
    LocalUsersCompanion old = LocalUsersCompanion::insert(QStringLiteral("a1"), QStringLiteral("Anil"),
        QStringLiteral("98"), QStringLiteral("admin|deliveryAgent"));
    test::runTask(database.localUsers().upsert(old));
    const DeliveryAgent read = agentFromLocal(test::runTask(database.localUsers().select().get()).front());
    EXPECT_EQ(read.roles, (QStringList { QStringLiteral("admin"), QStringLiteral("deliveryAgent") }));
    EXPECT_EQ(agentToLocal(read, QStringLiteral("admin")).role.value(), u"[\"admin\",\"deliveryAgent\"]");
}

} // namespace
} // namespace dovrenta
