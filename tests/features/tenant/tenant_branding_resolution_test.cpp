// The restaurant's branding as the tenant state drives it, against the sandbox
// on port 443 playing both the discovery service and the tenant.
#include "features/tenant/application/tenant_branding_provider.h"
#include "features/tenant/application/tenant_controller.h"

#include "core/config/app_config.h"
#include "core/database/local_database_provider.h"
#include "core/engine/engine_context_provider.h"
#include "core/utils/format_error.h"
#include "http_session_fixture.h"
#include "run_task.h"

#include <QFile>
#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using sandbox::ResponseOverride;
using test::runTask;

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TenantBrandingResolutionTest : public testing::Test {
protected:
    TenantBrandingResolutionTest()
    {
        // The host's end of the branding channel: records the icons it is asked to show.
        host_.setMethodCallHandler(immediateHandler([this](const MethodCall& call) {
            icons_.append(call.arguments);
            return MethodResult::success();
        }));
    }

    TenantController& controller(ProviderContainer& container)
    {
        return container.read(tenantControllerProvider.notifier());
    }
    TenantState tenant() { return session_.container.read(tenantControllerProvider); }

    std::shared_ptr<MethodChannelRegistry> channels_ = std::make_shared<MethodChannelRegistry>();
    MethodChannel host_ { channels_, TenantBranding::channelName, ChannelSide::Host };
    QVariantList icons_;
    test::SessionFixture session_ { 443, std::nullopt,
        { engineContextProvider.overrideWithValue(EngineContext { channels_, {} }) } };
};

TEST_F(TenantBrandingResolutionTest, ResolvingTheDemoRestaurantStoresItOpensItsDatabaseAndShowsItsLogo)
{
    runTask(controller(session_.container).resolve(QStringLiteral(" halvri01 ")));
    ASSERT_TRUE(tenant().has_value());
    const TenantConfiguration demo = *tenant();
    EXPECT_EQ(demo.code(), QStringLiteral("HALVRI01"));
    EXPECT_TRUE(demo.isDemo());
    EXPECT_EQ(session_.secret(QStringLiteral("tenant_configuration")),
        QString::fromStdString(json::dump(demo.toJson())));
    EXPECT_EQ(AppConfig::runtimeApiBaseUrl(), QStringLiteral("https://localhost/api/v1"));

    // The tenant's own database file is the one in use.
    const auto database = session_.container.read(localDatabaseProvider);
    runTask(database->localSettings().select().count());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_TRUE(QFile::exists(
        documents + QStringLiteral("/dovrenta_tenant_") + demo.id() + QStringLiteral(".sqlite")));

    // The logo as served, its icon (128 x 128: 22 + 40 + 65,536 + 16 x 128 bytes), and the window shows it.
    const QByteArray logo = fileBytes(TenantBranding::logoFile(demo.id()));
    EXPECT_EQ(QImage::fromData(logo).size(), QSize(128, 128));
    const QString icon = TenantBranding::iconFile(demo.id());
    EXPECT_EQ(fileBytes(icon).size(), 22 + 40 + 128 * 128 * 4 + 16 * 128);
    EXPECT_EQ(icons_, QVariantList { icon });

    // The next start restores the tenant without downloading the logo again.
    const auto logoDownloads = [this] {
        const auto requests = session_.sandbox.service().requestLog().entries();
        return std::count_if(requests.cbegin(), requests.cend(), [](const sandbox::SandboxRequest& request) {
            return request.path == QStringLiteral("/storage/tenants/HALVRI01/logo.png");
        });
    };
    EXPECT_EQ(logoDownloads(), 1);
    std::unique_ptr<ProviderContainer> restarted = session_.restart();
    runTask(controller(*restarted).hydrate());
    EXPECT_EQ(restarted->read(tenantControllerProvider), demo);
    EXPECT_EQ(logoDownloads(), 1);
}

TEST_F(TenantBrandingResolutionTest, ABootstrapAnsweredUnauthorisedForgetsTheTenantAndSignsOut)
{
    runTask(controller(session_.container).resolve(QStringLiteral("DOVR2026")));
    session_.signIn(QStringLiteral("9847000002"));
    ASSERT_TRUE(session_.secret(QStringLiteral("access_token")).has_value());
    session_.sandbox.service().setOverride(QStringLiteral("/api/v1/tenant/bootstrap"),
        ResponseOverride::answer(
            sandbox::failureReply(401, 210, QStringLiteral("Restaurant access is unavailable."))));

    EXPECT_THROW(runTask(controller(session_.container).refresh()), FormatError);
    EXPECT_EQ(tenant(), std::nullopt);
    EXPECT_EQ(session_.secret(QStringLiteral("tenant_configuration")), std::nullopt);
    EXPECT_EQ(session_.secret(QStringLiteral("access_token")), std::nullopt);
    EXPECT_EQ(session_.secret(QStringLiteral("refresh_token")), std::nullopt);
    EXPECT_TRUE(AppConfig::runtimeApiBaseUrl().isEmpty());
}

} // namespace
} // namespace dovrenta
