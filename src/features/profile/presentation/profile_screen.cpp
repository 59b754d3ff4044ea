#include "features/profile/presentation/profile_screen.h"

#include "core/offline/offline_queue_providers.h"
#include "core/state/run_action.h"
#include "core/sync/app_sync_controller.h"
#include "features/auth/application/auth_controller.h"
#include "features/profile/presentation/profile_account_card.h"
#include "features/profile/presentation/profile_queue_card.h"
#include "features/profile/presentation/profile_shortcuts.h"
#include "shared/router/app_routes.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/action_tile.h"
#include "shared/widgets/developer_credit_link.h"
#include "shared/widgets/language_picker.h"
#include "shared/widgets/language_picker_model.h"
#include "shared/widgets/queued_writes_texts.h"
#include "shared/widgets/section_header.h"
#include "shared/widgets/shell_services.h"
#include "shared/widgets/surface_card.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int gap = 12;

// An outlined button drawn in the theme's error colour, text and border.
class ErrorOutlinedButton : public QPushButton {
public:
    ErrorOutlinedButton(const QString& text, AppIcon icon)
        : QPushButton(text)
    {
        setButtonStyle(this, ButtonStyle::outlined);
        setIcon(AppIcons::icon(icon, &ThemeColors::error));
        restyle();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) {
            restyle();
        }
    }

private:
    void restyle()
    {
        // The application's palette: the button's own follows its style sheet.
        const QString color = ThemeColors::forPalette(QApplication::palette()).error.name();
        if (color != color_) {
            color_ = color;
            setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(color));
        }
    }

    QString color_;
};

} // namespace

ProfileScreen::ProfileScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : AppScreen(shell, entry, { .title = QStringLiteral("Menu"), .showBack = false }, parent)
{
    const auto rebuildOnChange = [this](const auto&, const auto&) { rebuild(); };
    scope().listen(authControllerProvider, rebuildOnChange);
    scope().listen(
        appSyncControllerProvider.select([](const AppSyncState& state) { return state.lastSyncedAt(); }),
        rebuildOnChange);
    scope().listen(
        appSyncControllerProvider.select([](const AppSyncState& state) { return state.isOffline; }),
        rebuildOnChange);
    scope().listen(queueSummaryProvider, rebuildOnChange);
    rebuild();
}

QString ProfileScreen::editRouteName(const std::optional<AppUser>& user)
{
    return !user || user->role == AppRole::deliveryAgent ? RouteNames::deliveryProfileEdit
                                                         : RouteNames::adminProfileEdit;
}

QString ProfileScreen::lastSyncText(
    const AppTranslations& texts, const std::optional<QDateTime>& lastSyncedAt)
{
    // The month's name in the selected language.
    const QString time = lastSyncedAt && lastSyncedAt->isValid()
        ? texts.locale().toString(lastSyncedAt->toLocalTime(), QStringLiteral("dd MMM yyyy, hh:mm AP"))
        : texts.t("sync.not_synced_yet", "Not synced yet");
    return texts.t("sync.last_sync", "Last sync: {time}").replace(QLatin1String("{time}"), time);
}

void ProfileScreen::rebuild()
{
    // The old content may be running the event that led here (a language
    // chosen in its selector): it goes once that event is over.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = buildContent();
    body()->addWidget(content_);
}

QWidget* ProfileScreen::buildContent()
{
    const std::optional<AppUser> user = scope().read(authControllerProvider);
    const std::optional<QDateTime> lastSyncedAt = scope().read(appSyncControllerProvider).lastSyncedAt();
    const AppTranslations texts = this->texts();
    const QString editRoute = editRouteName(user);
    AppRouter& router = this->router();
    const auto goTo = [&router](QString routeName) { return [&router, routeName] { router.go(routeName); }; };

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto add = [column](QWidget* widget) {
        column->addWidget(widget);
        column->addSpacing(gap);
    };

    // The session is called an offline preview only while the device is offline.
    const bool offline = scope().read(appSyncControllerProvider).isOffline;
    add(new SectionHeader(texts, texts.t("profile.account.title", "Account"),
        offline ? texts.t("profile.account.subtitle", "Current offline preview session")
                : texts.t("profile.account.subtitle_online", "Current session")));
    auto* card = new ProfileAccountCard(texts, user, goTo(editRoute));
    card->setObjectName(QStringLiteral("profileAccountCard"));
    add(card);

    const QueueSummary queue = scope().read(queueSummaryProvider);
    if (!queue.isEmpty()) {
        add(new ProfileQueueCard(texts, queue, user && mayDiscardOthersWrites(*user),
            [this](const QList<QueuedWrite>& chosen) { discard(chosen); }));
    }

    // Tiles leave their own gap after them.
    if (user) {
        for (const ProfileShortcut& shortcut : profileShortcuts(*user)) {
            column->addWidget(new ActionTile(texts, texts.t(shortcut.titleKey, shortcut.title),
                texts.t(shortcut.subtitleKey, shortcut.subtitle), shortcut.icon, goTo(shortcut.routeName)));
        }
    }
    column->addWidget(new ActionTile(texts, texts.t("profile.title", "Profile"),
        texts.t("profile.link.profile", "View and edit your account details"), AppIcon::person,
        goTo(editRoute)));
    column->addWidget(new ActionTile(texts, texts.t("profile.phone_changes.title", "Phone number changes"),
        texts.t("profile.phone_changes.subtitle",
            "Later flow requires OTP verification for current and new numbers."),
        AppIcon::shield, goTo(editRoute)));

    ProviderContainer& container = this->container();
    auto* language = new AppLanguageSelector(container.read(dialogsProvider),
        { .showIcon = true, .showSubtitle = true }, [&container] { return languagePickerModel(container); });
    language->followLanguages(container);
    add(new SurfaceCard(language));

    column->addWidget(new ActionTile(texts, texts.t("profile.app_version", "App version"),
        QString::fromLatin1(appVersion), AppIcon::info, {}));

    auto* logout = new ErrorOutlinedButton(texts.t("auth.logout", "Logout"), AppIcon::logout);
    logout->setObjectName(QStringLiteral("profileLogout"));
    connect(logout, &QPushButton::clicked, this, [this] { shell().pageActions().requestSignOut(this); });
    add(logout);

    auto* lastSync = new QLabel(lastSyncText(texts, lastSyncedAt));
    lastSync->setObjectName(QStringLiteral("profileLastSync"));
    setTextStyle(lastSync, TextStyle::bodySmall, TextTone::variant);
    lastSync->setAlignment(Qt::AlignHCenter);
    lastSync->setTextFormat(Qt::PlainText);
    add(lastSync);

    column->addWidget(new DeveloperCreditLink(texts), 0, Qt::AlignHCenter);
    return content;
}

void ProfileScreen::discard(const QList<QueuedWrite>& writes)
{
    run(
        dialogs().confirm(this, discardConfirmation(writes, texts())),
        [this, ids = idsOf(writes)](bool confirmed) {
            if (confirmed) {
                runBusy(
                    container().read(offlineQueueRepositoryProvider)->discard(ids), [] {},
                    logFailure("Discarding queued changes"));
            }
        },
        logFailure("Discarding queued changes"));
}

} // namespace dovrenta

#include "moc_profile_screen.cpp"
