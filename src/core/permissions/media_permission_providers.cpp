#include "core/permissions/media_permission_providers.h"

#include "core/localization/app_localization_providers.h"
#include "core/permissions/desktop_permission_platform.h"
#include "core/permissions/permission_dialogs.h"

namespace dovrenta {

const Provider<std::shared_ptr<PermissionPlatform>> permissionPlatformProvider { "permissionPlatformProvider",
    [](Ref&) { return std::make_shared<DesktopPermissionPlatform>(); } };

const Provider<std::shared_ptr<PermissionPrompts>> permissionPromptsProvider { "permissionPromptsProvider",
    [](Ref&) { return std::make_shared<PermissionDialogs>(); } };

const Provider<std::shared_ptr<MediaPermissionService>> mediaPermissionServiceProvider {
    "mediaPermissionServiceProvider",
    [](Ref& ref) {
        // The texts are read when a dialog opens, through this build's Ref
        // while it lasts (the English set after that).
        auto texts = [&ref, lifetime = ref.lifetime()] {
            return lifetime ? ref.read(activeTranslationsProvider) : AppTranslations(QStringLiteral("en"));
        };
        return std::make_shared<MediaPermissionService>(
            ref.watch(permissionPlatformProvider), ref.watch(permissionPromptsProvider), std::move(texts));
    }
};

} // namespace dovrenta
