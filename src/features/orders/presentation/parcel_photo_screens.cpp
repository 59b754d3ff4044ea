/*
 * Builds the agent's step screens that send an order on together with a parcel photo. The base
 * screen follows the local orders, picks out the one named by the route and shows either its form
 * or a "not found" line. Changes of order, photo and busy state meet in refresh(), which alone
 * sets the button, and a press goes through send() to the subclass's submit(). The two subclasses
 * supply their texts and repository call, and one also requires a signed-in user.
 */
#include "features/orders/presentation/parcel_photo_screens.h"

#include "core/feedback/app_feedback.h"
#include "features/auth/application/auth_controller.h"
#include "features/orders/data/orders_repository.h"
#include "features/orders/presentation/photo_capture_card.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/busy_button.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// At this width the photo card's 16-pixel margins leave at most 608 for the picture, which at 16:9
// asks for a height of 342.
constexpr int formWidth = 640;

} // namespace

// The labels start empty, and virtual calls made from here do not reach a subclass yet, so each
// subclass constructor ends with retranslate() to set the first texts.
ParcelPhotoScreen::ParcelPhotoScreen(
    ShellServices& shell, const RouteEntry& entry, const QString& pageTitle, Texts texts, QWidget* parent)
    : AppScreen(shell, entry, { .title = pageTitle, .showBack = true }, parent)
    , orderId_(entry.pathParameters.value(QStringLiteral("orderId")))
    , texts_(texts)
    , missing_(wrappedLabel(QString(), TextStyle::bodyLarge))
    , content_(new QWidget)
    , number_(wrappedLabel(QString(), TextStyle::titleLarge))
    , customer_(wrappedLabel(QString(), TextStyle::bodyLarge, TextTone::variant))
    , photo_(new PhotoCaptureCard(container(), PhotoCaptureCard::Need::required))
    , submit_(new BusyButton(AppIcon::deliveryTruck))
{
    missing_->setObjectName(QStringLiteral("orderNotFound"));
    number_->setObjectName(QStringLiteral("orderNumber"));
    submit_->setObjectName(QStringLiteral("submitParcelPhoto"));
    // Full width, as the step's one action.
    submit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(number_);
    column->addWidget(customer_);
    column->addWidget(photo_);
    column->addWidget(submit_);
    // A form's width: the photo stays a photo, not a banner, on a wide window.
    content_->setMaximumWidth(formWidth);
    body()->addWidget(missing_);
    body()->addWidget(content_, 0, Qt::AlignHCenter);
    body()->addStretch(1);
    // Both stay hidden until showOrders() has rows to search, so a slow load shows neither an
    // empty form nor a false "not found".
    missing_->hide();
    content_->hide();

    connect(photo_, &PhotoCaptureCard::photoChanged, this, [this] { refresh(); });
    connect(submit_, &QPushButton::clicked, this, [this] { send(); });
    // The start and the end of a send both come through here, which locks the button and the photo
    // card and frees them again.
    connect(this, &AppScreen::busyChanged, this, [this] { refresh(); });
    bind(offlineOrdersProvider,
        [this](const AsyncValue<RowSnapshot<DeliveryOrder>>& orders) { showOrders(orders); });
}

// The keys are looked up anew on each call, so a change of language reaches the page, the card and
// the button alike. The card ignores a call whose texts are unchanged.
void ParcelPhotoScreen::retranslate()
{
    missing_->setText(t("orders.not_found", "Order not found."));
    photo_->setTexts(texts(),
        { .title = t(texts_.titleKey, texts_.titleEnglish),
            .captureLabel = t(texts_.captureKey, texts_.captureEnglish),
            .removeTooltip = t("common.remove_photo", "Remove photo") });
    const QString label = t(texts_.submitKey, texts_.submitEnglish);
    submit_->setLabels(label, label);
}

// The card makes a new capture button each time it is redrawn, so it is asked for on demand and
// must not be kept.
QWidget* ParcelPhotoScreen::currentField() const
{
    return photo_->captureButton();
}

void ParcelPhotoScreen::showOrders(const AsyncValue<RowSnapshot<DeliveryOrder>>& orders)
{
    const RowSnapshot<DeliveryOrder>* rows = orders.valueOrNull();
    // Without rows there is nothing to judge by: what is on screen stays, and order_ keeps its
    // last value.
    if (!rows) {
        return;
    }
    // Cleared before the search, so an order that has left the rows turns the form into the "not
    // found" line instead of staying sendable. A found order is copied, and each later snapshot
    // replaces that copy.
    order_.reset();
    for (const DeliveryOrder& order : *rows) {
        if (order.id == orderId_) {
            order_ = order;
            break;
        }
    }
    missing_->setVisible(!order_);
    content_->setVisible(order_.has_value());
    if (order_) {
        number_->setText(order_->orderNumber);
        showRecordText(customer_, order_->customerName);
    }
    // Needed in both cases, since the button depends on order_. The photo is not touched, so new
    // rows arriving do not lose a picture already taken.
    refresh();
}

// Reads everything afresh instead of taking the change as an argument, so it can be called from
// any signal in any order. Its conditions for the button are those send() checks again.
void ParcelPhotoScreen::refresh()
{
    submit_->setSaving(isBusy());
    photo_->setEnabled(!isBusy());
    submit_->setEnabled(order_ && photo_->photoPath() && !isBusy() && canSubmit());
}

void ParcelPhotoScreen::send()
{
    // A press that reached the screen while the step is on its way sends nothing.
    if (!order_ || !photo_->photoPath() || isBusy() || !canSubmit()) {
        return;
    }
    // submit() takes the order and the path by value, so the running step keeps its own copies
    // even if showOrders() replaces order_ meanwhile.
    runBusy(
        submit(*order_, *photo_->photoPath()),
        [this] {
            AppFeedback().showSnackBar(FeedbackKind::info, t(texts_.doneKey, texts_.doneEnglish));
            router().go(RouteNames::deliveryOrders);
        },
        // The service's refusal has reached the user through the client's own
        // message; the photo stays for another try.
        logFailure("Sending the parcel photo step"));
}

// The texts are passed as bare pointers and kept by the base for later calls of retranslate(), so
// they must be string literals or live as long.
SelfAssignOrderScreen::SelfAssignOrderScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : ParcelPhotoScreen(shell, entry, QStringLiteral("Assign to Me"),
        { "orders.parcel_photo", "Parcel photo", "orders.capture_parcel_photo", "Capture parcel photo",
            "orders.assign_to_me", "Assign to me", "orders.assigned", "Order assigned." },
        parent)
{
    // The signed-in user becomes the order's agent.
    scope().listen(authControllerProvider, [this](const auto&, const auto&) { refresh(); });
    retranslate();
}

// Guards the dereference of the user in submit(): send() asks this immediately before it calls
// submit(). The listener in the constructor redraws the button when the sign-in changes.
bool SelfAssignOrderScreen::canSubmit() const
{
    return container().read(authControllerProvider).has_value();
}

QCoro::Task<> SelfAssignOrderScreen::submit(DeliveryOrder order, QString photoPath)
{
    const std::optional<AppUser> user = container().read(authControllerProvider);
    const std::shared_ptr<OrdersRepository> orders = container().read(ordersRepositoryProvider);
    // The task is a named local and the repository pointer is held beside it, so both live in the
    // coroutine until the awaited call ends. A failure passes through co_await to the handler
    // given to runBusy().
    auto assigning = orders->selfAssignOrder(user->id, user->name, std::move(order), std::move(photoPath));
    co_await assigning;
}

StartDeliveryPhotoScreen::StartDeliveryPhotoScreen(
    ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : ParcelPhotoScreen(shell, entry, QStringLiteral("Parcel Photo"),
        { "orders.package_image", "Package image", "orders.capture_package_image", "Capture package image",
            "orders.start_delivery", "Start Delivery", "orders.marked_out_for_delivery",
            "Order marked out for delivery." },
        parent)
{
    retranslate();
}

// Sets the status and hands over the photo in a single repository call. canSubmit() is not
// overridden here, so an order, a photo and an idle screen are enough.
QCoro::Task<> StartDeliveryPhotoScreen::submit(DeliveryOrder order, QString photoPath)
{
    const std::shared_ptr<OrdersRepository> orders = container().read(ordersRepositoryProvider);
    auto starting = orders->updateStatus(std::move(order), OrderStatus::outForDelivery, std::move(photoPath));
    co_await starting;
}

} // namespace dovrenta

#include "moc_parcel_photo_screens.cpp"
