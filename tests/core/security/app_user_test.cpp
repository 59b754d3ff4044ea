/*
 * Pins down how a user record is read from JSON, which roles and permissions result from it and
 * how it is written back. A role text becomes an AppRole plus a list of slugs; the slugs choose
 * the default permissions unless the record carries a permission list of its own, and a super
 * admin holds everything in either case. Writing stores the permissions in effect, so a user that
 * is written and read again no longer depends on the defaults. The expected counts and orders rest
 * on the full key list, which is checked first in the test of the defaults.
 */
#include "features/auth/data/app_user.h"
#include "features/auth/data/permission_keys.h"
#include "user_from_json.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::userFrom;

// Builds the expected lists in the order given, duplicates included, so comparing with the result
// checks order as well as content.
QStringList keys(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts) {
        list.append(QString::fromLatin1(text));
    }
    return list;
}

TEST(AppRoleTest, SlugsNamesAndUnknownRoles)
{
    EXPECT_EQ(appRoleSlug(AppRole::tableRunner), u"table_runner");
    EXPECT_EQ(toString(AppRole::tableRunner), u"AppRole.tableRunner");
    EXPECT_EQ(appRoleFromApi(QStringLiteral("super_admin")), AppRole::superAdmin);
    EXPECT_EQ(appRoleFromApi(QStringLiteral("cleaner")), AppRole::cleaner);
    // Matching is exact: a capital letter or a leading space makes the text unknown, and unknown
    // texts become the delivery agent. The slug delivery_agent itself is in the list to show that
    // the fallback and the real match give the same role.
    for (const char* other : { "Admin", "", "delivery_agent", " chef" }) {
        EXPECT_EQ(appRoleFromApi(QString::fromLatin1(other)), AppRole::deliveryAgent) << other;
    }
}

TEST(PermissionTest, EachRoleHoldsItsBuiltInDefaults)
{
    // ASSERT rather than EXPECT, because first() and last() must not be called on an empty list
    // and the counts of 51 below depend on this size.
    ASSERT_EQ(allPermissionKeys().size(), 51);
    EXPECT_EQ(allPermissionKeys().first(), u"dashboard.view");
    EXPECT_EQ(allPermissionKeys().last(), u"settings.roles.manage");
    const struct {
        const char* role;
        int count;
        // The start of the expected list. From the waiter down to the cleaner it has as many keys
        // as count says, so those rows pin the whole list; the other rows pin only the beginning
        // and the size.
        QStringList first;
    } cases[] = {
        { "admin", 51, keys({ "dashboard.view", "orders.view_all" }) },
        { "manager", 29, keys({ "dashboard.view", "orders.view_all", "orders.create", "orders.update" }) },
        { "receptionist", 17, keys({ "dashboard.view", "orders.view_all", "orders.create" }) },
        { "waiter", 10,
            keys({ "dashboard.view", "orders.view_dine_in", "orders.create_dine_in", "orders.update_dine_in",
                "orders.change_status", "tables.view", "tables.change_status", "kitchen.view",
                "customers.view_limited", "catalogue.view" }) },
        { "table_runner", 6,
            keys({ "dashboard.view", "orders.view_ready_dine_in", "orders.change_status", "tables.view",
                "kitchen.view_ready", "kitchen.handoff" }) },
        { "chef", 7,
            keys({ "dashboard.view", "kitchen.view", "kitchen.accept_kot", "kitchen.self_assign",
                "kitchen.mark_ready", "kitchen.print_kot", "catalogue.view" }) },
        { "delivery_agent", 8,
            keys({ "dashboard.view", "orders.view_own_delivery", "orders.self_assign_delivery",
                "orders.update_delivery_location", "orders.mark_delivered", "customers.view_delivery",
                "expenses.create_own", "payment_settings.manage_own" }) },
        { "cleaner", 4,
            keys({ "dashboard.view", "tables.view_cleaning", "tables.mark_cleaning", "tables.mark_free" }) },
        { "super_admin", 51, keys({ "dashboard.view" }) },
    };
    for (const auto& c : cases) {
        const AppUser user = userFrom((std::string(R"({"role": ")") + c.role + "\"}").c_str());
        const QStringList held = user.effectivePermissions();
        EXPECT_EQ(held.size(), c.count) << c.role;
        EXPECT_EQ(held.mid(0, c.first.size()), c.first) << c.role;
        // Defaults keep the order of the full list.
        qsizetype previous = -1;
        for (const QString& key : held) {
            // The position has to grow strictly, which also rules out duplicates. A key missing
            // from the full list has the index -1, which is never greater than previous, so it
            // fails here too.
            EXPECT_GT(allPermissionKeys().indexOf(key), previous) << c.role;
            previous = allPermissionKeys().indexOf(key);
        }
    }
    // The super admin's 51 keys do not come from the table of defaults, which has no entry for
    // that slug, just as it has none for an unknown one.
    EXPECT_TRUE(defaultPermissionsForRoleSlug(QStringLiteral("super_admin")).isEmpty());
    EXPECT_TRUE(defaultPermissionsForRoleSlug(QStringLiteral("owner")).isEmpty());
}

TEST(AppUserTest, ThePermissionListDecidesWhenTheRecordCarriesOne)
{
    const AppUser waiter = userFrom(R"({"role": "waiter"})");
    EXPECT_FALSE(waiter.hasPermissionList);
    // Writing turns the ten defaults into an explicit list. The copy read back therefore has
    // hasPermissionList set and keeps these ten keys even if the defaults of the role change
    // later.
    const Json cached = waiter.toJson();
    EXPECT_EQ(cached["permissions"].size(), 10u);
    const AppUser readBack = AppUser::fromJson(cached);
    EXPECT_TRUE(readBack.hasPermissionList);
    EXPECT_EQ(readBack.effectivePermissions(), waiter.effectivePermissions());

    // The presence of the key decides, not its content. An empty array, null and a plain string
    // all count as a list without entries, so this admin ends up with nothing instead of the 51
    // defaults.
    for (const char* emptyList :
        { R"({"role": "admin", "permissions": []})", R"({"role": "admin", "permissions": null})",
            R"({"role": "admin", "permissions": "pos.access"})" }) {
        const AppUser admin = userFrom(emptyList);
        EXPECT_TRUE(admin.hasPermissionList) << emptyList;
        EXPECT_TRUE(admin.effectivePermissions().isEmpty()) << emptyList;
        EXPECT_FALSE(admin.hasPermission(QStringLiteral("dashboard.view"))) << emptyList;
    }

    const AppUser superAdmin = userFrom(R"({"role": "super_admin", "permissions": []})");
    EXPECT_EQ(superAdmin.effectivePermissions(), allPermissionKeys());
    // A super admin is not looked up in the key list: a made-up key is granted, and so is the
    // question for any of no keys.
    EXPECT_TRUE(superAdmin.hasPermission(QStringLiteral("anything.at_all")));
    EXPECT_TRUE(superAdmin.hasAnyPermission({}));

    // Entries are trimmed, then empty ones and repeats are dropped. A null entry is turned into
    // the text "null" and kept as a key.
    const AppUser custom
        = userFrom(R"({"role": "waiter", "permissions": [" pos.access ", "pos.access", "", null]})");
    EXPECT_EQ(custom.effectivePermissions(), keys({ "pos.access", "null" }));
    EXPECT_TRUE(custom.hasPermission(QStringLiteral("pos.access")));
    EXPECT_FALSE(custom.hasPermission(QStringLiteral("kitchen.view")));
    EXPECT_TRUE(custom.hasAnyPermission(keys({ "kitchen.view", "pos.access" })));
    // For an ordinary user, any of no keys is false. A route that needs no permission therefore
    // has to be let through before this question is asked.
    EXPECT_FALSE(custom.hasAnyPermission({}));

    // A user built in code without a list falls back to its role's defaults.
    AppUser built;
    built.role = AppRole::cleaner;
    EXPECT_EQ(built.effectivePermissions().size(), 4);
}

TEST(AppUserTest, RoleSlugsMergeInOrder)
{
    // The slugs of the list come first, trimmed and without repeats or empty entries; the single
    // role is added at the end if it is not among them yet.
    const AppUser mixed = userFrom(R"({"role": "waiter", "role_slugs": [" chef ", "chef", "", null]})");
    EXPECT_EQ(mixed.roleSlugs, keys({ "chef", "null", "waiter" }));

    // An unknown role leaves two traces: role falls back to the delivery agent while roleSlugs
    // keeps the text as sent. The effective slugs join both, so the eight permissions are the
    // agent's, yet the foreign slug makes the user back office.
    const AppUser capital = userFrom(R"({"role": "Admin"})");
    EXPECT_EQ(capital.role, AppRole::deliveryAgent);
    EXPECT_EQ(capital.roleSlugs, keys({ "Admin" }));
    EXPECT_EQ(capital.effectiveRoleSlugs(), keys({ "Admin", "delivery_agent" }));
    EXPECT_EQ(capital.effectivePermissions().size(), 8);
    EXPECT_TRUE(capital.isBackOffice());
    EXPECT_FALSE(capital.isDeliveryOnly());

    const AppUser chefCleaner = userFrom(R"({"role": "chef", "role_slugs": ["chef", "cleaner"]})");
    const QStringList held = chefCleaner.effectivePermissions();
    // Seven keys of the chef and four of the cleaner make ten, since dashboard.view is in both and
    // counts once. The union follows the slug order, so the cleaner's three new keys stand at the
    // end.
    EXPECT_EQ(held.size(), 10);
    EXPECT_EQ(held.mid(7), keys({ "tables.view_cleaning", "tables.mark_cleaning", "tables.mark_free" }));
    EXPECT_TRUE(chefCleaner.hasRole(AppRole::cleaner));
    EXPECT_FALSE(chefCleaner.hasRole(AppRole::waiter));

    const AppUser agent = userFrom(R"({"role": "delivery_agent", "role_slugs": ["delivery_agent"]})");
    EXPECT_TRUE(agent.isDeliveryOnly());
    EXPECT_FALSE(agent.isBackOffice());
    // One slug besides delivery_agent is enough to turn a delivery user into a back-office user,
    // even if role itself stays the delivery agent.
    const AppUser agentAndWaiter = userFrom(R"({"role": "delivery_agent", "role_slugs": ["waiter"]})");
    EXPECT_FALSE(agentAndWaiter.isDeliveryOnly());
    EXPECT_TRUE(agentAndWaiter.isBackOffice());
}

TEST(AppUserTest, ReadsTolerantlyAndWritesEveryKeyInOrder)
{
    // Each field has its own tolerance: numbers become text, a null name becomes empty, the mobile
    // number keeps its spaces, the UPI fields are trimmed, and a blank employee code counts as
    // absent.
    const AppUser user = userFrom(R"({"id": 7, "name": null, "mobile_number": " 98765 ", "role": "chef",
        "is_active": "false", "employee_code": "  ", "upi_id": 12345, "upi_payee_name": " Asha "})");
    EXPECT_EQ(user.id, u"7");
    EXPECT_EQ(user.name, QString());
    EXPECT_EQ(user.mobileNumber, u" 98765 ");
    // The text "false" does not deactivate a user, and neither does 0, null or a missing key; the
    // JSON value false does.
    EXPECT_TRUE(user.isActive);
    EXPECT_EQ(user.employeeCode, std::nullopt);
    EXPECT_EQ(user.upiId, QStringLiteral("12345"));
    EXPECT_EQ(user.upiPayeeName, QStringLiteral("Asha"));
    EXPECT_FALSE(userFrom(R"({"is_active": false})").isActive);
    for (const char* active : { R"({"is_active": 0})", R"({"is_active": null})", "{}" }) {
        EXPECT_TRUE(userFrom(active).isActive) << active;
    }
    // Not an object at all: an empty delivery agent, no exception.
    EXPECT_EQ(AppUser::fromJson(Json::array()).role, AppRole::deliveryAgent);

    // Comparing the dumped text fixes the order of the keys too, which a comparison of two Json
    // values need not do. The absent employee code is written as null, not left out.
    EXPECT_EQ(user.toJson().dump(),
        R"({"id":"7","name":"","mobile_number":" 98765 ","role":"chef","role_slugs":["chef"],)"
        R"("permissions":["dashboard.view","kitchen.view","kitchen.accept_kot","kitchen.self_assign",)"
        R"("kitchen.mark_ready","kitchen.print_kot","catalogue.view"],"employee_code":null,"is_active":true,)"
        R"("upi_id":"12345","upi_payee_name":"Asha"})");
    // The JSON forms are compared, not the users: the one read back carries a permission list and
    // the first one does not.
    EXPECT_EQ(AppUser::fromJson(user.toJson()).toJson(), user.toJson());
}

} // namespace
} // namespace dovrenta
