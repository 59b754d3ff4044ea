#pragma once

#include "app/router/app_router.h"
#include "features/auth/data/app_user.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace dovrenta {

class AppPage;
class AppTranslations;
class ConsumerScope;
class ShellServices;

// The account and menu page of every signed-in user: the account card, the
// role's shortcuts, the profile tiles, the language, the version, Logout and
// the last sync. It keeps no state: it lays its content out again whenever
// the signed-in user, the last sync time or the language changes.
class ProfileScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr char appVersion[] = "1.0.0";

    ProfileScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    // The route of the profile editor for the user.
    static QString editRouteName(const std::optional<AppUser>& user);
    // "Last sync: <time>" with the time in local time as "dd MMM yyyy, hh:mm AM",
    // or "Not synced yet".
    static QString lastSyncText(const AppTranslations& texts, const std::optional<QDateTime>& lastSyncedAt);

    AppPage* page() const { return page_; }
    // The content as laid out now, for tests.
    QWidget* content() const { return content_; }

private:
    void rebuild();
    QWidget* buildContent();

    ShellServices& shell_;
    ConsumerScope* scope_;
    AppPage* page_;
    QVBoxLayout* holder_;
    QPointer<QWidget> content_;
};

} // namespace dovrenta
