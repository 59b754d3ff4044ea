#pragma once

#include "core/permissions/media_permission_service.h"
#include "core/state/providers.h"

#include <memory>

namespace dovrenta {

// The platform's permission service: the desktop's answers.
extern const Provider<std::shared_ptr<PermissionPlatform>> permissionPlatformProvider;

// The explanation and blocked dialogs.
extern const Provider<std::shared_ptr<PermissionPrompts>> permissionPromptsProvider;

// The one MediaPermissionService of the run (its start-up request happens once
// per run); its dialogs show the texts of the language selected at the time.
extern const Provider<std::shared_ptr<MediaPermissionService>> mediaPermissionServiceProvider;

} // namespace dovrenta
