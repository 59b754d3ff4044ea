/*
 * Leads from launch to the login or to the start screen of the user's role through a chain of
 * asynchronous steps: a delay, loading the tenant, refreshing it, restoring the session and
 * choosing the route. Each step starts the next from its success callback. A failure in the tenant
 * or session steps goes to clearSession(), which continues with the route choice even if the
 * cleanup fails. The one stop on the way is a signed-in user who is offline without local data:
 * the screen stays, and Try again restarts the chain at the tenant.
 */
#include "features/splash/presentation/splash_screen.h"

#include "core/api/api_diagnostics_logger.h"
#include "core/api/time_limit.h"
#include "core/state/providers.h"
#include "core/sync/app_sync_controller.h"
#include "core/utils/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/tenant/application/tenant_controller.h"
#include "shared/router/app_router.h"
#include "shared/router/app_routes.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/dovrenta_mark.h"
#include "shared/widgets/progress_spinner.h"
#include "shared/widgets/shell_services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int markSize = 82;
constexpr int spinnerSize = 24;
constexpr int noticeWidth = 360;

// The error's text, and its stack trace where the error carries one (C++
// exceptions carry none).
Json failureContext(std::exception_ptr error)
{
    return Json { { "error", describeException(error).toStdString() }, { "stack_trace", "" } };
}

QLabel* whiteLabel(const QString& css)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // The transparent background lets the gradient painted by the screen show through behind the
    // text.
    label->setStyleSheet(QStringLiteral("QLabel { background: transparent; %1 }").arg(css));
    return label;
}

} // namespace

QLinearGradient brandGradient(const QRectF& area)
{
    // The end points are coordinates of `area`, so the gradient has to be made for the rectangle
    // being painted; one kept from an earlier size would end in the wrong place.
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0.0, QColor(0xFF153D30));
    gradient.setColorAt(0.5, QColor(0xFF254837));
    gradient.setColorAt(1.0, QColor(0xFF101D18));
    return gradient;
}

SplashScreen::SplashScreen(ShellServices& shell, QWidget* parent)
    : AppScreen(shell, parent)
    , spinner_(new ProgressSpinner(spinnerSize))
    , subtitle_(whiteLabel(QStringLiteral("color: rgba(255, 255, 255, 82%); font-size: 15px;")))
    , notice_(
          whiteLabel(QStringLiteral("color: rgba(255, 255, 255, 90%); font-size: 15px; font-weight: 700;")))
    , tryAgain_(new QPushButton)
{
    setObjectName(QStringLiteral("splashScreen"));
    QVBoxLayout* column = body();
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    column->addWidget(new DovrentaMark(markSize), 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto* name = whiteLabel(QStringLiteral("color: white; font-size: 34px; font-weight: 900;"));
    name->setText(QStringLiteral("Dovrenta"));
    column->addWidget(name);
    column->addSpacing(6);
    column->addWidget(subtitle_);
    column->addSpacing(28);

    spinner_->setObjectName(QStringLiteral("splashProgress"));
    spinner_->setColor(Qt::white);
    column->addWidget(spinner_, 0, Qt::AlignHCenter);

    notice_->setObjectName(QStringLiteral("splashOfflineNotice"));
    notice_->setMaximumWidth(noticeWidth);
    // Centred without an alignment flag, so that the wrapped lines get their height.
    notice_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* noticeRow = new QHBoxLayout;
    // The notice takes the width first, up to its maximum, and the stretches share the rest: a 600
    // px row leaves 240 px, 120 on each side.
    noticeRow->addStretch(0);
    noticeRow->addWidget(notice_, 1);
    noticeRow->addStretch(0);
    column->addLayout(noticeRow);
    column->addSpacing(16);
    tryAgain_->setObjectName(QStringLiteral("splashTryAgain"));
    setButtonStyle(tryAgain_, ButtonStyle::tonal);
    tryAgain_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    tryAgain_->setCursor(Qt::PointingHandCursor);
    connect(tryAgain_, &QPushButton::clicked, this, &SplashScreen::tryAgain);
    column->addWidget(tryAgain_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Connected before the first runBusy(), so that the busy changes of the whole chain reach
    // showState().
    connect(this, &AppScreen::busyChanged, this, &SplashScreen::showState);
    retranslate();
    runBusy(
        Clock::current().sleep(startDelay), [this] { startUp(); }, logFailure("The start-up delay"));
    showState();
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), brandGradient(rect()));
}

// The point where Try again enters the chain, skipping the delay.
void SplashScreen::startUp()
{
    runBusy(
        container().read(tenantControllerProvider.notifier()).hydrate(), [this] { refreshTenant(); },
        [this](std::exception_ptr failure) { clearSession(failure); });
}

void SplashScreen::refreshTenant()
{
    // The tenant is read after hydrate() has finished. Without one there is no session to restore,
    // so the login follows directly.
    if (!container().read(tenantControllerProvider)) {
        router().go(RouteNames::login);
        return;
    }
    runBusy(
        container().read(tenantControllerProvider.notifier()).refresh(), [this] { restoreSession(); },
        [this](std::exception_ptr failure) { clearSession(failure); });
}

void SplashScreen::restoreSession()
{
    // The time limit keeps a restore that hangs from holding the user on this screen. Any failure
    // reported here is handled like one of the tenant steps.
    runBusy(
        withTimeLimit(
            container().read(authControllerProvider.notifier()).hydrateSession(), sessionRestoreLimit),
        [this] { chooseRoute(); }, [this](std::exception_ptr failure) { clearSession(failure); });
}

void SplashScreen::clearSession(std::exception_ptr failure)
{
    ApiDiagnosticsLogger::logEvent(
        QStringLiteral("Splash session restoration failed"), failureContext(failure));
    runBusy(
        withTimeLimit(
            container().read(authControllerProvider.notifier()).clearInvalidSession(), sessionCleanupLimit),
        [this] { chooseRoute(); },
        [this](std::exception_ptr cleanupFailure) {
            ApiDiagnosticsLogger::logEvent(
                QStringLiteral("Splash session cleanup failed"), failureContext(cleanupFailure));
            // A failed cleanup must not end the chain, or the screen would stay without a way on.
            chooseRoute();
        });
}

void SplashScreen::chooseRoute()
{
    // Read anew, because both a restored and a cleared session arrive here; without a user the
    // login is the way on.
    const std::optional<AppUser> user = container().read(authControllerProvider);
    if (!user) {
        router().go(RouteNames::login);
        return;
    }
    const AppRole role = user->role;
    AppSyncController& sync = container().read(appSyncControllerProvider.notifier());
    const auto failed = [this](std::exception_ptr failure) { leaveAfterFailedCheck(failure); };
    runBusy(
        sync.refreshOfflineStatus(),
        [this, role, failed](bool offline) {
            // The notifier is read again since this runs after chooseRoute() has returned, when
            // its local reference is gone. Role and connection state are captured by value for the
            // same reason.
            runBusy(
                container().read(appSyncControllerProvider.notifier()).hasAnyLocalDataForRole(role),
                [this, role, offline](bool hasLocalData) {
                    // Online, the start screen opens whatever is stored; offline, it needs local
                    // data for this role. Only offline without data falls through to the notice.
                    if (!offline || hasLocalData) {
                        // The role alone chooses, as after a sign-in with a code.
                        router().go(roleStartRouteName(role));
                        return;
                    }
                    offlineNotice_ = true;
                },
                failed);
        },
        failed);
}

void SplashScreen::leaveAfterFailedCheck(std::exception_ptr failure)
{
    // The local store could not be asked: the start screen shows what it can.
    logFailure("Start-up check")(failure);
    // The user is looked up again instead of being passed in, because the checks ran
    // asynchronously and the session may have ended meanwhile.
    if (const auto user = container().read(authControllerProvider)) {
        router().go(roleStartRouteName(user->role));
    } else {
        router().go(RouteNames::login);
    }
}

void SplashScreen::tryAgain()
{
    // Cleared before the chain starts, so the next showState() hides the notice and the button.
    // With the button hidden, a second chain cannot be started beside the first.
    offlineNotice_ = false;
    startUp();
}

void SplashScreen::showState()
{
    // The spinner follows the running work and the other two the flag, so this can be called at
    // any time and in any state.
    spinner_->setVisible(isBusy());
    notice_->setVisible(offlineNotice_);
    tryAgain_->setVisible(offlineNotice_);
}

void SplashScreen::retranslate()
{
    subtitle_->setText(t("app.splash.subtitle", "Hotel parcel operations"));
    notice_->setText(t(
        "sync.first_run_offline", "Connect to the internet once to load your delivery data on this device."));
    tryAgain_->setText(t("common.try_again", "Try again"));
}

} // namespace dovrenta

#include "moc_splash_screen.cpp"
