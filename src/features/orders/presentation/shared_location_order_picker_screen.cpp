/*
 * Lets the user put a shared location onto one of their orders. Order rows and the signed-in user
 * arrive through two bindings; both lead to followCandidates(), which filters the rows and redraws
 * only when the result differs. A click on a row enters choose(), which runs the update()
 * coroutine: it asks for a note in a sheet, then hands the note and the location to the
 * repository. A true result leads on to the order's details, while a false one leaves the screen
 * as it is. The location is read once from the route entry and stays fixed.
 */
#include "features/orders/presentation/shared_location_order_picker_screen.h"

#include "core/feedback/app_feedback.h"
#include "core/localization/coordinates_text.h"
#include "features/auth/application/auth_controller.h"
#include "features/orders/data/orders_repository.h"
#include "features/orders/data/todays_deliveries.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/card_button.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/sheet_parts.h"
#include "shared/widgets/surface_card.h"
#include "shared/widgets/themed_icon.h"
#include "shared/widgets/widget_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// An icon in the primary colour beside a text, in a bordered box.
QFrame* notice(AppIcon icon, const QString& text, const char* objectName)
{
    // The box has no parent yet; the layout it is added to gives it one.
    auto* box = new QFrame;
    box->setObjectName(QString::fromLatin1(objectName));
    setCardStyle(box);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    // Top alignment keeps the icon beside the first line when the text wraps over several.
    row->addWidget(new ThemedIcon(icon, 22, &ThemeColors::primary), 0, Qt::AlignTop);
    row->addWidget(wrappedLabel(text, TextStyle::bodyMedium), 1);
    return box;
}

// The update sheet: the order, its current address, the address note and the
// location; "Update Location" answers the note.
class UpdateLocationSheet : public QWidget {
public:
    UpdateLocationSheet(const AppTranslations& texts, const DeliveryOrder& order, const QString& summary,
        const QString& note, SheetAnswer<QString> answer)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 20);
        column->setSpacing(12);
        column->addWidget(new SheetHeader(
            texts, texts.t("shared_location.update_delivery_location", "Update Delivery Location")));
        column->addWidget(wrappedLabel(order.orderNumber, TextStyle::titleMedium));
        column->addWidget(wrappedLabel(texts.t("common.current", "Current") + u": " + order.deliveryAddress,
            TextStyle::bodyMedium, TextTone::variant));
        auto* field = new QPlainTextEdit(note);
        field->setObjectName(QStringLiteral("sharedLocationNote"));
        // Tab moves on to the button instead of typing a tab into the note.
        field->setTabChangesFocus(true);
        field->setPlaceholderText(texts.t("shared_location.default_note", "Shared WhatsApp location"));
        const int line = field->fontMetrics().lineSpacing();
        // Room for two lines of text plus 16 px: with a line spacing of 18 px the field is 52 px
        // high.
        field->setFixedHeight(2 * line + 16);
        column->addWidget(captionedField(texts.t("orders.address_note", "Address / note"), field));
        column->addWidget(notice(AppIcon::location, summary, "sharedLocationSheetSummary"));
        // The lambda holds its own copy of the answer callback, since the constructor's parameter
        // is gone by the time of the click. The text goes out untrimmed; update() trims it.
        column->addWidget(styledButton(texts.t("shared_location.update", "Update Location"), AppIcon::check,
            ButtonStyle::filled, "sharedLocationUpdate", [field, answer] { answer(field->toPlainText()); }));
    }
};

} // namespace

SharedLocationOrderPickerScreen::SharedLocationOrderPickerScreen(
    ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : AppScreen(shell, entry, { .title = QStringLiteral("Update Location"), .showBack = true }, parent)
    , location_(entry.extraAs<SharedMapLocation>())
    , title_(wrappedLabel(QString(), TextStyle::titleMedium))
    , subtitle_(wrappedLabel(QString(), TextStyle::bodySmall, TextTone::variant))
    , content_(new QVBoxLayout)
{
    body()->setSpacing(8);
    body()->addWidget(title_);
    body()->addWidget(subtitle_);
    body()->addSpacing(8);
    content_->setSpacing(12);
    body()->addLayout(content_);
    body()->addStretch(1);
    bind(offlineOrdersProvider, [this](const AsyncValue<RowSnapshot<DeliveryOrder>>& orders) {
        if (const RowSnapshot<DeliveryOrder>* rows = orders.valueOrNull()) {
            // Starts a fresh list for each snapshot, so rows that have left it disappear. When the
            // value carries no rows, this block is skipped and the orders of the last snapshot
            // stay on offer.
            orders_.emplace();
            for (const auto& order : rows->pointers()) {
                orders_->append(*order);
            }
        }
        followCandidates();
    });
    // The filter depends on the user's id, so a change of user must filter the same rows again.
    bind(authControllerProvider, [this](const std::optional<AppUser>&) { followCandidates(); });
    // Fills in the labels, which were created empty, and draws the content; title_, subtitle_ and
    // content_ must exist by now.
    retranslate();
}

QString SharedLocationOrderPickerScreen::locationSummary(
    const AppTranslations& texts, const SharedMapLocation& location)
{
    // Tests whether both coordinates are present, not their values, so a latitude of 0 still
    // counts. With only one of them, the summary falls back to the link, or to the raw text
    // without a link.
    if (location.latitude && location.longitude) {
        return coordinatesText(texts, *location.latitude, *location.longitude);
    }
    return location.mapLink.value_or(location.rawText);
}

void SharedLocationOrderPickerScreen::retranslate()
{
    title_->setText(t("shared_location.title", "Shared Location"));
    subtitle_->setText(t("shared_location.subtitle", "Apply the WhatsApp location to an assigned delivery"));
    // Draws without the comparison in followCandidates(): the orders may be the same, but the
    // texts in the notices have to be made anew.
    candidates_ = currentCandidates();
    draw();
}

QList<DeliveryOrder> SharedLocationOrderPickerScreen::currentCandidates() const
{
    QList<DeliveryOrder> candidates;
    const std::optional<AppUser> user = container().read(authControllerProvider);
    // Before the first snapshot this loops over an empty list, and without a signed-in user no
    // order passes. Both cases end in an empty result, which draw() shows as the notice about no
    // deliveries.
    for (const DeliveryOrder& order : orders_.value_or(QList<DeliveryOrder>())) {
        if (user && isAgentsDeliveryToday(order, user->id)) {
            candidates.append(order);
        }
    }
    return candidates;
}

void SharedLocationOrderPickerScreen::followCandidates()
{
    QList<DeliveryOrder> candidates = currentCandidates();
    // candidates_ starts out empty, so an empty first result would look unchanged. The count check
    // lets that first draw through, and the notice appears instead of a blank area.
    if (candidates == candidates_ && content_->count() > 0) {
        return;
    }
    candidates_ = std::move(candidates);
    draw();
}

void SharedLocationOrderPickerScreen::draw()
{
    while (QLayoutItem* item = content_->takeAt(0)) {
        // Read the widget before deleting the item: takeAt() hands over the layout item, and
        // deleting that does not delete the widget it holds. The widget is retired separately, as
        // a click on one of its rows may still be running.
        QWidget* widget = item->widget();
        delete item;
        retireLater(widget);
    }
    // Without a location there is nothing to apply, so no rows are drawn even when candidates_ has
    // orders.
    if (!location_) {
        content_->addWidget(notice(AppIcon::searchOff,
            t("shared_location.empty", "No shared location was found. Share the map link again."),
            "sharedLocationEmpty"));
        return;
    }
    content_->addWidget(
        notice(AppIcon::location, locationSummary(texts(), *location_), "sharedLocationSummary"));
    if (candidates_.isEmpty()) {
        content_->addWidget(notice(AppIcon::history,
            t("shared_location.no_deliveries_today", "No assigned deliveries are available for today."),
            "sharedLocationNoDeliveries"));
        return;
    }
    auto* card = new SurfaceCard;
    card->setObjectName(QStringLiteral("sharedLocationOrders"));
    for (const DeliveryOrder& order : candidates_) {
        auto* row = new CardButton;
        row->setObjectName(QStringLiteral("sharedLocationOrder_") + order.id);
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        line->addWidget(new ThemedIcon(AppIcon::deliveryTruck, 24, &ThemeColors::primary), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        // Three lines per order, each cut with an ellipsis rather than wrapped. Only the order
        // number has the titleSmall style, and the tone is chosen by that style: normal for the
        // number, variant for the name and the address.
        for (const auto& [text, style] : { std::pair { order.orderNumber, TextStyle::titleSmall },
                 std::pair { order.customerName, TextStyle::bodyMedium },
                 std::pair { order.deliveryAddress, TextStyle::bodyMedium } }) {
            auto* label = new ElidedLabel(text);
            setTextStyle(label, style, style == TextStyle::titleSmall ? TextTone::normal : TextTone::variant);
            texts->addWidget(label);
        }
        line->addLayout(texts, 1);
        line->addWidget(
            new ThemedIcon(AppIcon::chevronRight, 22, &ThemeColors::onSurfaceVariant), 0, Qt::AlignVCenter);
        row->contentLayout()->addLayout(line);
        // Captures the order by value, because candidates_ can be replaced while this row still
        // exists.
        connect(row, &CardButton::clicked, this, [this, order] { choose(order); });
        card->contentLayout()->addWidget(row);
    }
    content_->addWidget(card);
}

void SharedLocationOrderPickerScreen::choose(const DeliveryOrder& order)
{
    // The id is copied into the callback, since the reference to the order need not outlive this
    // call while the update waits for the sheet.
    run(
        update(order),
        [this, id = order.id](bool updated) {
            // False means that the sheet was closed without an answer or that there was no
            // location; neither gets a message or a change of route.
            if (updated) {
                AppFeedback().showInfo(t("shared_location.updated", "Delivery location updated."));
                router().go(RouteNames::deliveryOrderDetails, { { QStringLiteral("orderId"), id } });
            }
        },
        // The service's refusal has been shown by the client; the order was put back.
        logFailure("Updating the delivery location", QtDebugMsg));
}

// Takes the order by value: the coroutine suspends, and a reference could dangle before it
// resumes.
QCoro::Task<bool> SharedLocationOrderPickerScreen::update(DeliveryOrder order)
{
    if (!location_) {
        co_return false;
    }
    const SharedMapLocation location = *location_;
    // Becomes null if the screen is destroyed while the sheet is open. It has to be checked after
    // the wait and before any member is used, such as container() below.
    const QPointer<SharedLocationOrderPickerScreen> self(this);
    // With coordinates the note starts as the default text, and confirming it unchanged stores
    // that text. With only a link the field starts empty; it shows the same words as a
    // placeholder, but these are not part of the answer.
    const QString note = location.latitude && location.longitude
        ? t("shared_location.default_note", "Shared WhatsApp location")
        : QString();
    const AppTranslations texts = this->texts();
    const QString summary = locationSummary(texts, location);
    auto asking = dialogs().sheet<QString>(this, [&](SheetAnswer<QString> answer) -> QWidget* {
        return new UpdateLocationSheet(texts, order, summary, note, std::move(answer));
    });
    const std::optional<QString> answer = co_await std::move(asking);
    if (!answer || !self) {
        co_return false;
    }
    const QString trimmed = answer->trimmed();
    // This shared pointer keeps the repository alive until the write has finished. After that wait
    // no member is touched, so the screen may be gone by then.
    const std::shared_ptr<OrdersRepository> orders = container().read(ordersRepositoryProvider);
    auto updating
        = orders->updateDeliveryLocation(order, trimmed.isEmpty() ? std::nullopt : std::optional(trimmed),
            location.mapLink, location.latitude, location.longitude);
    co_await std::move(updating);
    co_return true;
}

} // namespace dovrenta

#include "moc_shared_location_order_picker_screen.cpp"
