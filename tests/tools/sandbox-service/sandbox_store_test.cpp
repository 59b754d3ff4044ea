#include "sandbox_store.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

using namespace dovrenta;
using namespace dovrenta::sandbox;

namespace {

const SandboxTenant* findTenant(const SandboxStore& store, const QString& code)
{
    for (const SandboxTenant& tenant : store.tenants()) {
        if (tenant.code == code) {
            return &tenant;
        }
    }
    return nullptr;
}

TEST(SandboxStoreTest, BuiltInSeedHoldsTheSampleRestaurantAndTheDemoRestaurant)
{
    const SandboxStore store = SandboxStore::builtIn();

    const SandboxTenant* sample = findTenant(store, QStringLiteral("DOVR2026"));
    ASSERT_NE(sample, nullptr);
    EXPECT_FALSE(sample->isDemo);
    EXPECT_TRUE(sample->logoPath.has_value());
    QSet<QString> roles;
    for (const SandboxStaffMember& member : sample->staff) {
        roles.insert(member.role);
    }
    EXPECT_EQ(roles,
        (QSet<QString> { "super_admin", "admin", "manager", "receptionist", "waiter", "table_runner", "chef",
            "delivery_agent", "cleaner" }));
    EXPECT_FALSE(json::readList(sample->menu, "categories").empty());
    EXPECT_FALSE(json::readList(sample->menu, "items").empty());
    ASSERT_FALSE(sample->diningAreas.empty());
    EXPECT_FALSE(json::readList(sample->diningAreas[0], "tables").empty());
    EXPECT_FALSE(sample->orders.empty());

    const SandboxTenant* demo = findTenant(store, QStringLiteral("HALVRI01"));
    ASSERT_NE(demo, nullptr);
    EXPECT_TRUE(demo->isDemo);
    EXPECT_FALSE(demo->demoRoles.isEmpty());
    for (const QString& role : demo->demoRoles) {
        EXPECT_TRUE(std::any_of(demo->staff.begin(), demo->staff.end(),
            [&](const SandboxStaffMember& member) { return member.role == role; }))
            << role.toStdString();
    }
}

Json validSeed()
{
    return Json::parse(R"({"tenants": [{
        "id": "5d3c1a2b-8e4f-4a6b-9c7d-1e2f3a4b5c6d", "code": "TEST0001", "name": "Test Kitchen",
        "staff": [{"id": "0b1c2d3e-4f5a-4b6c-8d7e-9f0a1b2c3d4e", "name": "Asha", "mobile_number": "9876543210",
                   "role": "waiter"}]
    }]})");
}

TEST(SandboxStoreTest, RefusesSeedsWithFaultsAndSaysWhere)
{
    EXPECT_EQ(SandboxStore::fromJson(validSeed()).tenants().size(), 1u);

    struct Case {
        const char* fault;
        std::function<void(Json&)> spoil;
        const char* message; // a part of the error message
    };
    const Case cases[] = {
        { "no tenants", [](Json& seed) { seed["tenants"] = Json::array(); }, "root has no \"tenants\"" },
        { "tenant id", [](Json& seed) { seed["tenants"][0]["id"] = "42"; },
            "tenant 1 has a \"id\" that is not a UUID" },
        { "lower-case code", [](Json& seed) { seed["tenants"][0]["code"] = "test0001"; },
            "\"code\" that is not eight" },
        { "name missing", [](Json& seed) { seed["tenants"][0].erase("name"); }, "needs a text \"name\"" },
        { "demo flag as text", [](Json& seed) { seed["tenants"][0]["is_demo"] = "true"; },
            "not true or false" },
        { "menu as list", [](Json& seed) { seed["tenants"][0]["menu"] = Json::array(); },
            "\"menu\" that is not an object" },
        { "repeated code",
            [](Json& seed) {
                Json copy = seed["tenants"][0];
                copy["id"] = "6d3c1a2b-8e4f-4a6b-9c7d-1e2f3a4b5c6d";
                seed["tenants"].push_back(copy);
            },
            "tenant 2 repeats" },
        { "country code",
            [](Json& seed) { seed["tenants"][0]["staff"][0]["mobile_number"] = "+919876543210"; },
            "staff member 1, has a \"mobile_number\" that is not a ten-digit" },
        { "unknown role", [](Json& seed) { seed["tenants"][0]["staff"][0]["role"] = "owner"; },
            "unknown role \"owner\"" },
        { "unknown demo role",
            [](Json& seed) {
                seed["tenants"][0]["demo_roles"] = Json::array({ "chef", 7 });
            },
            "unknown role 7" },
        { "repeated mobile number",
            [](Json& seed) {
                Json copy = seed["tenants"][0]["staff"][0];
                copy["id"] = "1b1c2d3e-4f5a-4b6c-8d7e-9f0a1b2c3d4e";
                seed["tenants"][0]["staff"].push_back(copy);
            },
            "staff member 2, repeats" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Json seed = validSeed();
        c.spoil(seed);
        try {
            SandboxStore::fromJson(seed);
            ADD_FAILURE() << "the seed was accepted";
        } catch (const SeedError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(SandboxStore::fromFile(QStringLiteral("/nonexistent/seed.json")), SeedError);
}

} // namespace
