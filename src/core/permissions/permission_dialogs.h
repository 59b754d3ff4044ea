#pragma once

#include "core/permissions/permission_prompts.h"

namespace dovrenta {

// The media permission dialogs as window-modal dialogs over the context's
// window, in the theme's looks.
class PermissionDialogs final : public PermissionPrompts {
public:
    QCoro::Task<bool> showExplanation(QPointer<QWidget> context, PermissionExplanation texts) override;
    QCoro::Task<bool> showBlockedPrompt(QPointer<QWidget> context, PermissionBlockedPrompt texts) override;
    QCoro::Task<bool> showNoCamera(QPointer<QWidget> context, NoCameraNotice texts) override;

    // Object names of the dialogs' parts, for tests.
    static constexpr char explanationDialogName[] = "permissionExplanationDialog";
    static constexpr char blockedDialogName[] = "permissionBlockedDialog";
    static constexpr char allowButtonName[] = "permissionAllowButton";
    static constexpr char closeButtonName[] = "permissionCloseButton";
    static constexpr char cancelButtonName[] = "permissionCancelButton";
    static constexpr char openSettingsButtonName[] = "permissionOpenSettingsButton";
    static constexpr char noCameraDialogName[] = "noCameraDialog";
    static constexpr char useFileButtonName[] = "noCameraUseFileButton";
};

} // namespace dovrenta
