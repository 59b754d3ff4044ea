/*
 * Builds a start screen of today's figures and shortcuts and keeps it current. The constructor
 * lays out the widgets first, then binds four providers: the stored snapshot, the local figures,
 * the offline queue count and the sync state. Each binding writes its own part of sources_ and
 * calls redraw, which lets dashboardShown judge the whole and puts the result into shown_, the
 * cards and the two grids. Pulls hand no figures to the screen directly; what they change comes
 * back through the bindings. The two subclasses supply a DashboardLayout and little else.
 */
#include "features/dashboard/presentation/dashboard_screen.h"

#include "core/localization/api_message_texts.h"
#include "core/localization/money_text.h"
#include "core/offline/offline_queue_providers.h"
#include "core/state/run_action.h"
#include "core/sync/app_sync_controller.h"
#include "core/utils/business_clock.h"
#include "core/utils/clock.h"
#include "core/utils/money_format.h"
#include "features/agents/data/agents_repository.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/dashboard/presentation/dashboard_cards.h"
#include "features/reports/data/reports_repository.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/widgets/action_tile.h"
#include "shared/widgets/section_header.h"
#include "shared/widgets/stat_card.h"

#include <QVBoxLayout>

#include <algorithm>

namespace dovrenta {

namespace {

constexpr int cardGap = 12;

QString countText(qint64 count)
{
    return QString::number(count);
}

// Shared by Refresh and Retry, which ask for a pull outright; the first showing goes through
// syncResourceIfStale instead.
QCoro::Task<> pullDashboard(ProviderContainer& container)
{
    auto pulling = container.read(appSyncControllerProvider.notifier()).syncResource(SyncResource::dashboard);
    co_await std::move(pulling);
}

} // namespace

// The refresh handler captures the container and not this, because it is made for the base class's
// constructor, before any member here exists.
DashboardScreen::DashboardScreen(ShellServices& shell, const RouteEntry& entry, DashboardLayout layout)
    : AppScreen(shell, entry,
        { .title = layout.title,
            .showBack = false,
            .onRefresh = [&container = shell.container()] { return dovrenta::pullDashboard(container); } })
    , layout_(std::move(layout))
    , errorCard_(new DashboardErrorCard)
{
    sources_.countsActiveAgents = layout_.countsActiveAgents;
    const AppTranslations texts = this->texts();
    AppRouter& router = this->router();

    QList<QWidget*> cards;
    QList<QWidget*> placeholders;
    // One placeholder per stat, so both grids have the same number of cells. The cards start with
    // an empty value, which redraw fills by index: statCards_ and layout_.stats must keep the same
    // order and length.
    for (const DashboardStat& stat : layout_.stats) {
        auto* card = new StatCard(texts, stat.label, QString(), stat.icon);
        statCards_.append(card);
        cards.append(card);
        placeholders.append(new PlaceholderStatCard);
    }
    figureGrid_ = buildGrid(cards);
    figureGrid_->setObjectName(QStringLiteral("dashboardFigures"));
    placeholderGrid_ = buildGrid(placeholders);
    placeholderGrid_->setObjectName(QStringLiteral("dashboardPlaceholders"));
    for (const DashboardAction& action : layout_.actions) {
        // The handler owns a copy of the route but holds the router by reference, so the router
        // has to outlive the tile.
        actionTiles_.append(new ActionTile(texts, action.title, action.subtitle, action.icon,
            [&router, route = action.routeName] { router.go(route); }));
        // A refused tile is hidden but stays in the list, so positions still match
        // layout_.actions; AdminDashboardScreen relies on that when it picks tile 2.
        if (!mayOpen(action.routeName)) {
            actionTiles_.back()->hide(); // a page the user may not open is not offered
        }
    }

    headers_ = { new SectionHeader(texts, QStringLiteral("Today"), layout_.todaySubtitle),
        new SectionHeader(texts, layout_.actionsTitle, layout_.actionsSubtitle) };
    body()->setSpacing(cardGap);
    body()->addWidget(headers_[0]);
    body()->addWidget(errorCard_);
    // Both grids sit in the column one after the other; redraw shows exactly one, and a hidden
    // widget takes no room in the layout.
    body()->addWidget(figureGrid_);
    body()->addWidget(placeholderGrid_);
    body()->addSpacing(cardGap);
    body()->addWidget(headers_[1]);
    // Tiles leave their own gap after them.
    auto* tiles = new QVBoxLayout;
    tiles->setSpacing(0);
    for (ActionTile* tile : actionTiles_) {
        tiles->addWidget(tile);
    }
    body()->addLayout(tiles);
    body()->addStretch(1);

    // A failed retry is only logged here. The text the user sees comes from the pull's state,
    // through the sync binding below and redraw.
    connect(errorCard_, &DashboardErrorCard::retryRequested, this, [this] {
        run(
            dovrenta::pullDashboard(container()), [] {}, logFailure("Pulling the dashboard"));
    });
    bind(*layout_.snapshot, [this](const AsyncValue<std::optional<DashboardSnapshot>>& snapshot) {
        const auto* stored = snapshot.valueOrNull();
        sources_.snapshot = stored ? *stored : std::nullopt;
        redraw();
    });
    bind(*layout_.localFigures, [this](const AsyncValue<DashboardSummary>& local) {
        const auto* computed = local.valueOrNull();
        sources_.local = computed ? std::optional(*computed) : std::nullopt;
        redraw();
    });
    // With two writes queued and local figures present, the local figures win over even today's
    // snapshot; once the count falls to 0 the snapshot counts again. No count yet is taken as
    // nothing queued.
    bind(offlineQueueCountProvider, [this](const AsyncValue<int>& queued) {
        sources_.localWritesPending = queued.valueOrNull() != nullptr && *queued.valueOrNull() > 0;
        redraw();
    });
    bind(appSyncControllerProvider, [this](const AppSyncState& state) {
        sources_.pull = state.resource(SyncResource::dashboard);
        // One finished pull is enough: with orders pulled and expenses not, local figures of all
        // zeros still count as figures and keep the placeholders away.
        sources_.localDataReady
            = std::any_of(layout_.supportingResources.cbegin(), layout_.supportingResources.cend(),
                [&state](SyncResource resource) { return state.resource(resource).hasSyncedOnce; });
        redraw();
    });
    // After the state above is in place, as a task of its own.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The call is queued with this as its context, so Qt drops it if the screen is
            // destroyed first. Recent data means no request here, unlike in pullDashboard.
            run(
                container()
                    .read(appSyncControllerProvider.notifier())
                    .syncResourceIfStale(SyncResource::dashboard),
                [] {}, logFailure("Pulling the dashboard"));
        },
        Qt::QueuedConnection);
    followBusinessDay();
    // The error card was made without texts and gets them here. Inside this constructor the call
    // reaches only this class's version, not a subclass's override, so AdminDashboardScreen's runs
    // from its own binding.
    retranslate();
}

void DashboardScreen::followBusinessDay()
{
    // Times are whole seconds, and dropping the fraction of now makes the wait slightly long
    // rather than short: at 23:59:58.7 business time it sleeps 2 seconds and wakes at 00:00:00.7,
    // already in the new day.
    const qint64 now = Clock::current().now().toSecsSinceEpoch();
    const qint64 nextDay
        = BusinessClock::epochSecondsOfBusinessDay(BusinessClock::businessDateOfEpochSeconds(now).addDays(1));
    run(
        Clock::current().sleep(std::chrono::seconds(nextDay - now)),
        [this] {
            // The local figures belong to a day, so they are asked for anew. The redraw is needed
            // as well: a stored snapshot has not changed, but it no longer passes the isToday
            // test.
            container().invalidate(*layout_.localFigures);
            redraw();
            followBusinessDay();
        },
        logFailure("Waiting for the next business day"));
}

StatGridShape DashboardScreen::gridShapeFor(int width)
{
    // From 600 pixels three columns, so that a 900 pixel window (the page's
    // column beside the navigation) shows every figure without scrolling.
    return { .columns = width >= 1000 ? 4 : width >= 600 ? 3 : 2, .ratio = width >= 600 ? 1.32 : 1.08 };
}

QWidget* DashboardScreen::buildGrid(const QList<QWidget*>& cards)
{
    auto* grid = new QWidget;
    auto* layout = new StatGridLayout(&DashboardScreen::gridShapeFor, cardGap, grid);
    for (QWidget* card : cards) {
        layout->addWidget(card);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    grid->setSizePolicy(policy);
    return grid;
}

void DashboardScreen::retranslate()
{
    const AppTranslations texts = this->texts();
    for (SectionHeader* header : headers_) {
        header->retranslate(texts);
    }
    errorCard_->retranslate(texts);
    // The message is translated again from the raw error kept in shown_, not from the text on the
    // card, which is already in the former language.
    if (shown_.error) {
        errorCard_->setMessage(translatedApiMessage(texts, *shown_.error));
    }
    for (StatCard* card : statCards_) {
        card->retranslate(texts);
    }
    for (ActionTile* tile : actionTiles_) {
        tile->retranslate(texts);
    }
}

// Without figures, shown_.figures is a default summary. A first pull that failed shows the error
// card above the placeholders; once a pull has succeeded and none is running, the figure grid
// takes their place, error or not.
void DashboardScreen::redraw()
{
    shown_ = dashboardShown(sources_);
    for (qsizetype index = 0; index < statCards_.size(); ++index) {
        statCards_[index]->setValue(layout_.stats[index].value(shown_.figures, texts()));
    }
    errorCard_->setVisible(shown_.error.has_value());
    errorCard_->setMessage(shown_.error ? translatedApiMessage(texts(), *shown_.error) : QString());
    figureGrid_->setVisible(!shown_.placeholders);
    placeholderGrid_->setVisible(shown_.placeholders);
}

// The order of the actions matters: Delivery Agents is third, and retranslate addresses it by that
// position. Its subtitle is left empty because the agent count goes there.
AdminDashboardScreen::AdminDashboardScreen(ShellServices& shell, const RouteEntry& entry)
    : DashboardScreen(shell, entry,
        { .title = QStringLiteral("Admin Dashboard"),
            .todaySubtitle = QStringLiteral("Today's delivery overview"),
            .actionsTitle = QStringLiteral("Quick Actions"),
            .actionsSubtitle = QStringLiteral("Common admin workflows"),
            .stats = {
                { QStringLiteral("Orders"), AppIcon::receiptLong,
                    [](const DashboardSummary& s, const AppTranslations&) { return countText(s.orders); } },
                { QStringLiteral("Ready"), AppIcon::checklist,
                    [](const DashboardSummary& s, const AppTranslations&) { return countText(s.ready); } },
                { QStringLiteral("Assigned"), AppIcon::person,
                    [](const DashboardSummary& s, const AppTranslations&) { return countText(s.assigned); } },
                { QStringLiteral("Cash"), AppIcon::payments,
                    [](const DashboardSummary& s, const AppTranslations& texts) { return moneyText(texts, s.cashCollected); } },
                { QStringLiteral("Expenses"), AppIcon::wallet,
                    [](const DashboardSummary& s, const AppTranslations& texts) { return moneyText(texts, s.expenses); } },
                { QStringLiteral("Delivered"), AppIcon::checkCircle,
                    [](const DashboardSummary& s, const AppTranslations&) { return countText(s.delivered); } },
            },
            .actions = {
                { QStringLiteral("Orders"), QStringLiteral("Create, filter, assign, and update delivery orders"),
                    AppIcon::receiptLong, RouteNames::adminOrders },
                { QStringLiteral("Prepared / Packed"), QStringLiteral("Assign prepared orders to active agents"),
                    AppIcon::checklist, RouteNames::readyOrders },
                { QStringLiteral("Delivery Agents"), QString(), AppIcon::deliveryTruck, RouteNames::agents },
                { QStringLiteral("Customers"), QStringLiteral("Manage customer profiles and saved locations"),
                    AppIcon::people, RouteNames::customers },
                { QStringLiteral("Reports"), QStringLiteral("Daily agent performance and cash summary"),
                    AppIcon::barChart, RouteNames::reports },
                { QStringLiteral("Expenses"), QStringLiteral("Review agent expenses and totals"),
                    AppIcon::wallet, RouteNames::adminExpenses },
            },
            .snapshot = &adminDashboardSnapshotProvider,
            .localFigures = &adminDashboardSummaryProvider,
            .supportingResources
            = { SyncResource::orders, SyncResource::agents, SyncResource::admins, SyncResource::expenses },
            .countsActiveAgents = true })
{
    setObjectName(QStringLiteral("adminDashboardScreen"));
    // The count is 0 until the list arrives. A change retranslates the whole screen, as the number
    // is part of a translated subtitle.
    bind(offlineAgentsProvider, [this](const AsyncValue<QList<DeliveryAgent>>& agents) {
        agentCount_ = agents.valueOrNull() ? agents.valueOrNull()->size() : 0;
        retranslate();
    });
}

void AdminDashboardScreen::retranslate()
{
    // Comes first, because it retranslates every tile; the subtitle with the count has to be the
    // last one set.
    DashboardScreen::retranslate();
    const AppTranslations texts = this->texts();
    // Whatever the number: "1 agents available".
    actionTiles()[2]->setSubtitle(texts,
        texts.t("dashboard.agents_available", "{count} agents available")
            .replace(QLatin1String("{count}"), QString::number(agentCount_)));
}

// countsActiveAgents stays false, so local figures whose only non-zero entry is activeAgents do
// not count as data here unless orders or expenses have been pulled. The tiles' subtitles are
// fixed, so no retranslate override is needed.
DeliveryDashboardScreen::DeliveryDashboardScreen(ShellServices& shell, const RouteEntry& entry)
    : DashboardScreen(shell, entry,
        { .title = QStringLiteral("Agent Dashboard"),
            .todaySubtitle = QStringLiteral("Your delivery work"),
            .actionsTitle = QStringLiteral("Actions"),
            .actionsSubtitle = QStringLiteral("Delivery and expense tools"),
            .stats = {
                { QStringLiteral("Assigned"), AppIcon::person,
                    [](const DashboardSummary& s, const AppTranslations&) { return countText(s.assigned); } },
                { QStringLiteral("Out for Delivery"), AppIcon::deliveryTruck,
                    [](const DashboardSummary& s, const AppTranslations&) { return countText(s.outForDelivery); } },
                { QStringLiteral("Delivered"), AppIcon::checkCircle,
                    [](const DashboardSummary& s, const AppTranslations&) { return countText(s.delivered); } },
                { QStringLiteral("Cash"), AppIcon::payments,
                    [](const DashboardSummary& s, const AppTranslations& texts) { return moneyText(texts, s.cashCollected); } },
                { QStringLiteral("Expenses"), AppIcon::wallet,
                    [](const DashboardSummary& s, const AppTranslations& texts) { return moneyText(texts, s.expenses); } },
            },
            .actions = {
                { QStringLiteral("Assigned Orders"), QStringLiteral("View navigation and delivery actions"),
                    AppIcon::deliveryTruck, RouteNames::deliveryOrders },
                { QStringLiteral("Delivery Route"), QStringLiteral("Arrange stops and open route navigation"),
                    AppIcon::route, RouteNames::deliveryRoute },
                { QStringLiteral("Add Expense"), QStringLiteral("Petrol, parking, toll, or other expenses"),
                    AppIcon::add, RouteNames::expenseCreate },
                { QStringLiteral("Expense History"), QStringLiteral("Review today and previous entries"),
                    AppIcon::history, RouteNames::expenses },
            },
            .snapshot = &agentDashboardSnapshotProvider,
            .localFigures = &agentDashboardSummaryProvider,
            .supportingResources = { SyncResource::orders, SyncResource::expenses } })
{
    setObjectName(QStringLiteral("deliveryDashboardScreen"));
}

} // namespace dovrenta

#include "moc_dashboard_screen.cpp"
