#include "core/utils/format_error.h"
#include "features/tenant/data/tenant_configuration.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

const QString domain = QStringLiteral("dovrenta.test");

Json validAnswer()
{
    return Json::parse(R"({
        "tenant": {"id": "3F2504E0-4F89-11D3-9A0C-0305E82C3301", "code": "HALVRI01", "name": "Halvri Kitchen",
                   "is_demo": true, "demo_roles": ["admin", "waiter"]},
        "tenant_token": "tenant-secret",
        "api_base_url": "https://halvri.dovrenta.test/api/v1",
        "expires_at": "2026-02-01T12:00:00.000000Z",
        "branding": {"logo_url": "https://cdn.assets.dovrenta.test/logo.png?v=2"}
    })");
}

QString formatErrorOf(const Json& answer)
{
    try {
        TenantConfiguration::fromJson(answer, domain);
    } catch (const JsonTypeError&) {
        return QStringLiteral("type error");
    } catch (const FormatError& error) {
        return error.message();
    }
    return QStringLiteral("accepted");
}

TEST(TenantConfigurationTest, ReadsTheAnswerAndStoresItInTheSameForm)
{
    const TenantConfiguration tenant = TenantConfiguration::fromJson(validAnswer(), domain);
    EXPECT_EQ(tenant.id(), u"3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    EXPECT_EQ(tenant.code(), u"HALVRI01");
    EXPECT_EQ(tenant.name(), u"Halvri Kitchen");
    EXPECT_EQ(tenant.tenantToken(), u"tenant-secret");
    EXPECT_EQ(tenant.apiBaseUrl(), u"https://halvri.dovrenta.test/api/v1");
    EXPECT_EQ(tenant.expiresAt(), QDateTime(QDate(2026, 2, 1), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(tenant.logoUrl(), QStringLiteral("https://cdn.assets.dovrenta.test/logo.png?v=2"));
    EXPECT_TRUE(tenant.isDemo());
    EXPECT_EQ(tenant.demoRoles(), QStringList({ QStringLiteral("admin"), QStringLiteral("waiter") }));

    const Json stored = tenant.toJson();
    EXPECT_EQ(stored.dump(),
        Json::parse(R"({
        "tenant": {"id": "3F2504E0-4F89-11D3-9A0C-0305E82C3301", "code": "HALVRI01", "name": "Halvri Kitchen",
                   "is_demo": true, "demo_roles": ["admin", "waiter"]},
        "tenant_token": "tenant-secret",
        "api_base_url": "https://halvri.dovrenta.test/api/v1",
        "expires_at": "2026-02-01T12:00:00.000Z",
        "branding": {"logo_url": "https://cdn.assets.dovrenta.test/logo.png?v=2"}
    })")
            .dump());
    EXPECT_EQ(TenantConfiguration::fromJson(stored, domain), tenant);
}

TEST(TenantConfigurationTest, OptionalPartsDefaultAndRoundTrip)
{
    Json answer = validAnswer();
    answer.erase("branding");
    answer["tenant"].erase("demo_roles");
    answer["tenant"]["is_demo"] = "true";
    answer["expires_at"] = "2026-02-01T17:30:00+05:30";
    const TenantConfiguration tenant = TenantConfiguration::fromJson(answer, domain);
    EXPECT_EQ(tenant.logoUrl(), std::nullopt);
    EXPECT_FALSE(tenant.isDemo());
    EXPECT_TRUE(tenant.demoRoles().isEmpty());
    EXPECT_EQ(tenant.expiresAt(), QDateTime(QDate(2026, 2, 1), QTime(12, 0), Qt::UTC));

    const Json stored = tenant.toJson();
    EXPECT_EQ(stored["branding"].dump(), R"({"logo_url":null})");
    EXPECT_EQ(TenantConfiguration::fromJson(stored, domain), tenant);

    for (const Json& noLogo : { Json::parse(R"({"logo_url": null})"), Json::parse(R"({"logo_url": "  "})"),
             Json::object(), Json(nullptr) }) {
        answer["branding"] = noLogo;
        EXPECT_EQ(TenantConfiguration::fromJson(answer, domain).logoUrl(), std::nullopt) << noLogo.dump();
    }
    answer["tenant"]["demo_roles"] = nullptr;
    EXPECT_TRUE(TenantConfiguration::fromJson(answer, domain).demoRoles().isEmpty());
}

TEST(TenantConfigurationTest, OnlyTheServiceDomainIsTrustedWithTheTenantToken)
{
    const struct {
        const char* address;
        const char* stored; // nullptr: refused
    } cases[] = {
        { "https://dovrenta.test/api/v1", "https://dovrenta.test/api/v1" },
        { "https://cafe-1.dovrenta.test/api/v1", "https://cafe-1.dovrenta.test/api/v1" },
        { "https://Cafe.DOVRENTA.test:443/api/v1", "https://cafe.dovrenta.test/api/v1" },
        { "https://a.b.dovrenta.test/api/v1", nullptr },
        { "https://-cafe.dovrenta.test/api/v1", nullptr },
        { "https://cafe-.dovrenta.test/api/v1", nullptr },
        { "https://evildovrenta.test/api/v1", nullptr },
        { "https://dovrenta.test.evil.example/api/v1", nullptr },
        { "http://dovrenta.test/api/v1", nullptr },
        { "https://dovrenta.test/api/v1/", nullptr },
        { "https://dovrenta.test/api/v1/extra", nullptr },
        { "https://dovrenta.test/api/v2", nullptr },
        { "https://dovrenta.test/api/v1?x=1", nullptr },
        { "https://dovrenta.test/api/v1?", nullptr },
        { "https://dovrenta.test/api/v1#top", nullptr },
        { "https://dovrenta.test:8443/api/v1", nullptr },
        { "https://user@dovrenta.test/api/v1", nullptr },
        { "https://user:pw@dovrenta.test/api/v1", nullptr },
        { "https://evil.example\\@dovrenta.test/api/v1", nullptr },
        { "https:///api/v1", nullptr },
        { "", nullptr },
        { "dovrenta.test/api/v1", nullptr },
    };
    for (const auto& c : cases) {
        const QString address = QString::fromUtf8(c.address);
        if (c.stored != nullptr) {
            EXPECT_EQ(TenantConfiguration::validateBaseUrl(address, domain), QString::fromUtf8(c.stored))
                << c.address;
        } else {
            EXPECT_THROW(TenantConfiguration::validateBaseUrl(address, domain), FormatError) << c.address;
        }
        Json answer = validAnswer();
        answer["api_base_url"] = c.address;
        EXPECT_EQ(formatErrorOf(answer),
            c.stored != nullptr ? QStringLiteral("accepted")
                                : QStringLiteral("Untrusted restaurant API address."))
            << c.address;
    }
}

TEST(TenantConfigurationTest, LogoMayComeFromAnySubdomainOverPlainHttps)
{
    const struct {
        const char* address;
        bool trusted;
    } cases[] = {
        { "https://dovrenta.test/logo.png", true },
        { "https://a.b.c.dovrenta.test/logos/1.png?size=64#x", true },
        { "https://cdn.dovrenta.test:443/logo.png", true },
        { "http://cdn.dovrenta.test/logo.png", false },
        { "https://cdn.dovrenta.test:8443/logo.png", false },
        { "https://user@cdn.dovrenta.test/logo.png", false },
        { "https://evildovrenta.test/logo.png", false },
        { "https://images.example/logo.png", false },
        { "file:///etc/passwd", false },
        { "not a url", false },
    };
    for (const auto& c : cases) {
        Json answer = validAnswer();
        answer["branding"]["logo_url"] = c.address;
        EXPECT_EQ(formatErrorOf(answer),
            c.trusted ? QStringLiteral("accepted") : QStringLiteral("Untrusted restaurant logo address."))
            << c.address;
        if (c.trusted) {
            EXPECT_EQ(TenantConfiguration::fromJson(answer, domain).logoUrl(), QString::fromUtf8(c.address));
        }
    }
}

TEST(TenantConfigurationTest, RefusesMalformedAnswersInTheOrderOfTheChecks)
{
    const struct {
        const char* change; // JSON merge patch applied to the valid answer
        const char* error;
    } cases[] = {
        { R"({"tenant": {"code": "halvri01"}})", "Invalid restaurant configuration." },
        { R"({"tenant": {"code": "HALVRI1"}})", "Invalid restaurant configuration." },
        { R"({"tenant": {"id": "not-a-uuid"}})", "Invalid restaurant configuration." },
        { R"({"tenant": {"id": "3f2504e0-4f89-11d3-9a0c-0305e82c330"}})",
            "Invalid restaurant configuration." },
        // The id check runs before the address checks.
        { R"({"tenant": {"id": "x"}, "api_base_url": "http://evil.example/api/v1"})",
            "Invalid restaurant configuration." },
        // The logo check runs before the address check.
        { R"({"branding": {"logo_url": "https://evil.example/l.png"}, "api_base_url": "http://evil.example"})",
            "Untrusted restaurant logo address." },
        { R"({"expires_at": "soon"})", "Invalid date format: soon" },
        { R"({"tenant": null})", "type error" },
        { R"({"tenant": {"name": 5}})", "type error" },
        { R"({"tenant": {"code": null}})", "type error" },
        { R"({"tenant_token": null})", "type error" },
        { R"({"expires_at": 1767225600})", "type error" },
        { R"({"branding": "none"})", "type error" },
        { R"({"branding": {"logo_url": 5}})", "type error" },
        { R"({"tenant": {"demo_roles": "admin"}})", "type error" },
        { R"({"tenant": {"demo_roles": ["admin", 1]}})", "type error" },
    };
    for (const auto& c : cases) {
        Json answer = validAnswer();
        answer.merge_patch(Json::parse(c.change));
        EXPECT_EQ(formatErrorOf(answer), QString::fromUtf8(c.error)) << c.change;
    }
    EXPECT_EQ(formatErrorOf(Json::array()), u"type error");
}

} // namespace
} // namespace dovrenta
