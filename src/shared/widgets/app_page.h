#pragma once

#include "features/auth/data/app_user.h"
#include "shared/router/app_router.h"
#include "shared/theme/app_icons.h"
#include "shared/widgets/role_bottom_navigation.h"
#include "shared/widgets/role_navigation_rail.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;

namespace dovrenta {

class AppTranslations;
class BusyState;
class ConsumerScope;
class ElidedLabel;
class OfflineStatusBanner;
class RefreshablePageBody;
class ShellServices;

// What a screen hands the page frame.
struct AppPageOptions {
    // The English title, shown translated under "page.".
    QString title;
    // The body, top to bottom.
    QList<QWidget*> children;
    // The page's own top-bar actions, first of the frame's actions.
    QList<QWidget*> actions;
    // A Back control; the platform's back request then also means Back.
    bool showBack = false;
    // The route name the page counts under for the navigation highlight and
    // the help; by default the route that shows it.
    std::optional<QString> routeName;
    // Where Back goes when nothing can be popped.
    std::optional<QString> backRouteName;
    // The page's own refresh: enables pull-to-refresh and the top-bar Refresh.
    std::function<QCoro::Task<>()> onRefresh;
    // Asked before the user leaves the page through the navigation, Back or
    // the sign-out (work on it would be lost): true lets the page go.
    std::function<QCoro::Task<bool>()> mayLeave;
    // The body takes the whole width of a wide window, as a board on a large
    // screen does; otherwise it is a column of at most maxColumnWidth in the
    // middle of the body.
    bool fullWidth = false;
};

// The frame of every screen: from 900 px wide with a user signed in, the role
// sidebar beside a 72 px top bar and the body; narrower, a top bar, the body
// with the workspace banner and the role bottom bar. The top bar ends with the
// count of writes that have not reached the service yet (while there are any,
// before the actions so that they keep their place), the page's actions,
// Refresh (with an app data refresh), Help and Notifications.
// Back, the mouse's back button and Alt+Left go back as the page's route says.
class AppPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int wideMinWidth = 900;
    static constexpr int wideTopBarHeight = 72;
    static constexpr int narrowTopBarHeight = 64;
    static constexpr int maxColumnWidth = 1180;

    AppPage(ShellServices& shell, RouteEntry entry, AppPageOptions options, QWidget* parent = nullptr);
    ~AppPage() override;

    // An icon button for a page's own actions.
    static QToolButton* iconAction(AppIcon icon, const QString& tooltip);

    bool isWideLayout() const { return wide_; }
    // The route name of the route that shows the page, and the one it counts under.
    std::optional<QString> currentRouteName() const { return entry_.routeName(); }
    std::optional<QString> effectiveRouteName() const;
    QString shownTitle() const;
    // A page whose title comes from its data (a category's name) sets it
    // here; it is shown translated like the title it was given.
    void setTitle(const QString& title);

    // Back: pop, else the back route, else the list page of the path (once the page may be left).
    void goBack();
    // The platform's back request.
    void handleSystemBack();
    // Runs `go`, which leaves the page, once the sheets open over the window
    // are closed (each asking first when it holds typed input) and the page's
    // mayLeave agrees; nothing when either keeps the page.
    void leaveThen(std::function<void()> go);

    // Parts, for tests.
    RoleNavigationRail* sidebar() const { return sidebar_; }
    RoleBottomNavigation* bottomNavigation() const { return bottomNavigation_; }
    QToolButton* backButton() const { return backButton_; }
    QToolButton* refreshButton() const { return refreshButton_; }
    QToolButton* helpButton() const { return helpButton_; }
    QToolButton* notificationsButton() const { return notificationsButton_; }
    // How many writes wait to reach the service; hidden while none do.
    QWidget* unsentBadge() const { return unsentBadge_; }
    QToolButton* sidebarToggle() const { return sidebarToggle_; }
    RefreshablePageBody* body() const { return body_; }
    QWidget* workspaceBanner() const { return workspaceBanner_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    // The body's margins: the column in the middle of a wide body, and clear
    // of the offline notice where it lies over the body.
    void placeColumn();
    void keepClearOfNotice();
    void rebuildNavigation();
    void retranslate();
    void refreshFromTopBar();
    void showUnsentWrites();
    bool hasOwnRefreshAction() const;
    static QCoro::Task<bool> mayLeave(QPointer<QWidget> window, QPointer<AppPage> page);
    AppTranslations texts() const;
    std::optional<AppUser> user() const;

    ShellServices& shell_;
    RouteEntry entry_;
    AppPageOptions options_;
    ConsumerScope* scope_;
    BusyState* refreshing_;
    bool wide_ = false;
    bool askingToLeave_ = false;
    // The part of the body's height at its top or bottom that the notice covers.
    int noticeTop_ = 0;
    int noticeBottom_ = 0;
    QPointer<OfflineStatusBanner> banner_;

    QHBoxLayout* frame_;
    QWidget* topBar_;
    QHBoxLayout* topBarRow_;
    QWidget* topBarLine_; // a QFrame line
    QToolButton* sidebarToggle_;
    QToolButton* backButton_;
    ElidedLabel* title_;
    QToolButton* refreshButton_ = nullptr;
    QWidget* refreshSpinner_ = nullptr;
    QToolButton* helpButton_;
    QToolButton* notificationsButton_;
    QWidget* unsentBadge_;
    RefreshablePageBody* body_;
    QVBoxLayout* bodyColumn_;
    QWidget* column_;
    QWidget* workspaceBanner_;
    QPointer<RoleNavigationRail> sidebar_;
    QPointer<RoleBottomNavigation> bottomNavigation_;
};

// Leaves `page` (a router page: a screen with its frame, or a page without
// one) through its frame's leaveThen; a page without a frame goes at once.
void leavePageThen(QWidget* page, std::function<void()> go);

} // namespace dovrenta
