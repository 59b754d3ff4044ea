#include "core/config/app_config.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

AppConfigOptions options(const char* apiBaseUrl)
{
    AppConfigOptions result;
    result.apiBaseUrl = QString::fromUtf8(apiBaseUrl);
    result.reverbAppKey = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    result.serviceDomain = QStringLiteral("dovrenta.test");
    result.knownServiceHosts = { QStringLiteral("dovrenta.test"), QStringLiteral("api.dovrenta.test") };
    return result;
}

// Every test starts and ends without a tenant address.
class AppConfigTest : public testing::Test {
protected:
    void SetUp() override { AppConfig::clearRuntimeApiBaseUrl(); }
    void TearDown() override { AppConfig::clearRuntimeApiBaseUrl(); }
};

TEST_F(AppConfigTest, NormalisesTheBuildTimeApiAddress)
{
    const struct {
        const char* configured;
        const char* normalised;
        const char* backend;
    } cases[] = {
        { "http://api.dovrenta.test/api/v1/", "https://api.dovrenta.test/api/v1",
            "https://api.dovrenta.test" },
        { " HTTP://API.dovrenta.test/api/v1 ", "https://API.dovrenta.test/api/v1",
            "https://api.dovrenta.test" },
        { "http://other.example/api/v1/", "http://other.example/api/v1", "http://other.example" },
        { "https://dovrenta.test/api/v1///", "https://dovrenta.test/api/v1", "https://dovrenta.test" },
        { "https://host.example:8443/api/v1", "https://host.example:8443/api/v1",
            "https://host.example:8443" },
        { "https://host.example:443/api/v1", "https://host.example:443/api/v1", "https://host.example" },
        { "http://host.example:80/api/v1", "http://host.example:80/api/v1", "http://host.example" },
        { "http://[::1]:8080/api/v1", "http://[::1]:8080/api/v1", "http://[::1]:8080" },
        { "not a url/api/v1", "not a url/api/v1", "not a url" },
        { "relative/api/v1/", "relative/api/v1", "relative" },
    };
    for (const auto& c : cases) {
        const AppConfigOptions config = options(c.configured);
        EXPECT_EQ(AppConfig::normalizeApiBaseUrl(config), QString::fromUtf8(c.normalised)) << c.configured;
        EXPECT_EQ(AppConfig::apiBaseUrl(config), QString::fromUtf8(c.normalised)) << c.configured;
        EXPECT_EQ(AppConfig::backendBaseUrl(config), QString::fromUtf8(c.backend)) << c.configured;
        EXPECT_EQ(AppConfig::tableLauncherBaseUrl(config), QString::fromUtf8(c.backend)) << c.configured;
    }
}

TEST_F(AppConfigTest, TenantAddressOverridesTheBuildTimeAddressUntilCleared)
{
    AppConfigOptions config = options("https://dovrenta.test/api/v1");
    config.tableLauncherBaseUrl = QStringLiteral(" https://tables.example/// ");
    AppConfig::setRuntimeApiBaseUrl(QStringLiteral("https://cafe.dovrenta.test/api/v1"));
    EXPECT_EQ(AppConfig::apiBaseUrl(config), u"https://cafe.dovrenta.test/api/v1");
    EXPECT_EQ(AppConfig::normalizeApiBaseUrl(config), u"https://dovrenta.test/api/v1");
    EXPECT_EQ(AppConfig::backendBaseUrl(config), u"https://cafe.dovrenta.test");
    EXPECT_EQ(AppConfig::reverbHost(config), u"cafe.dovrenta.test");
    EXPECT_EQ(AppConfig::tableLauncherBaseUrl(config), u"https://tables.example");

    AppConfig::clearRuntimeApiBaseUrl();
    EXPECT_EQ(AppConfig::apiBaseUrl(config), u"https://dovrenta.test/api/v1");
    EXPECT_EQ(AppConfig::reverbHost(config), u"dovrenta.test");
}

TEST_F(AppConfigTest, RealtimePortAcceptsOnlyTcpPorts)
{
    const struct {
        const char* option;
        std::optional<int> port;
    } cases[] = {
        { "6001", 6001 },
        { " 443 ", 443 },
        { "1", 1 },
        { "65535", 65535 },
        { "+8080", 8080 },
        { "0", std::nullopt },
        { "-5", std::nullopt },
        { "abc", std::nullopt },
        { "", std::nullopt },
        { "65536", std::nullopt },
        { "99999999999", std::nullopt },
        { "60.5", std::nullopt },
        { "0x50", std::nullopt },
    };
    for (const auto& c : cases) {
        AppConfigOptions config = options("https://dovrenta.test/api/v1");
        config.reverbPort = QString::fromUtf8(c.option);
        EXPECT_EQ(AppConfig::reverbPort(config), c.port) << c.option;
    }
}

TEST_F(AppConfigTest, RealtimeTlsFollowsTheSchemeOptionElseTheApiAddress)
{
    const struct {
        const char* scheme;
        const char* api;
        bool tls;
    } cases[] = {
        { "WSS", "http://other.example/api/v1", true }, { " https ", "http://other.example/api/v1", true },
        { "ws", "https://dovrenta.test/api/v1", false }, { "HTTP", "https://dovrenta.test/api/v1", false },
        { "", "http://other.example/api/v1", false }, { "", "https://dovrenta.test/api/v1", true },
        { "ftp", "https://dovrenta.test/api/v1", true },
        { "", "http://api.dovrenta.test/api/v1", true }, // upgraded to https first
    };
    for (const auto& c : cases) {
        AppConfigOptions config = options(c.api);
        config.reverbScheme = QString::fromUtf8(c.scheme);
        EXPECT_EQ(AppConfig::reverbUseTls(config), c.tls) << c.scheme << " " << c.api;
    }
}

TEST_F(AppConfigTest, RealtimeNeedsAKeyAndAHost)
{
    AppConfigOptions config = options("https://dovrenta.test/api/v1");
    EXPECT_TRUE(AppConfig::hasRealtimeConfig(config));

    config.reverbAppKey = QStringLiteral("   ");
    EXPECT_FALSE(AppConfig::hasRealtimeConfig(config));

    config = options("relative/api/v1");
    EXPECT_EQ(AppConfig::reverbHost(config), QString());
    EXPECT_FALSE(AppConfig::hasRealtimeConfig(config));
    config.reverbHost = QStringLiteral(" ws.example ");
    EXPECT_EQ(AppConfig::reverbHost(config), u"ws.example");
    EXPECT_TRUE(AppConfig::hasRealtimeConfig(config));
}

TEST_F(AppConfigTest, CompiledOptionsAreTrimmedAndNameTheServiceDomain)
{
    const AppConfigOptions& compiled = AppConfigOptions::compiled();
    EXPECT_EQ(compiled.apiBaseUrl, compiled.apiBaseUrl.trimmed());
    EXPECT_FALSE(AppConfig::serviceDomain().isEmpty());
    EXPECT_FALSE(compiled.knownServiceHosts.isEmpty());
    EXPECT_EQ(AppConfig::apiBaseUrl(), AppConfig::normalizeApiBaseUrl());
}

} // namespace
} // namespace dovrenta
