#pragma once

#include "core/utils/map_coordinates.h"
#include "features/auth/data/app_user.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace dovrenta {

class AppRouter;
class AppThemeSwitcher;
class ConsumerScope;
class FeedbackMessenger;
class OfflineStatusBanner;
class RouterView;
class ShellServices;

// The root view: the router's pages under the demo banner, the offline banner
// over them, the messenger of toasts and snack bars, the theme that follows
// the stored mode, and the navigation that outside events start: a table link
// opens the table, a shared location the shared-location order picker for a
// delivery agent and the POS for any other role (each after sign-in when
// nobody is signed in).
class DovrentaApp : public QWidget {
    Q_OBJECT

public:
    static constexpr char demoBannerText[]
        = "Halvri Tamsek demo \u00b7 Read-only. Changes and payments are disabled.";

    explicit DovrentaApp(ShellServices& shell, QWidget* parent = nullptr);
    ~DovrentaApp() override;

    RouterView* navigator() const { return navigator_; }
    QLabel* demoBanner() const { return demoBanner_; }
    OfflineStatusBanner* offlineBanner() const { return offlineBanner_; }

    // The two navigation steps of outside events.
    void openTableLink(const QString& tableId);
    void openSharedLocation(const SharedMapLocation& location);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followUser(const std::optional<AppUser>& user);

    ShellServices& shell_;
    ConsumerScope* scope_;
    RouterView* navigator_;
    QLabel* demoBanner_;
    OfflineStatusBanner* offlineBanner_;
    FeedbackMessenger* messenger_;
    std::unique_ptr<AppThemeSwitcher> theme_;
    std::optional<QString> userId_;
    bool permissionsAsked_ = false;
};

} // namespace dovrenta
