#pragma once

#include "shared/widgets/dialogs.h"

namespace dovrenta {

// The dialogs in the theme's looks: confirmations and the file and print
// dialogs window-modal over the context's window, sheets as the theme's
// bottom sheet over it. Escape closes each; the first control has the focus.
class ThemedDialogs final : public Dialogs {
public:
    QCoro::Task<bool> confirm(QPointer<QWidget> context, ConfirmationTexts texts) override;
    QCoro::Task<std::optional<QString>> pickFile(QPointer<QWidget> context, FileRequest request) override;
    QCoro::Task<bool> print(QPointer<QWidget> context, std::shared_ptr<QPrinter> printer) override;

    // Object names of the confirmation and its buttons, for tests.
    static constexpr char confirmationName[] = "confirmationDialog";
    static constexpr char cancelName[] = "confirmationCancel";
    static constexpr char confirmName[] = "confirmationConfirm";

protected:
    QCoro::Task<std::any> showSheet(
        QPointer<QWidget> context, SheetBuilder build, SheetOptions options) override;
};

} // namespace dovrenta
