#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace dovrenta {

struct ConfirmationTexts {
    QString title;
    QString message;
    QString cancelLabel;
    QString confirmLabel;
};

// A window-modal question over `context`'s window: title, message, a text
// button that answers no and a filled button that answers yes. Closing it any
// other way answers no, and so does a context that is gone.
QCoro::Task<bool> showConfirmationDialog(QPointer<QWidget> context, ConfirmationTexts texts);

// Object names of the dialog's parts, for tests.
inline constexpr char confirmationDialogName[] = "confirmationDialog";
inline constexpr char confirmationCancelName[] = "confirmationCancel";
inline constexpr char confirmationConfirmName[] = "confirmationConfirm";

} // namespace dovrenta
