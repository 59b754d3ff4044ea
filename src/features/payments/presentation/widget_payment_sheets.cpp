#include "features/payments/presentation/widget_payment_sheets.h"

#include "core/feedback/app_feedback.h"
#include "core/localization/app_localization_providers.h"
#include "core/utils/detached.h"
#include "core/utils/money_format.h"
#include "features/payments/presentation/bill_payment_sheets.h"
#include "features/payments/presentation/payment_collection_sheet.h"
#include "features/payments/presentation/upi_qr_sheet.h"
#include "shared/media/image_picker.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/modal_bottom_sheet.h"

#include <QScrollArea>

namespace dovrenta {

namespace {

// A scroll area for the sheet's content, for windows lower than the content;
// the keyboard goes past it to the fields.
QScrollArea* scrollArea()
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    return scroll;
}

// A sheet that answers with `T`, or with nothing from its close button, which
// dismisses it as Escape does.
template <typename T, typename Build>
QCoro::Task<std::optional<T>> openSheet(Dialogs& dialogs, QPointer<QWidget> context, Build build)
{
    auto showing = dialogs.sheet<std::optional<T>>(
        std::move(context), [build = std::move(build)](SheetAnswer<std::optional<T>> answer) -> QWidget* {
            QScrollArea* scroll = scrollArea();
            const QPointer<QWidget> holder = scroll;
            scroll->setWidget(build(
                [holder, answer] {
                    if (!ModalBottomSheet::dismissHolder(holder)) {
                        answer(std::nullopt);
                    }
                },
                [answer](T value) { answer(std::move(value)); }));
            return scroll;
        });
    std::optional<std::optional<T>> result = co_await std::move(showing);
    std::optional<T> answered;
    if (result) {
        answered = std::move(*result);
    }
    co_return answered;
}

// Shows a notice from a sheet's button; nobody waits for it.
void showNotice(ProviderContainer& container, QPointer<QWidget> context, ConfirmationTexts texts)
{
    auto showing = [](std::shared_ptr<Dialogs> dialogs, QPointer<QWidget> context,
                       ConfirmationTexts texts) -> QCoro::Task<> {
        auto shown = dialogs->confirm(std::move(context), std::move(texts));
        co_await std::move(shown);
    };
    detached(showing(container.read(dialogsProvider), std::move(context), std::move(texts)),
        "Showing a payment help");
}

// A proof photo from the camera (or a picture file where there is none),
// handed to `picked` as the app's own copy in the device's photo folder: the
// photo that waits with a delivery is never a file that its user may move.
QCoro::Task<> takeProofPhoto(std::shared_ptr<ImagePicker> picker, QPointer<QWidget> context,
    AppTranslations texts, std::function<void(std::optional<QString>)> picked)
{
    std::optional<QString> photo;
    try {
        auto capturing = picker->capture(std::move(context), PictureRequest {});
        photo = co_await std::move(capturing);
    } catch (...) {
        AppFeedback().showSnackBar(FeedbackKind::error, pictureProblemText(texts, std::current_exception()));
        co_return;
    }
    picked(std::move(photo));
}

} // namespace

WidgetPaymentSheets::WidgetPaymentSheets(ProviderContainer& container, QPointer<QWidget> context)
    : container_(container)
    , context_(std::move(context))
{ }

QCoro::Task<std::optional<PaymentCollectionResult>> WidgetPaymentSheets::collectOrderPayment(
    DeliveryOrder order, std::shared_ptr<const LatestPaymentSettings> settings, PaymentCollectionUse use)
{
    const AppTranslations texts = translationsFromContext(container_);
    const ConfirmationTexts help { texts.t("payment.help.title", "Payment Help"),
        texts.t("payment.help.message",
            "UPI is selected by default. Use Store Account for hotel payments and Personal Account when the "
            "customer pays the driver directly. If collected amount is lower, add a comment. If it is "
            "higher, "
            "mark change returned or accepted as tip."),
        QString(), texts.t("common.close", "Close") };
    // The sheet's buttons may outlive this object: they hold only the run's container and the context.
    ProviderContainer& container = container_;
    const QPointer<QWidget> context = context_;
    auto build = [&container, context, texts, help, order, settings, use](
                     std::function<void()> close, std::function<void(PaymentCollectionResult)> answer) {
        PaymentCollectionSheetActions actions;
        actions.close = std::move(close);
        actions.help = [&container, context, help] { showNotice(container, context, help); };
        actions.showQr = [&container, context, order, settings] {
            auto showing = [](std::shared_ptr<WidgetPaymentSheets> sheets, DeliveryOrder order,
                               PaymentSettings settings) -> QCoro::Task<> {
                auto shown = sheets->showOrderQr(std::move(order), std::move(settings));
                co_await std::move(shown);
            };
            detached(showing(std::make_shared<WidgetPaymentSheets>(container, context), order,
                         settings->current()),
                "Showing the order QR");
        };
        actions.pickPhoto = [&container, context, texts](std::function<void(std::optional<QString>)> picked) {
            detached(takeProofPhoto(container.read(imagePickerProvider), context, texts, std::move(picked)),
                "Taking the proof photo");
        };
        return new PaymentCollectionSheet(
            texts, use, CollectionDue::of(order), std::move(actions), std::move(answer));
    };
    auto showing
        = openSheet<PaymentCollectionResult>(*container_.read(dialogsProvider), context_, std::move(build));
    std::optional<PaymentCollectionResult> answered = co_await std::move(showing);
    co_return answered;
}

QCoro::Task<> WidgetPaymentSheets::showQr(UpiQrForm form, QString title, std::optional<QString> subtitle,
    QString missing, std::optional<ConfirmationTexts> help)
{
    const AppTranslations texts = translationsFromContext(container_);
    ProviderContainer& container = container_;
    const QPointer<QWidget> context = context_;
    auto build = [&container, context, texts, form, title, subtitle, missing, help](
                     std::function<void()> close, std::function<void(bool)>) {
        UpiQrSheetKind kind { title, subtitle, missing, {} };
        if (help) {
            kind.help = [&container, context, help] { showNotice(container, context, *help); };
        }
        return new UpiQrSheet(texts, form, std::move(kind), std::move(close));
    };
    auto showing = openSheet<bool>(*container_.read(dialogsProvider), context_, std::move(build));
    co_await std::move(showing);
}

QCoro::Task<> WidgetPaymentSheets::showOrderQr(DeliveryOrder order, PaymentSettings settings)
{
    const AppTranslations texts = translationsFromContext(container_);
    const bool store = storeUpiConfigured(settings);
    const ConfirmationTexts help { texts.t("payment.qr_help.title", "QR Help"),
        store
            ? texts.t("payment.qr_help.store_message",
                "Switch between Store QR and My QR depending on where the customer should pay. Change the QR "
                "amount when payment is split or the customer wants to add a tip.")
            : texts.t("payment.qr_help.personal_message",
                "Store QR is not configured, so this page shows only your personal QR. Change the QR amount "
                "when payment is split or the customer wants to add a tip."),
        QString(), texts.t("common.close", "Close") };
    auto showing = showQr(orderQrForm(order, std::move(settings)), texts.t("payment.qr.title", "Payment QR"),
        std::nullopt,
        texts.t("payment.qr.missing_personal", "Add your personal UPI ID and payee name before showing QR."),
        help);
    co_await std::move(showing);
}

QCoro::Task<> WidgetPaymentSheets::showBillQr(PosBill bill, PaymentSettings settings)
{
    const AppTranslations texts = translationsFromContext(container_);
    const QString number = bill.billNumber;
    auto showing = showQr(billQrForm(bill, std::move(settings)), texts.t("payment.qr.title", "UPI QR"),
        number, texts.t("payment.qr.missing_any", "Add store or personal UPI details before showing QR."),
        std::nullopt);
    co_await std::move(showing);
}

QCoro::Task<std::optional<BillPaymentResult>> WidgetPaymentSheets::collectBillPayment(
    PosBill bill, PaymentSettings settings)
{
    const AppTranslations texts = translationsFromContext(container_);
    auto build = [texts, form = BillPaymentForm(std::move(bill), std::move(settings))](
                     std::function<void()> close, std::function<void(BillPaymentResult)> answer) {
        return new BillPaymentSheet(texts, form, std::move(close), std::move(answer));
    };
    auto showing
        = openSheet<BillPaymentResult>(*container_.read(dialogsProvider), context_, std::move(build));
    std::optional<BillPaymentResult> answered = co_await std::move(showing);
    co_return answered;
}

QCoro::Task<std::optional<PosPaymentRequest>> WidgetPaymentSheets::editPayment(
    PosBill bill, PosBillPayment payment)
{
    const AppTranslations texts = translationsFromContext(container_);
    auto build = [texts, form = PaymentEditForm(bill, payment)](
                     std::function<void()> close, std::function<void(PosPaymentRequest)> answer) {
        return new PaymentEditSheet(texts, form, std::move(close), std::move(answer));
    };
    auto showing
        = openSheet<PosPaymentRequest>(*container_.read(dialogsProvider), context_, std::move(build));
    std::optional<PosPaymentRequest> answered = co_await std::move(showing);
    co_return answered;
}

} // namespace dovrenta
