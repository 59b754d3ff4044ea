/*
 * Checks the settings form helpers as plain functions: typed text or small hand-built lists go in,
 * and a parsed value, a verdict or a filtered list comes out. No session or service is involved,
 * so the tests share no state and can run in any order. They pin down where blank input means "no
 * value" and where it means "do nothing", because the callers treat the two differently.
 */
#include "features/pos/data/store_config.h"
#include "features/settings/application/settings_forms.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

TEST(SettingsFormsTest, TaxRateIsBlankOrAPercentageWithAtMostTwoDecimals)
{
    // Validity and value are separate on purpose: blank text is valid with no rate, while "5,5" is
    // invalid with no rate. Reading the rate alone could not tell a cleared field from a typing
    // error.
    const struct {
        const char* text;
        bool isValid;
        std::optional<double> rate;
    } cases[] = {
        { " 7.5 ", true, 7.5 },
        { "0", true, 0.0 },
        { "100", true, 100.0 },
        { "12.25", true, 12.25 },
        { "", true, std::nullopt },
        { "   ", true, std::nullopt },
        { "5,5", false, std::nullopt },
        { "5 %", false, std::nullopt },
        { "five", false, std::nullopt },
        { "nan", false, std::nullopt },
        { "-5", false, std::nullopt },
        { "100.01", false, std::nullopt },
        { "7.125", false, std::nullopt },
        { "1e1", false, std::nullopt },
    };
    for (const auto& c : cases) {
        const TaxRateInput parsed = parseTaxRate(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.isValid, c.isValid) << c.text;
        EXPECT_EQ(parsed.rate, c.rate) << c.text;
    }
    EXPECT_EQ(formatTaxRate(5.0), QStringLiteral("5.00"));
    EXPECT_EQ(formatTaxRate(std::nullopt), QString());
}

TEST(SettingsFormsTest, StoreConfigReadsOnlyTheJsonTrueAsOn)
{
    // The readers differ in strictness. The string "true" does not switch the flag on, yet the
    // string "12.5" is still read as the number 12.5, and a GSTIN of blanks counts as none.
    const StoreConfig config = StoreConfig::fromJson(Json::parse(
        R"({"require_table_cleaning":"true","enable_prepared_item_deletion":true,"default_tax_rate":"12.5","gstin":"  "})"));
    EXPECT_FALSE(config.requireTableCleaning);
    EXPECT_TRUE(config.enablePreparedItemDeletion);
    EXPECT_EQ(config.defaultTaxRate, 12.5);
    EXPECT_EQ(config.gstin, std::nullopt);
}

TEST(SettingsFormsTest, AreaAndTableInputChecks)
{
    struct Case {
        const char* name;
        const char* floor;
        bool letters;
        LayoutInput expected;
    };
    // The last row fixes the order of the checks: "1C" without letters would give
    // floorNeedsLetters, but the blank name is judged first and gives ignore.
    const Case areas[] = {
        { "Hall", "12", false, LayoutInput::save },
        { "Hall", "", false, LayoutInput::save },
        { "Hall", " 1C ", false, LayoutInput::floorNeedsLetters },
        { "Hall", "13 - A", true, LayoutInput::save },
        { "   ", "1C", false, LayoutInput::ignore },
    };
    for (const Case& area : areas) {
        EXPECT_EQ(checkArea(QString::fromUtf8(area.name), QString::fromUtf8(area.floor), area.letters),
            area.expected)
            << area.name << " / " << area.floor;
    }
    EXPECT_FALSE(isNumericFloor(QStringLiteral("G")));
    // A missing floor counts as numeric, so an area without one does not need the letters option.
    EXPECT_TRUE(isNumericFloor(std::nullopt));

    EXPECT_EQ(checkTable(QStringLiteral("T1"), QStringLiteral("4")), LayoutInput::save);
    EXPECT_EQ(checkTable(QStringLiteral("T1"), QStringLiteral("0")), LayoutInput::ignore);
    EXPECT_EQ(checkTable(QStringLiteral("T1"), QString()), LayoutInput::ignore);
    EXPECT_EQ(checkTable(QStringLiteral(" "), QStringLiteral("4")), LayoutInput::ignore);
}

TEST(SettingsFormsTest, PermissionsGroupByModuleInCatalogueOrderWithTheirStatus)
{
    const auto permission = [](const char* key, const char* module) {
        return PermissionDefinition { QString::fromLatin1(key), QString::fromLatin1(module), {} };
    };
    // The second "orders" entry comes after "payment_settings" but joins the group already begun,
    // so three permissions give two modules in order of first appearance.
    const QList<PermissionModule> modules = groupByModule(
        { permission("a.1", "orders"), permission("b.1", "payment_settings"), permission("a.2", "orders") });
    ASSERT_EQ(modules.size(), 2);
    EXPECT_EQ(modules[0].permissions.size(), 2);
    EXPECT_EQ(modules[0].permissions[1].key, QStringLiteral("a.2"));
    EXPECT_EQ(moduleTitle(modules[1].module), QStringLiteral("PAYMENT SETTINGS"));

    RoleDefinition role;
    role.defaultPermissions = { QStringLiteral("a.1"), QStringLiteral("a.2") };
    // An override beats the default in both directions: a.2 is a default yet ends up denied, and
    // b.1 is no default yet ends up allowed. The key c.1 is in neither list and falls to
    // defaultDenied.
    role.customPermissions = { { QStringLiteral("a.2"), false }, { QStringLiteral("b.1"), true } };
    EXPECT_EQ(rolePermissionStatus(role, QStringLiteral("a.1")), RolePermissionStatus::defaultAllowed);
    EXPECT_EQ(rolePermissionStatus(role, QStringLiteral("a.2")), RolePermissionStatus::customDenied);
    EXPECT_EQ(rolePermissionStatus(role, QStringLiteral("b.1")), RolePermissionStatus::customAllowed);
    EXPECT_EQ(rolePermissionStatus(role, QStringLiteral("c.1")), RolePermissionStatus::defaultDenied);
}

TEST(SettingsFormsTest, RolesAreFoundByNameSlugOrDescriptionAndTheFirstStandsIn)
{
    const QList<RoleDefinition> roles = {
        { .name = QStringLiteral("Admin"), .slug = QStringLiteral("admin") },
        { .name = QStringLiteral("Floor lead"),
            .slug = QStringLiteral("lead"),
            .description = QStringLiteral("Manages waiters") },
        { .name = QStringLiteral("Manager"), .slug = QStringLiteral("manager") },
        { .name = QStringLiteral("Chef"), .slug = QStringLiteral("chef") },
    };
    // The query is trimmed and matched without regard to case. "MAN" hits "Manages waiters" in a
    // description and "Manager" in a name, and the hits keep the order of the list.
    const QList<RoleDefinition> found = filterRoles(roles, QStringLiteral("  MAN "));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].slug, QStringLiteral("lead"));
    EXPECT_EQ(found[1].slug, QStringLiteral("manager"));
    EXPECT_EQ(filterRoles(roles, QString()).size(), 4);

    EXPECT_EQ(shownRole(roles, QStringLiteral("chef"))->slug, QStringLiteral("chef"));
    // An unknown slug falls back to the first role, so a role that has gone still leaves something
    // to show. Just an empty list gives no role.
    EXPECT_EQ(shownRole(roles, QStringLiteral("gone"))->slug, QStringLiteral("admin"));
    EXPECT_EQ(shownRole({}, QStringLiteral("admin")), std::nullopt);
}

} // namespace
} // namespace dovrenta
