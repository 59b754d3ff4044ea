#include "features/profile/presentation/profile_screen.h"

#include "app/router/app_routes.h"
#include "app/theme/theme_style.h"
#include "core/state/consumer_scope.h"
#include "core/sync/app_sync_controller.h"
#include "features/auth/application/auth_controller.h"
#include "features/profile/presentation/profile_account_card.h"
#include "features/profile/presentation/profile_shortcuts.h"
#include "shared/widgets/action_tile.h"
#include "shared/widgets/app_page.h"
#include "shared/widgets/developer_credit_link.h"
#include "shared/widgets/language_picker.h"
#include "shared/widgets/language_picker_model.h"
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
    : QWidget(parent)
    , shell_(shell)
    , scope_(new ConsumerScope(shell.container(), this))
{
    auto* holder = new QWidget;
    holder_ = new QVBoxLayout(holder);
    holder_->setContentsMargins(0, 0, 0, 0);
    page_ = new AppPage(shell, entry, {.title = QStringLiteral("Menu"), .children = {holder}, .showBack = false});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);

    scope_->listen(authControllerProvider, [this](const auto&, const auto&) { rebuild(); });
    scope_->listen(appSyncControllerProvider.select([](const AppSyncState& state) { return state.lastSyncedAt(); }),
                   [this](const auto&, const auto&) { rebuild(); });
    connect(&shell_, &ShellServices::changed, this, &ProfileScreen::rebuild);
    rebuild();
}

QString ProfileScreen::editRouteName(const std::optional<AppUser>& user)
{
    return !user || user->role == AppRole::deliveryAgent ? RouteNames::deliveryProfileEdit
                                                         : RouteNames::adminProfileEdit;
}

QString ProfileScreen::lastSyncText(const AppTranslations& texts, const std::optional<QDateTime>& lastSyncedAt)
{
    // English month names and AM/PM, whatever the language.
    const QString time = lastSyncedAt && lastSyncedAt->isValid()
        ? QLocale::c().toString(lastSyncedAt->toLocalTime(), QStringLiteral("dd MMM yyyy, hh:mm AP"))
        : texts.t(QStringLiteral("sync.not_synced_yet"), QStringLiteral("Not synced yet"));
    return texts.t(QStringLiteral("sync.last_sync"), QStringLiteral("Last sync: {time}"))
        .replace(QLatin1String("{time}"), time);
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
    holder_->addWidget(content_);
}

QWidget* ProfileScreen::buildContent()
{
    const std::optional<AppUser> user = scope_->read(authControllerProvider);
    const std::optional<QDateTime> lastSyncedAt = scope_->read(appSyncControllerProvider).lastSyncedAt();
    const AppTranslations texts = shell_.texts();
    const QString editRoute = editRouteName(user);
    AppRouter& router = shell_.router();
    const auto goTo = [&router](QString routeName) { return [&router, routeName] { router.go(routeName); }; };
    const auto tr = [&texts](const char* key, const char* english) {
        return texts.t(QString::fromLatin1(key), QString::fromUtf8(english));
    };

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto add = [column](QWidget* widget) {
        column->addWidget(widget);
        column->addSpacing(gap);
    };

    add(new SectionHeader(texts, tr("profile.account.title", "Account"),
                          tr("profile.account.subtitle", "Current offline preview session")));
    auto* card = new ProfileAccountCard(texts, user, goTo(editRoute));
    card->setObjectName(QStringLiteral("profileAccountCard"));
    add(card);

    // Tiles leave their own gap after them.
    if (user) {
        for (const ProfileShortcut& shortcut : profileShortcuts(user->role)) {
            column->addWidget(new ActionTile(texts, texts.t(shortcut.titleKey, shortcut.title),
                                             texts.t(shortcut.subtitleKey, shortcut.subtitle), shortcut.icon,
                                             goTo(shortcut.routeName)));
        }
    }
    column->addWidget(new ActionTile(texts, tr("profile.title", "Profile"),
                                     tr("profile.link.profile", "View and edit your account details"), AppIcon::person,
                                     goTo(editRoute)));
    column->addWidget(new ActionTile(
        texts, tr("profile.phone_changes.title", "Phone number changes"),
        tr("profile.phone_changes.subtitle", "Later flow requires OTP verification for current and new numbers."),
        AppIcon::shield, goTo(editRoute)));

    ProviderContainer& container = shell_.container();
    auto* languageCard = new SurfaceCard(new AppLanguageSelector(
        {.showIcon = true, .showSubtitle = true}, [&container] { return languagePickerModel(container); }));
    add(languageCard);

    column->addWidget(new ActionTile(texts, tr("profile.app_version", "App version"), QString::fromLatin1(appVersion),
                                     AppIcon::info, {}));

    auto* logout = new ErrorOutlinedButton(tr("auth.logout", "Logout"), AppIcon::logout);
    logout->setObjectName(QStringLiteral("profileLogout"));
    connect(logout, &QPushButton::clicked, this, [this] { shell_.requestSignOut(this); });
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

} // namespace dovrenta
