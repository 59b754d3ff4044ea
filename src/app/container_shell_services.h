#pragma once

#include "core/state/providers.h"
#include "shared/widgets/shell_services.h"

#include <memory>

namespace dovrenta {

class MediaPermissionService;

// The shell's services over the root provider container: the session
// controller's user, the selected language's texts, the sync controller and
// the offline queue counts, the language repository and the media permissions.
class ContainerShellServices final : public ShellServices {
    Q_OBJECT

public:
    ContainerShellServices(ProviderContainer& container, AppRouter& router, QObject* parent = nullptr);
    ~ContainerShellServices() override;

    std::optional<AppUser> signedInUser() const override;
    AppTranslations texts() const override;
    QCoro::Task<> refreshAppData() override;
    void showHelp(QWidget* from, const QString& routeName, const QString& title) override;
    void showLanguagePicker(QWidget* from) override;
    void requestSignOut(QWidget* from) override;
    OfflineBannerStatus offlineStatus() const override;
    OfflineBannerActions offlineActions() override;
    void requestStartupPermissions(QWidget* context) override;
    QWidget* featureScreen(const RouteEntry& entry) override;

private:
    QCoro::Task<> signOut(QPointer<QWidget> from);

    ConsumerScope* scope_;
    std::shared_ptr<MediaPermissionService> permissions_;
};

} // namespace dovrenta
