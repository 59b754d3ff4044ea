#pragma once

#include "shared/widgets/offline_status_banner.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

class QWidget;

namespace dovrenta {

class AppRouter;
class ProviderContainer;
class ShellServices;
struct RouteEntry;

// What the page frame starts from its top bar and its account menu.
class PageActions {
public:
    virtual ~PageActions() = default;

    // Invalidates the app's cached data, retries the failed writes first and
    // pulls the role's resources, then runs the page's own refresh; fails with
    // the first failure, or when any pull of either did not arrive.
    virtual QCoro::Task<> refreshAppData(std::function<QCoro::Task<>()> pageRefresh) = 0;
    // Opens the help for a route name and a translated page title.
    virtual void showHelp(QWidget* from, const QString& routeName, const QString& title) = 0;
    // The sign-out the user asked for; it asks first when unsynced work would
    // wait in this device, and goes to the sign-in page once it is under way.
    virtual void requestSignOut(QWidget* from) = 0;
};

// What the offline banner shows, and what its action starts.
class OfflineSync : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual OfflineBannerStatus status() const = 0;
    virtual OfflineBannerActions actions() = 0;

Q_SIGNALS:
    void statusChanged();
};

// The camera and photo access that the root view asks for once per run.
class StartupPermissions {
public:
    virtual ~StartupPermissions() = default;

    // Asks for camera and photo access over `context`.
    virtual void requestStartupPermissions(QWidget* context) = 0;
};

// What the root view, the page frame and the screens are handed: the provider
// container (the signed-in user, the texts and every other state are read
// from it), the router, and the shell's actions, each a small interface that
// the application implements over its providers and tests fake.
class ShellServices {
public:
    // The screen that a feature builds for a route entry; none where the
    // route still shows a plain page.
    using ScreenBuilder = std::function<QWidget*(ShellServices&, const RouteEntry&)>;

    struct Services {
        PageActions& page;
        OfflineSync& offline;
        StartupPermissions& permissions;
        ScreenBuilder featureScreens = {};
    };

    ShellServices(ProviderContainer& container, AppRouter& router, Services services)
        : container_(container)
        , router_(router)
        , services_(std::move(services))
    { }

    ProviderContainer& container() const { return container_; }
    AppRouter& router() const { return router_; }
    PageActions& pageActions() const { return services_.page; }
    OfflineSync& offlineSync() const { return services_.offline; }
    StartupPermissions& startupPermissions() const { return services_.permissions; }

    QWidget* featureScreen(const RouteEntry& entry)
    {
        return services_.featureScreens ? services_.featureScreens(*this, entry) : nullptr;
    }

private:
    ProviderContainer& container_;
    AppRouter& router_;
    Services services_;
};

} // namespace dovrenta
