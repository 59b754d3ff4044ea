#include "features/splash/presentation/splash_screen.h"

#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/theme/theme_style.h"
#include "core/api/api_diagnostics_logger.h"
#include "core/api/time_limit.h"
#include "core/state/providers.h"
#include "core/sync/app_sync_controller.h"
#include "core/utils/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/tenant/application/tenant_controller.h"
#include "shared/widgets/dovrenta_mark.h"
#include "shared/widgets/progress_spinner.h"
#include "shared/widgets/shell_services.h"

#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QHBoxLayout>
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
    return Json{{"error", describeException(error).toStdString()}, {"stack_trace", ""}};
}

QLabel* whiteLabel(const QString& css)
{
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { background: transparent; %1 }").arg(css));
    return label;
}

} // namespace

QLinearGradient brandGradient(const QRectF& area)
{
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0.0, QColor(0xFF153D30));
    gradient.setColorAt(0.5, QColor(0xFF254837));
    gradient.setColorAt(1.0, QColor(0xFF101D18));
    return gradient;
}

SplashScreen::SplashScreen(ShellServices& shell, QWidget* parent)
    : QWidget(parent)
    , shell_(shell)
    , spinner_(new ProgressSpinner(spinnerSize))
    , subtitle_(whiteLabel(QStringLiteral("color: rgba(255, 255, 255, 82%); font-size: 15px;")))
    , notice_(whiteLabel(QStringLiteral("color: rgba(255, 255, 255, 90%); font-size: 15px; font-weight: 700;")))
    , tryAgain_(new QPushButton)
{
    setObjectName(QStringLiteral("splashScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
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

    connect(&shell_, &ShellServices::changed, this, &SplashScreen::retranslate);
    retranslate();
    showState();
    startAfterDelay();
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), brandGradient(rect()));
}

QCoro::Task<> SplashScreen::startAfterDelay()
{
    QPointer<SplashScreen> self(this);
    auto waiting = Clock::current().sleep(startDelay);
    co_await std::move(waiting);
    if (self) {
        auto starting = startUp();
        co_await std::move(starting);
    }
}

QCoro::Task<> SplashScreen::startUp()
{
    // Nobody awaits this run: every failure ends here.
    QPointer<SplashScreen> self(this);
    try {
        auto restoring = restoreSession();
        if (!co_await std::move(restoring) || !self) {
            co_return;
        }
        const std::optional<AppUser> user = shell_.container().read(authControllerProvider);
        if (!user) {
            shell_.router().go(RouteNames::login);
            co_return;
        }
        AppSyncController& sync = shell_.container().read(appSyncControllerProvider.notifier());
        auto checkingNetwork = sync.refreshOfflineStatus();
        const bool offline = co_await std::move(checkingNetwork);
        if (!self) {
            co_return;
        }
        auto checkingData =
            shell_.container().read(appSyncControllerProvider.notifier()).hasAnyLocalDataForRole(user->role);
        const bool hasLocalData = co_await std::move(checkingData);
        if (!self) {
            co_return;
        }
        if (!offline || hasLocalData) {
            // The role alone chooses, as after a sign-in with a code.
            shell_.router().go(roleStartRouteName(user->role));
            co_return;
        }
        busy_ = false;
        offlineNotice_ = true;
        showState();
    } catch (...) {
        // The local store could not be asked: the start screen shows what it can.
        qWarning().noquote() << "Start-up check failed:" << describeException(std::current_exception());
        if (self) {
            if (const auto user = shell_.container().read(authControllerProvider)) {
                shell_.router().go(roleStartRouteName(user->role));
            } else {
                shell_.router().go(RouteNames::login);
            }
        }
    }
}

QCoro::Task<bool> SplashScreen::restoreSession()
{
    QPointer<SplashScreen> self(this);
    ProviderContainer& container = shell_.container();
    std::exception_ptr failure;
    try {
        auto hydrating = container.read(tenantControllerProvider.notifier()).hydrate();
        co_await std::move(hydrating);
        if (!self) {
            co_return false;
        }
        if (!container.read(tenantControllerProvider)) {
            shell_.router().go(RouteNames::login);
            co_return false;
        }
        auto refreshing = container.read(tenantControllerProvider.notifier()).refresh();
        co_await std::move(refreshing);
        if (!self) {
            co_return false;
        }
        auto restoring = withTimeLimit(container.read(authControllerProvider.notifier()).hydrateSession(),
                                       sessionRestoreLimit);
        co_await std::move(restoring);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return false;
    }
    if (failure) {
        ApiDiagnosticsLogger::logEvent(QStringLiteral("Splash session restoration failed"), failureContext(failure));
        try {
            auto clearing = withTimeLimit(container.read(authControllerProvider.notifier()).clearInvalidSession(),
                                          sessionCleanupLimit);
            co_await std::move(clearing);
        } catch (...) {
            ApiDiagnosticsLogger::logEvent(QStringLiteral("Splash session cleanup failed"),
                                           failureContext(std::current_exception()));
        }
    }
    co_return static_cast<bool>(self);
}

void SplashScreen::tryAgain()
{
    busy_ = true;
    offlineNotice_ = false;
    showState();
    startUp();
}

void SplashScreen::showState()
{
    spinner_->setVisible(busy_);
    notice_->setVisible(offlineNotice_);
    tryAgain_->setVisible(offlineNotice_);
}

void SplashScreen::retranslate()
{
    const AppTranslations texts = shell_.texts();
    subtitle_->setText(texts.t(QStringLiteral("app.splash.subtitle"), QStringLiteral("Hotel parcel operations")));
    notice_->setText(texts.t(QStringLiteral("sync.first_run_offline"),
                             QStringLiteral("Connect to the internet once to load your delivery data on this device.")));
    tryAgain_->setText(texts.t(QStringLiteral("common.try_again"), QStringLiteral("Try again")));
}

} // namespace dovrenta
