/*
 * Runs the whole application inside the test process, drives it through its widgets and checks the
 * requests the sandbox logged. Construction puts the certificate authority in the environment
 * first, then builds the provider container with the test's overrides, the router and shell over
 * it, and shows the window. Sign-in then works on whichever page the navigator shows, waiting for
 * the router or a widget's state between steps. Destruction takes the container down while the
 * engine and the window still exist, so a second application can start over the same session
 * fixture.
 */
#include "running_application.h"

#include "app/container_shell_services.h"
#include "app_startup.h"
#include "core/engine/engine_context_provider.h"
#include "core/permissions/permission_dialogs.h"
#include "core/storage/secure_token_storage_provider.h"
#include "core/sync/app_sync_controller.h"
#include "features/auth/application/auth_controller.h"
#include "run_task.h"
#include "shared/router/app_router_provider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace dovrenta::test {

using namespace std::chrono_literals;

void trustSandboxAuthority(const sandbox::SandboxService& service)
{
    // Static, so the folder and its PEM file last until the process ends; the environment variable
    // names that path for every later application.
    static QTemporaryDir folder;
    // Runs on the first call only; later calls reuse the result and ignore their `service`.
    static const bool written = [&] {
        const QString path = folder.filePath(QStringLiteral("sandbox-ca.pem"));
        QFile file(path);
        // A write of 0 or -1 bytes counts as failure, so an empty certificate is refused as well.
        if (!file.open(QIODevice::WriteOnly) || file.write(service.caCertificate().toPem()) <= 0) {
            return false;
        }
        qputenv("DOVRENTA_EXTRA_CA_FILE", QFile::encodeName(path));
        return true;
    }();
    ASSERT_TRUE(written);
}

void typeIntoFocus(const QString& text)
{
    // Focus is looked up again for each key, because a box may pass it on to the next one after a
    // character.
    for (const QChar character : text) {
        QTest::keyClick(QApplication::focusWidget(), character.toLatin1());
    }
}

RunningApplication::RunningApplication(SessionFixture& session, std::shared_ptr<Connectivity> connectivity,
    std::shared_ptr<MethodChannelRegistry> channels, std::shared_ptr<SecureStore> keyring)
    : engine_(window_, std::move(channels), {})
{
    trustSandboxAuthority(session.sandbox.service());
    // The fixture's store belongs to the session, so tokens saved by one application are there for
    // the next one started over it.
    if (!keyring) {
        keyring = session.secrets;
    }
    root_ = new RootProviderScope(&window_,
        { engineContextProvider.overrideWithValue(EngineContext::of(engine_)),
            secureTokenStorageProvider.overrideWithValue(std::make_shared<SecureTokenStorage>(keyring)),
            connectivityProvider.overrideWithValue(std::move(connectivity)) });
    // `router()` reads from `root_`, so the scope has to be assigned before this line.
    auto* services = new ContainerShellServices(root_->container(), router(), root_);
    app_ = new DovrentaApp(*services, root_);
    for (auto [outer, inner] : { std::pair<QWidget*, QWidget*> { root_, app_ }, { &window_, root_ } }) {
        auto* layout = new QVBoxLayout(outer);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(inner);
    }
    window_.resize(1280, 800);
    window_.show();
    // Qt reports a focus widget only within the active window, and `typeIntoFocus` depends on it.
    QApplication::setActiveWindow(&window_);
    engine_.reportFirstFrame();
    closeCameraExplanation();
}

RunningApplication::~RunningApplication()
{
    // Deleted by hand because members go in reverse order: left to `window_` as its child, the
    // scope would outlive `engine_`, whose context it was given.
    delete root_;
    // Work that the closed application left queued ends before the next start.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void RunningApplication::closeCameraExplanation()
{
    const auto explanation = [this] {
        return window_.findChild<QDialog*>(QLatin1String(PermissionDialogs::explanationDialogName));
    };
    // No dialog within one second is a normal outcome, and start-up simply goes on.
    if (waitUntil([&] { return explanation() != nullptr && explanation()->isVisible(); }, 1s)) {
        explanation()
            ->findChild<QAbstractButton*>(QLatin1String(PermissionDialogs::closeButtonName))
            ->click();
        ASSERT_TRUE(waitUntil([&] { return !explanation() || !explanation()->isVisible(); }));
    }
    QApplication::setActiveWindow(&window_);
}

ProviderContainer& RunningApplication::container()
{
    return root_->container();
}

AppRouter& RunningApplication::router()
{
    return *root_->container().read(appRouterProvider);
}

QString RunningApplication::path()
{
    return router().current().location.path;
}

bool RunningApplication::reaches(const QString& wanted)
{
    // A timeout gives false rather than a test failure, so callers assert the result.
    return waitUntil([&] { return path() == wanted; });
}

std::optional<AppUser> RunningApplication::user()
{
    return root_->container().read(authControllerProvider);
}

bool isPublicRequest(const sandbox::SandboxRequest& request)
{
    return request.path.startsWith(u"/api/v1/translations") || request.path.startsWith(u"/storage/");
}

void expectUnderSession(
    const QList<sandbox::SandboxRequest>& requests, const QString& tenantToken, const QString& accessToken)
{
    // One token is expected throughout, so after a renewal the caller passes the renewed one; a
    // request sent earlier under the old token would fail the check.
    const QByteArray bearer = "Bearer " + accessToken.toUtf8();
    for (const sandbox::SandboxRequest& request : requests) {
        if (isPublicRequest(request)) {
            continue;
        }
        const std::string where = request.method.toStdString() + " " + request.path.toStdString();
        EXPECT_EQ(request.header("X-Tenant-Token"), tenantToken.toUtf8()) << where;
        // These two still have their restaurant token checked above; only the bearer check is
        // skipped.
        if (!request.path.endsWith(u"/tenant/bootstrap") && !request.path.endsWith(u"/auth/refresh")) {
            EXPECT_EQ(request.header("Authorization"), bearer) << where;
        }
    }
}

void signInThroughTheScreens(RunningApplication& app, SessionFixture& session, const QString& restaurantId,
    const QString& mobileNumber)
{
    ASSERT_TRUE(app.reaches(QStringLiteral("/login")));
    QTest::mouseClick(app.find<QLineEdit>(QStringLiteral("restaurant-id-0")), Qt::LeftButton);
    typeIntoFocus(restaurantId);
    // The same button serves both steps, restaurant ID and then mobile number, so the pointer is
    // kept while the login page stays.
    auto* main = app.find<QPushButton>(QStringLiteral("loginMainButton"));
    main->click();
    QWidget* phone = app.find(QStringLiteral("phone-number"));
    // The phone field accepts input only once the restaurant ID has been dealt with, so typing
    // waits for it.
    ASSERT_TRUE(waitUntil([&] { return phone->isEnabled(); }));
    QTest::keyClicks(phone, mobileNumber);
    main->click();
    ASSERT_TRUE(app.reaches(QStringLiteral("/otp")));
    // Read only after the code page appears, when the sandbox has issued a code for this number.
    const std::optional<QString> code = session.sandbox.service().sessions().lastOtpCode(mobileNumber);
    ASSERT_TRUE(code.has_value());
    typeIntoFocus(*code);
    app.find<QPushButton>(QStringLiteral("otpVerifyButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return app.user().has_value(); }));
}

} // namespace dovrenta::test
