#pragma once

#include "core/localization/app_translations.h"
#include "shared/widgets/dialogs.h"

#include <functional>

namespace dovrenta {

// The dialogs in the theme's looks: confirmations and the file and print
// dialogs window-modal over the context's window, sheets as the theme's
// bottom sheet over it. Escape closes each; the first control has the focus.
// A sheet with typed input asks in the texts of `texts()` before it is
// dismissed.
class ThemedDialogs final : public Dialogs {
public:
    explicit ThemedDialogs(
        std::function<AppTranslations()> texts = [] { return AppTranslations(QStringLiteral("en")); });

    QCoro::Task<bool> confirm(QPointer<QWidget> context, ConfirmationTexts texts) override;
    QCoro::Task<std::optional<QString>> pickFile(QPointer<QWidget> context, FileRequest request) override;
    QCoro::Task<bool> print(QPointer<QWidget> context, std::shared_ptr<QPrinter> printer) override;

    // Object names of the confirmation and its buttons, for tests.
    static constexpr char confirmationName[] = "confirmationDialog";
    static constexpr char cancelName[] = "confirmationCancel";
    static constexpr char confirmName[] = "confirmationConfirm";
    // The question before typed input in a sheet is thrown away.
    static constexpr char discardName[] = "discardTypedInput";
    static constexpr char keepName[] = "discardKeepEditing";
    static constexpr char discardConfirmName[] = "discardConfirm";

protected:
    QCoro::Task<std::any> showSheet(
        QPointer<QWidget> context, SheetBuilder build, SheetOptions options) override;

private:
    std::function<AppTranslations()> texts_;
};

} // namespace dovrenta
