#pragma once

#include "core/permissions/permission_prompts.h"

class QDialog;

namespace dovrenta {

// The media permission dialogs as window-modal dialogs over the context's
// window, in the theme's looks.
class PermissionDialogs final : public PermissionPrompts {
public:
    QCoro::Task<bool> showExplanation(QPointer<QWidget> context, PermissionExplanation texts) override;
    QCoro::Task<bool> showBlockedPrompt(QPointer<QWidget> context, PermissionBlockedPrompt texts) override;

    // Object names of the dialogs' parts, for tests.
    static constexpr char explanationDialogName[] = "permissionExplanationDialog";
    static constexpr char blockedDialogName[] = "permissionBlockedDialog";
    static constexpr char allowButtonName[] = "permissionAllowButton";
    static constexpr char closeButtonName[] = "permissionCloseButton";
    static constexpr char cancelButtonName[] = "permissionCancelButton";
    static constexpr char openSettingsButtonName[] = "permissionOpenSettingsButton";
};

// Opens `dialog` and resumes with its result once it is finished; with
// QDialog::Rejected when it is destroyed before that. The dialog is deleted
// after it finished.
QCoro::Task<int> showDialog(QDialog* dialog);

} // namespace dovrenta
