#pragma once

#include "core/state/providers.h"
#include "shared/widgets/shell_services.h"

#include <memory>

namespace dovrenta {

class MediaPermissionService;

// The shell's services over the root provider container: keeps the long-lived
// services running for the whole run, and implements the shell's actions over
// the session controller, the sync controller and the offline queue counts,
// the language repository and the media permissions; the screens are the
// features' own.
class ContainerShellServices final : public OfflineSync,
                                     public PageActions,
                                     public StartupPermissions,
                                     public ShellServices {
    Q_OBJECT

public:
    ContainerShellServices(ProviderContainer& container, AppRouter& router, QObject* parent = nullptr);
    ~ContainerShellServices() override;

    QCoro::Task<> refreshAppData(std::function<QCoro::Task<>()> pageRefresh) override;
    void showHelp(QWidget* from, const QString& routeName, const QString& title) override;
    void requestSignOut(QWidget* from) override;
    OfflineBannerStatus status() const override;
    OfflineBannerActions actions() override;
    void requestStartupPermissions(QWidget* context) override;

private:
    // Signs out now and shows the sign-in page.
    void signOut();

    ConsumerScope* scope_;
    std::shared_ptr<MediaPermissionService> permissions_;
};

} // namespace dovrenta
