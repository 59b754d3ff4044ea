#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace dovrenta {

// The texts of the dialog that explains why an access is needed.
struct PermissionExplanation {
    QString title;
    QString message;
    QString allowLabel;
    QString closeTooltip;

    bool operator==(const PermissionExplanation&) const = default;
};

// The texts of the dialog shown when the system has blocked an access for good.
struct PermissionBlockedPrompt {
    QString title;
    QString message;
    QString cancelLabel;
    QString openSettingsLabel;

    bool operator==(const PermissionBlockedPrompt&) const = default;
};

// The texts of the notice shown when the camera is asked for and the device
// has none.
struct NoCameraNotice {
    QString title;
    QString message;
    QString cancelLabel;
    QString useFileLabel;

    bool operator==(const NoCameraNotice&) const = default;
};

// The dialogs of the media permissions, shown over `context`. Tests answer
// them with a fake.
class PermissionPrompts {
public:
    virtual ~PermissionPrompts() = default;

    // True only when the user pressed the allow button; closing the dialog in
    // any other way, or the context going away, answers false.
    virtual QCoro::Task<bool> showExplanation(QPointer<QWidget> context, PermissionExplanation texts) = 0;
    // True when the user chose to open the settings.
    virtual QCoro::Task<bool> showBlockedPrompt(QPointer<QWidget> context, PermissionBlockedPrompt texts) = 0;
    // True when the user chose the image file instead of the camera.
    virtual QCoro::Task<bool> showNoCamera(QPointer<QWidget> context, NoCameraNotice texts) = 0;
};

} // namespace dovrenta
