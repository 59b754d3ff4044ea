#include "app/dovrenta_app.h"

#include "app/route_screens.h"
#include "core/deeplink/app_link_intent_controller.h"
#include "core/deeplink/shared_location_intent_controller.h"
#include "core/feedback/feedback_messenger.h"
#include "core/feedback/root_navigator_key.h"
#include "core/localization/api_message_texts.h"
#include "core/localization/app_localization_providers.h"
#include "core/state/providers.h"
#include "features/auth/application/auth_controller.h"
#include "features/help/presentation/help_docs_floating_button.h"
#include "features/tenant/application/tenant_controller.h"
#include "shared/router/route_names.h"
#include "shared/router/router_view.h"
#include "shared/theme/app_theme_switcher.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_mode_repository.h"
#include "shared/widgets/app_page.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/offline_status_banner.h"
#include "shared/widgets/shell_services.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// The strip above every page while the demo restaurant is selected.
class DemoBanner : public QLabel {
public:
    DemoBanner()
        : QLabel(QString::fromUtf8(DovrentaApp::demoBannerText))
    {
        setObjectName(QStringLiteral("demoBanner"));
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setContentsMargins(16, 8, 16, 8);
        QFont font = this->font();
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        setFont(font);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeColors& colors = ThemeColors::of(this);
        QPainter painter(this);
        painter.fillRect(rect(), colors.surfaceContainer);
        painter.setPen(colors.onSurface);
        painter.drawText(contentsRect(), int(Qt::AlignCenter | Qt::TextWordWrap), text());
    }
};

QString routeParameter(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

DovrentaApp::DovrentaApp(ShellServices& shell, QWidget* parent)
    : QWidget(parent)
    , shell_(shell)
    , scope_(new ConsumerScope(shell.container(), this))
    , navigator_(nullptr)
    , demoBanner_(new DemoBanner)
    , offlineBanner_(nullptr)
    , messenger_(nullptr)
{
    // The theme follows the stored mode; the desktop's own while it loads.
    theme_ = std::make_unique<AppThemeSwitcher>(*qApp);
    scope_->bind(themeModeProvider, [this](const AsyncValue<ThemeMode>& mode) {
        theme_->setMode(mode.hasValue() && !mode.isLoading() ? mode.value() : ThemeMode::system);
    });
    // Its font puts the script of the language first. It follows the texts
    // before any page or widget made below does: the texts of a new language
    // are never measured with the font of the one before.
    scope_->bind(activeTranslationsProvider, [this](const AppTranslations& texts) {
        theme_->setLanguage(AppTranslations::languagePart(texts.localeCode()));
    });
    navigator_ = new RouterView(
        shell.router(), [&shell](const RouteEntry& entry) { return buildRouteScreen(shell, entry); });

    setObjectName(QStringLiteral("dovrentaApp"));
    setWindowTitle(QStringLiteral("Dovrenta"));
    auto* pages = new QWidget;
    auto* column = new QVBoxLayout(pages);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(demoBanner_);
    column->addWidget(navigator_, 1);
    offlineBanner_
        = new OfflineStatusBanner(pages, shell_.offlineSync().actions(), scope_->read(dialogsProvider));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(offlineBanner_);

    appRootNavigatorKey.attach(navigator_);
    // Over every page, the button that brings back minimised help.
    new HelpDocsFloatingButton(shell_, this);
    messenger_ = new FeedbackMessenger(
        this,
        [this](const QString& key, const QString& fallback) {
            return scope_->read(activeTranslationsProvider).t(key, fallback);
        },
        [this](const QString& message) {
            return translatedApiMessage(scope_->read(activeTranslationsProvider), message);
        });
    // A failure often raises both: the offline notice and the toast stay readable side by side.
    messenger_->keepClearOf(offlineBanner_->notice());

    scope_->bind(tenantControllerProvider,
        [this](const TenantState& tenant) { demoBanner_->setVisible(tenant && tenant->isDemo()); });

    // A table link opens the table's details, after sign-in when nobody is signed in.
    scope_->listen(appLinkIntentControllerProvider,
        [this](const AppLinkIntentState& previous, const AppLinkIntentState& next) {
            if (next.tableId && next.revision != previous.revision) {
                openTableLink(*next.tableId);
            }
        });
    // A shared location likewise, for the role that takes it.
    scope_->listen(sharedLocationIntentControllerProvider,
        [this](const SharedLocationIntentState& previous, const SharedLocationIntentState& next) {
            if (next.location && next.sequence != previous.sequence) {
                openSharedLocation(*next.location);
            }
        });
    const auto user = scope_->read(authControllerProvider);
    userId_ = user ? std::optional<QString>(user->id) : std::nullopt;
    scope_->listen(authControllerProvider,
        [this](const std::optional<AppUser>&, const std::optional<AppUser>& next) { followUser(next); });

    scope_->bind(activeTranslationsProvider,
        [this](const AppTranslations& texts) { offlineBanner_->setTexts(texts); });
    OfflineSync& offline = shell_.offlineSync();
    offlineBanner_->setStatus(offline.status());
    connect(&offline, &OfflineSync::statusChanged, this,
        [this, &offline] { offlineBanner_->setStatus(offline.status()); });
}

DovrentaApp::~DovrentaApp()
{
    appRootNavigatorKey.attach(nullptr);
}

void DovrentaApp::openTableLink(const QString& tableId)
{
    if (!scope_->read(authControllerProvider)) {
        shell_.router().go(RouteNames::login);
        return;
    }
    shell_.container().read(appLinkIntentControllerProvider.notifier()).clear();
    // The page shown may hold work (a cart, a sheet with typed input): it is asked first, as for the
    // navigation.
    leavePageThen(navigator_->currentPage(), [this, tableId] {
        shell_.router().go(RouteNames::tableDetails, { { routeParameter("tableId"), tableId } });
    });
}

void DovrentaApp::openSharedLocation(const SharedMapLocation& location)
{
    const std::optional<AppUser> user = scope_->read(authControllerProvider);
    if (!user) {
        shell_.router().go(RouteNames::login);
        return;
    }
    shell_.container().read(sharedLocationIntentControllerProvider.notifier()).clear();
    const QString route
        = user->role == AppRole::deliveryAgent ? RouteNames::sharedLocationOrderPicker : RouteNames::pos;
    leavePageThen(
        navigator_->currentPage(), [this, route, location] { shell_.router().go(route, {}, {}, location); });
}

void DovrentaApp::followUser(const std::optional<AppUser>& user)
{
    const std::optional<QString> id = user ? std::optional<QString>(user->id) : std::nullopt;
    const bool newUser = id && id != userId_;
    userId_ = id;
    if (!newUser) {
        return;
    }
    const AppLinkIntentState links = scope_->read(appLinkIntentControllerProvider);
    if (links.tableId) {
        openTableLink(*links.tableId);
    }
    const SharedLocationIntentState shared = scope_->read(sharedLocationIntentControllerProvider);
    if (shared.location) {
        openSharedLocation(*shared.location);
    }
}

void DovrentaApp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (permissionsAsked_) {
        return;
    }
    permissionsAsked_ = true;
    // Once per run, after the first frame, over whatever page is shown then.
    QTimer::singleShot(0, this, [this] {
        shell_.startupPermissions().requestStartupPermissions(appRootNavigatorKey.currentWidget());
    });
}

} // namespace dovrenta

#include "moc_dovrenta_app.cpp"
