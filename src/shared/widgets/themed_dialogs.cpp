/*
 * Opens dialogs and sheets as coroutines that suspend until the user is done with them. Each
 * checks its context first, since the widget may already be gone, and reports a missing one like a
 * refusal: false, no file or an empty value. Results that arrive through callbacks go into shared
 * state, which does not depend on the widget that delivered them.
 */
#include "shared/widgets/themed_dialogs.h"

#include "core/localization/app_localization_providers.h"
#include "core/utils/signal_or_destroyed.h"
#include "shared/theme/dialog_parts.h"
#include "shared/widgets/modal_bottom_sheet.h"

#include <QDialog>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace dovrenta {

ThemedDialogs::ThemedDialogs(std::function<AppTranslations()> texts)
    : texts_(std::move(texts))
{ }

QCoro::Task<bool> ThemedDialogs::confirm(QPointer<QWidget> context, ConfirmationTexts texts)
{
    if (!context) {
        co_return false;
    }
    QDialog* dialog = newQuestionDialog(context->window(),
        { confirmationName, texts.title, texts.message, cancelName, texts.cancelLabel, confirmName,
            texts.confirmLabel });
    auto showing = showDialog(dialog);
    co_return co_await std::move(showing) == QDialog::Accepted;
}

QCoro::Task<std::optional<QString>> ThemedDialogs::pickFile(QPointer<QWidget> context, FileRequest request)
{
    if (!context) {
        co_return std::nullopt;
    }
    auto* dialog = new QFileDialog(context->window(), request.title, request.directory);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(request.nameFilters);
    // Shared, so the choice can still be read after the wait even if the dialog has been deleted
    // by then.
    auto picked = std::make_shared<QStringList>();
    QObject::connect(
        dialog, &QFileDialog::filesSelected, dialog, [picked](const QStringList& files) { *picked = files; });
    auto showing = showDialog(dialog);
    const int result = co_await std::move(showing);
    if (result != QDialog::Accepted || picked->isEmpty()) {
        co_return std::nullopt;
    }
    co_return picked->first();
}

QCoro::Task<bool> ThemedDialogs::print(QPointer<QWidget> context, std::shared_ptr<QPrinter> printer)
{
    if (!context || !printer) {
        co_return false;
    }
    auto* dialog = new QPrintDialog(printer.get(), context->window());
    // The dialog keeps the printer it works on until it is gone.
    QObject::connect(dialog, &QObject::destroyed, [printer] {});
    auto showing = showDialog(dialog);
    co_return co_await std::move(showing) == QDialog::Accepted;
}

QCoro::Task<std::any> ThemedDialogs::showSheet(
    QPointer<QWidget> context, SheetBuilder build, SheetOptions options)
{
    if (!context) {
        co_return std::any();
    }
    auto answer = std::make_shared<std::any>();
    // Empty while build() runs, because the content must exist before the sheet can be opened; the
    // callback reaches the sheet through this holder later.
    auto shown = std::make_shared<QPointer<ModalBottomSheet>>();
    QWidget* content = build([answer, shown](std::any value) {
        // An answer given before the sheet is open, after it is gone or after a first value is
        // dropped. The value is stored before close(), so it is there when the wait below ends.
        if (*shown && !answer->has_value()) {
            *answer = std::move(value);
            (*shown)->close();
        }
    });
    *shown = ModalBottomSheet::open(
        context, content, options.heightFraction, options.fixedHeight, options.maxWidth);
    // A sheet whose opener is gone (its page left the router's stack) closes
    // after it, once the destruction is over (a window going away takes the sheet along).
    QObject::connect(context, &QObject::destroyed, *shown, &QWidget::close, Qt::QueuedConnection);
    // Read once for each sheet: a language change while it is open does not alter these strings.
    const AppTranslations texts = texts_();
    (*shown)->setDiscardQuestion(
        { discardName, texts.t("common.discard_typed.title", "Discard what you typed?"),
            texts.t("common.discard_typed.message", "What you typed in this sheet will be lost."), keepName,
            texts.t("common.keep_editing", "Keep editing"), discardConfirmName,
            texts.t("common.discard", "Discard") });
    SignalOrDestroyed closed(shown->data(), &ModalBottomSheet::closed);
    co_await closed;
    // Still empty when the sheet closed without an answer.
    co_return *answer;
}

const Provider<std::shared_ptr<Dialogs>> dialogsProvider { "dialogsProvider",
    [](Ref& ref) -> std::shared_ptr<Dialogs> {
        // The dialogs live as long as this build; the texts are read when a sheet opens.
        return std::make_shared<ThemedDialogs>([&ref, lifetime = ref.lifetime()] {
            // The captured ref is used only while its build is alive; after that a sheet gets
            // English texts.
            return lifetime.alive() ? ref.read(activeTranslationsProvider)
                                    : AppTranslations(QStringLiteral("en"));
        });
    } };

} // namespace dovrenta
