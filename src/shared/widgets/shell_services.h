#pragma once

#include "core/localization/app_translations.h"
#include "features/auth/data/app_user.h"
#include "shared/widgets/offline_status_banner.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

class QWidget;

namespace dovrenta {

class AppRouter;
class ProviderContainer;
struct RouteEntry;

// What the page frame and the root view use of the session, the texts and the
// other subsystems, in one place: the signed-in user, the texts of the
// selected language, the app data refresh, the help browser, the language
// picker, the sign-out, the sync state and the start-up permission request.
// changed() tells the frames to lay themselves out again (another user,
// another language).
class ShellServices : public QObject {
    Q_OBJECT

public:
    ShellServices(ProviderContainer& container, AppRouter& router, QObject* parent = nullptr)
        : QObject(parent)
        , container_(container)
        , router_(router)
    {
    }

    ProviderContainer& container() const { return container_; }
    AppRouter& router() const { return router_; }

    virtual std::optional<AppUser> signedInUser() const = 0;
    virtual AppTranslations texts() const = 0;

    // Invalidates the app's cached data, retries the failed writes first and
    // pulls the role's resources; fails with the first failure.
    virtual QCoro::Task<> refreshAppData() = 0;
    // Opens the help for a route name and a translated page title.
    virtual void showHelp(QWidget* from, const QString& routeName, const QString& title) = 0;
    virtual void showLanguagePicker(QWidget* from) = 0;
    // The sign-out the user asked for; it asks first when unsynced work would
    // wait in this device, and goes to the sign-in page once it is under way.
    virtual void requestSignOut(QWidget* from) = 0;

    // What the offline banner shows, and what its action starts.
    virtual OfflineBannerStatus offlineStatus() const = 0;
    virtual OfflineBannerActions offlineActions() = 0;
    // Asks for camera and photo access once per run, over `context`.
    virtual void requestStartupPermissions(QWidget* context) = 0;

    // The screen that a feature builds for a route entry; none where the
    // route still shows a plain page.
    virtual QWidget* featureScreen(const RouteEntry&) { return nullptr; }

Q_SIGNALS:
    void changed();
    void offlineStatusChanged();

private:
    ProviderContainer& container_;
    AppRouter& router_;
};

} // namespace dovrenta
