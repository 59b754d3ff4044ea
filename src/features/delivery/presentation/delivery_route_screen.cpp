/*
 * Shows the signed-in agent's stops of today and lets the agent reorder them or open them in a
 * maps link. Three inputs feed the screen: the local orders, the agent's id and the saved ids.
 * Each change to one of them ends in showStops(), which works out stops_ afresh and updates the
 * widgets. A move in the list comes back through reorder(), which replaces the saved ids, redraws
 * and then stores them. Network pulls do not touch the widgets directly: their rows arrive through
 * the orders binding, their progress and errors through the sync binding.
 */
#include "features/delivery/presentation/delivery_route_screen.h"

#include "core/config/app_config.h"
#include "core/database/local_database_provider.h"
#include "core/feedback/app_feedback.h"
#include "core/localization/api_message_texts.h"
#include "core/sync/app_sync_controller.h"
#include "core/utils/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/delivery/presentation/delivery_route.h"
#include "features/orders/data/orders_repository.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/surface_card.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace dovrenta {

// The bindings follow the layout because their callbacks write to the labels, the buttons and the
// stacked pages. The saved order is not read here but in start().
DeliveryRouteScreen::DeliveryRouteScreen(ShellServices& shell, const RouteEntry& entry)
    : AppScreen(shell, entry, { .title = QStringLiteral("Delivery Route") })
    , title_(wrappedLabel({}, TextStyle::titleMedium))
    , subtitle_(wrappedLabel({}, TextStyle::bodyMedium, TextTone::variant))
    , refresh_(new BusyButton(AppIcon::refresh))
    , navigate_(new QPushButton)
    , error_(wrappedLabel({}, TextStyle::bodyMedium, TextTone::error))
    , content_(new QStackedWidget)
    , list_(new RouteStopList)
    , empty_(wrappedLabel({}, TextStyle::bodyMedium, TextTone::variant))
{
    refresh_->setObjectName(QStringLiteral("routeRefresh"));
    setButtonStyle(refresh_, ButtonStyle::outlined);
    refresh_->setIconRole(&ThemeColors::primary);
    navigate_->setObjectName(QStringLiteral("routeNavigate"));
    navigate_->setIcon(AppIcons::icon(AppIcon::route, &ThemeColors::onPrimary));
    setButtonStyle(navigate_, ButtonStyle::filled);
    connect(refresh_, &QPushButton::clicked, this, [this] {
        AppSyncController& sync = container().read(appSyncControllerProvider.notifier());
        run(
            sync.syncResource(SyncResource::orders), [] {}, logFailure("Refreshing the orders"));
    });
    connect(navigate_, &QPushButton::clicked, this, &DeliveryRouteScreen::openCombinedNavigation);
    connect(list_, &RouteStopList::moved, this, &DeliveryRouteScreen::reorder);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(refresh_);
    buttons->addWidget(navigate_);
    auto* emptyCard = new SurfaceCard(empty_);
    auto* emptyPage = new QWidget;
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->addWidget(emptyCard);
    // The stretch keeps the card at the top of the page instead of letting it grow to the full
    // height.
    emptyColumn->addStretch(1);
    // showStops() picks these pages by number: the list must stay at 0 and the empty page at 1.
    content_->addWidget(list_);
    content_->addWidget(emptyPage);

    body()->setSpacing(12);
    body()->addWidget(title_);
    body()->addWidget(subtitle_);
    body()->addLayout(buttons);
    body()->addWidget(error_);
    body()->addWidget(content_);
    body()->addStretch(1);

    // Without a user the id is empty. The orders are filtered again at once, so a change of user
    // needs no new pull.
    bind(authControllerProvider, [this](const std::optional<AppUser>& user) {
        agentId_ = user ? user->id : QString();
        showStops();
    });
    // While the provider has no value, rows stays empty and the screen shows the empty page rather
    // than stale stops.
    bind(offlineOrdersProvider, [this](const AsyncValue<RowSnapshot<DeliveryOrder>>& orders) {
        QList<DeliveryOrder> rows;
        if (const RowSnapshot<DeliveryOrder>* snapshot = orders.valueOrNull()) {
            rows = QList<DeliveryOrder>(snapshot->begin(), snapshot->end());
        }
        showOrders(rows);
    });
    bind(appSyncControllerProvider, [this](const AppSyncState& state) {
        const ResourceSyncState orders = state.resource(SyncResource::orders);
        refresh_->setSaving(orders.isSyncing);
        // The button is off while the orders sync, whoever started that sync, so a click cannot
        // start a second one from here.
        refresh_->setEnabled(!orders.isSyncing);
        error_->setText(translatedApiMessage(texts(), orders.errorMessage.value_or(QString())));
        error_->setVisible(orders.errorMessage.has_value());
    });
    retranslate();
    // A zero timer runs start() from the event loop, once construction is over. With this as its
    // context object, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, &DeliveryRouteScreen::start);
}

// Defined here and not in the header, where BusyButton is only declared: the conversion to
// QPushButton needs the full class.
QPushButton* DeliveryRouteScreen::refreshButton() const
{
    return refresh_;
}

void DeliveryRouteScreen::retranslate()
{
    subtitle_->setText(t("delivery_route.drag_stops", "Drag stops into your delivery order"));
    refresh_->setLabels(t("common.refresh", "Refresh"), t("common.refreshing", "Refreshing"));
    navigate_->setText(t("delivery_route.navigate", "Navigate Route"));
    empty_->setText(t("delivery_route.empty_today", "No out-for-delivery orders are active today."));
    // The count in the title is a translated text too, and showStops() is the one place that sets
    // it.
    showStops();
}

// Reads the saved order first and pulls the orders afterwards, so that pulled rows are sorted by
// the agent's order when they arrive. A failed read is logged and the pull still runs;
// hasReadSavedOrder() then stays false.
void DeliveryRouteScreen::start()
{
    const QString key = DeliveryRoute::orderKey(Clock::current().now());
    // Both callbacks below hold a copy of this lambda, because they run after start() has
    // returned.
    auto pullOrders = [this] {
        AppSyncController& sync = container().read(appSyncControllerProvider.notifier());
        run(
            sync.syncResourceIfStale(SyncResource::orders, std::chrono::milliseconds(0)), [] {},
            logFailure("Pulling the orders"));
    };
    run(
        DeliveryRoute::readOrder(container().read(localDatabaseProvider), key),
        [this, pullOrders](QStringList ids) {
            savedIds_ = std::move(ids);
            readSavedOrder_ = true;
            showStops();
            pullOrders();
        },
        [pullOrders](std::exception_ptr failure) {
            logFailure("Reading the saved route order")(failure);
            pullOrders();
        });
}

// Keeps the unfiltered orders, since showStops() has to filter them again when the agent changes.
void DeliveryRouteScreen::showOrders(const QList<DeliveryOrder>& orders)
{
    orders_ = orders;
    showStops();
}

// Rebuilds stops_ from orders_, agentId_ and savedIds_, which must be up to date before the call.
// The cards are built one for one from stops_, so an index reported by the list is also an index
// into stops_.
void DeliveryRouteScreen::showStops()
{
    stops_ = DeliveryRoute::sortStops(DeliveryRoute::todaysStops(orders_, agentId_), savedIds_);
    title_->setText(t("delivery_route.stops_count", "{count} stops")
                        .replace(u"{count}"_qs, QString::number(stops_.size())));
    QList<RouteStop> shown;
    for (const DeliveryOrder& order : stops_) {
        shown.append({ order.id, order.customerName, order.deliveryAddress });
    }
    // Setting the stops replaces every card, so it is skipped when id, customer and address are
    // unchanged in every place. Another change to an order still reaches stops_, which the
    // navigation link is built from.
    if (shown != list_->stops()) {
        list_->setStops(shown,
            t("delivery_route.drag_handle", "Drag to reorder (Ctrl+Up or Ctrl+Down with the keyboard)"));
    }
    content_->setCurrentIndex(stops_.isEmpty() ? 1 : 0);
    navigate_->setEnabled(!stops_.isEmpty());
}

// The ids are replaced before showStops(), which sorts by them; the other way round the cards
// would be drawn in the old order. All shown stops are written, not just the moved one, so the
// stored list is complete for what is on screen.
void DeliveryRouteScreen::reorder(int from, int to)
{
    const QList<DeliveryOrder> reordered = DeliveryRoute::moved(stops_, from, to);
    savedIds_.clear();
    for (const DeliveryOrder& order : reordered) {
        savedIds_.append(order.id);
    }
    showStops();
    // The day of the write names the key: after midnight the order goes to the new day.
    const QString key = DeliveryRoute::orderKey(Clock::current().now());
    run(
        DeliveryRoute::saveOrder(container().read(localDatabaseProvider), key, savedIds_), [] {},
        logFailure("Saving the route order"));
}

// Stops without a navigation text are left out and the rest keep their order: of three stops with
// one lacking a text, the link covers two.
std::optional<QUrl> DeliveryRouteScreen::combinedNavigationUrl() const
{
    QStringList texts;
    for (const DeliveryOrder& order : stops_) {
        if (const std::optional<QString> stop = DeliveryRoute::navigationStop(order)) {
            texts.append(*stop);
        }
    }
    if (texts.isEmpty()) {
        return std::nullopt;
    }
    return DeliveryRoute::directionsUrl(AppConfig::directionsBaseUrl(), texts);
}

void DeliveryRouteScreen::openCombinedNavigation()
{
    const std::optional<QUrl> url = combinedNavigationUrl();
    // The button is enabled as soon as there is a stop, yet none of the stops may have a
    // navigation text, so this case can be reached.
    if (!url) {
        AppFeedback().showSnackBar(
            FeedbackKind::info, t("delivery_route.no_navigable_stops", "No navigable stops found."));
        return;
    }
    QDesktopServices::openUrl(*url);
}

} // namespace dovrenta

#include "moc_delivery_route_screen.cpp"
