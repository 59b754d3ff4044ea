#include "features/kitchen/presentation/kitchen_screen.h"

#include "features/auth/application/auth_controller.h"
#include "features/kitchen/application/kot_auto_print.h"
#include "features/kitchen/application/kot_print_run.h"
#include "features/kitchen/presentation/chef_picker_sheet.h"
#include "features/kitchen/presentation/kot_items_sheet.h"
#include "features/printing/application/receipt_print_service.h"
#include "features/printing/presentation/print_preference_sheet.h"
#include "features/printing/presentation/qt_print_backend.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/async_view.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/surface_card.h"
#include "shared/widgets/switch_list_tile.h"

#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace dovrenta {

namespace {

// The ticket's print preference, else the one chosen in the sheet for this
// print only; none when the sheet was dismissed.
QCoro::Task<std::optional<PrintPreference>> choosePrintPreference(
    ProviderContainer& container, QPointer<QWidget> context, KotTicket ticket)
{
    auto reading = kotPrintPreference(container, std::move(ticket));
    std::optional<PrintPreference> preference = co_await std::move(reading);
    if (preference || !context) {
        co_return preference;
    }
    auto asking = showPrintPreferenceSheet(container, PrintArea::kitchenKot, context, false);
    co_return co_await std::move(asking);
}

// The user's refresh of the page: the tickets, and the chefs that Assign chef offers.
void reloadKitchen(ProviderContainer& container)
{
    container.reload(kotTicketsProvider);
    container.reload(kitchenChefsProvider);
}

QToolButton* refreshAction()
{
    QToolButton* refresh = AppPage::iconAction(AppIcon::refresh, QString());
    refresh->setObjectName(QStringLiteral("kitchenRefreshAction"));
    return refresh;
}

} // namespace

KitchenScreen::KitchenScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : KitchenScreen(shell, entry, refreshAction(), parent)
{ }

KitchenScreen::KitchenScreen(
    ShellServices& shell, const RouteEntry& entry, QToolButton* refresh, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = QStringLiteral("Kitchen"),
            .actions = { refresh },
            .onRefresh = [&container = shell.container()]() -> QCoro::Task<> {
                reloadKitchen(container);
                auto loading = container.future(kotTicketsProvider);
                co_await std::move(loading);
            },
            .fullWidth = true },
        parent)
    , refresh_(refresh)
    , filters_(new SurfaceCard)
    , stationChips_(new QWidget)
    , stationFlow_(new FlowLayout(stationChips_, 8))
    , autoPrint_(new SwitchListTile)
    , board_(new KitchenBoard)
    , empty_(wrappedLabel(QString(), TextStyle::bodyLarge, TextTone::variant))
    , printing_(std::make_shared<ReceiptPrintService>(receiptPrintService(container())))
    , printingNew_(new BusyState(this))
    , permissions_(KitchenPermissions::of(container().read(authControllerProvider)))
{
    setObjectName(QStringLiteral("kitchenScreen"));
    filters_->setObjectName(QStringLiteral("kitchenFilters"));
    auto* statusRow = new QWidget;
    auto* statusFlow = new FlowLayout(statusRow, 8);
    statusFlow->setContentsMargins(0, 0, 0, 0);
    auto* statusGroup = new QButtonGroup(this);
    for (const QString& status : kitchenFilterStatuses) {
        QPushButton* button = chip(QString(), status == filter_.status, "kitchenStatusChip");
        statusGroup->addButton(button);
        statusFlow->addWidget(button);
        statusChips_.append({ status, button });
        connect(button, &QPushButton::clicked, this, [this, status] {
            filter_.status = status;
            redraw();
        });
    }
    stationFlow_->setContentsMargins(0, 0, 0, 0);
    autoPrint_->setObjectName(QStringLiteral("kitchenAutoPrint"));
    filters_->contentLayout()->addWidget(statusRow);
    filters_->contentLayout()->addWidget(stationChips_);
    filters_->contentLayout()->addWidget(autoPrint_);
    body()->addWidget(filters_);
    body()->addSpacing(12);

    auto* emptyCard = new SurfaceCard(empty_);
    emptyCard->setObjectName(QStringLiteral("kitchenEmpty"));
    auto* emptyBox = new QWidget;
    auto* emptyColumn = new QVBoxLayout(emptyBox);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->addWidget(emptyCard);
    emptyColumn->addStretch(1);
    view_ = new AsyncView(texts(), board_, emptyBox);
    view_->setObjectName(QStringLiteral("kitchenView"));
    view_->installEventFilter(this);
    body()->addWidget(view_, 1);

    connect(refresh_, &QToolButton::clicked, this, [this] { reloadKitchen(container()); });
    connect(view_, &AsyncView::retryRequested, this, [this] { container().reload(kotTicketsProvider); });
    connect(board_, &KitchenBoard::actionRequested, this, &KitchenScreen::onAction);
    connect(this, &AppScreen::busyChanged, board_, &KitchenBoard::setBusy);
    connect(autoPrint_, &SwitchListTile::toggled, this, [this](bool on) {
        run(
            container().read(kotAutoPrintSettingProvider)->set(on), [] {},
            logFailure("Storing whether this device prints new KOTs"));
    });
    scope().listen(authControllerProvider, [this](const auto&, const std::optional<AppUser>& user) {
        permissions_ = KitchenPermissions::of(user);
        autoPrint_->setVisible(permissions_.mayPrint);
        redraw();
        printNewTickets();
    });
    autoPrint_->setVisible(permissions_.mayPrint);
    // The kitchen ticket printer saved again: the failed prints are tried again.
    scope().listen(printPreferenceSavesProvider, [this](const auto& before, const auto& now) {
        if (before.value(PrintArea::kitchenKot) != now.value(PrintArea::kitchenKot)) {
            printNewTickets();
        }
    });
    bind(kotAutoPrintEnabledProvider, [this](const AsyncValue<bool>& enabled) { showAutoPrint(enabled); });
    bind(kotTicketsProvider, [this](const AsyncValue<QList<KotTicket>>& tickets) { showTickets(tickets); });
    retranslate();
}

QPushButton* KitchenScreen::chip(const QString& label, bool checked, const char* objectName)
{
    auto* button = new QPushButton(label);
    button->setObjectName(QString::fromLatin1(objectName));
    setButtonStyle(button, ButtonStyle::chip);
    button->setCheckable(true);
    button->setChecked(checked);
    return button;
}

void KitchenScreen::retranslate()
{
    refresh_->setToolTip(plainToolTip(t("common.refresh", "Refresh")));
    autoPrint_->setTexts(t("kitchen.auto_print", "Print new KOTs on this device"),
        t("kitchen.auto_print.subtitle",
            "For kitchens set to auto-print, without a dialog. Turn it on at one device per kitchen."));
    view_->retranslate(texts());
    empty_->setText(t("kitchen.empty", "No active KOTs right now."));
    for (const auto& [status, button] : statusChips_) {
        button->setText(kitchenStatusLabel(texts(), status));
    }
    rebuildStationChips();
    board_->redrawAll(texts(), permissions_, isBusy());
    showTickets(container().read(kotTicketsProvider));
}

bool KitchenScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::Resize) {
        const bool wide = view_->width() >= AppPage::wideMinWidth;
        if (wide != board_->isWide()) {
            board_->setWide(wide);
            redraw();
        }
    }
    return AppScreen::eventFilter(watched, event);
}

void KitchenScreen::showTickets(const AsyncValue<QList<KotTicket>>& tickets)
{
    if (tickets.isLoading() && tickets.hasValue()) {
        return; // the cards on screen stay until the new answer
    }
    if (tickets.isLoading()) {
        view_->showLoading();
        return;
    }
    if (tickets.hasError()) {
        tickets_.reset();
        view_->showFailure(t("kitchen.error.load", "Could not load KOTs"), tickets.error());
        return;
    }
    tickets_ = tickets.value();
    if (kitchenStations(*tickets_) != stations_) {
        rebuildStationChips();
    }
    redraw();
    printNewTickets();
}

void KitchenScreen::redraw()
{
    if (!tickets_) {
        return;
    }
    QList<KotTicket> shown;
    for (const KotTicket& ticket : std::as_const(*tickets_)) {
        if (filter_.passes(ticket)) {
            shown.append(ticket);
        }
    }
    board_->showTickets(texts(), shown, permissions_, isBusy());
    if (shown.isEmpty()) {
        view_->showEmpty();
    } else {
        view_->showContent();
    }
}

void KitchenScreen::rebuildStationChips()
{
    stations_ = tickets_ ? kitchenStations(*tickets_) : QStringList();
    while (QLayoutItem* item = stationFlow_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater(); // a chip may be running the click that led here
        }
        delete item;
    }
    auto* group = new QButtonGroup(stationChips_);
    const auto addStation = [&](const QString& station, const QString& label) {
        QPushButton* button = chip(label, filter_.station == station, "kitchenStationChip");
        group->addButton(button);
        stationFlow_->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, station] {
            filter_.station = station;
            redraw();
        });
    };
    addStation(QStringLiteral("all"), t("kitchen.all_stations", "All kitchens"));
    for (const QString& station : std::as_const(stations_)) {
        addStation(station, station);
    }
    history_ = chip(t("kitchen.history", "History"), filter_.showHistory, "kitchenHistoryChip");
    history_->setIcon(AppIcons::icon(AppIcon::history, &ThemeColors::primary));
    stationFlow_->addWidget(history_);
    connect(history_, &QPushButton::toggled, this, [this](bool shown) {
        filter_.showHistory = shown;
        redraw();
    });
}

void KitchenScreen::onAction(KotAction action, const KotTicket& ticket)
{
    const std::shared_ptr<KitchenRepository> repository = container().read(kitchenRepositoryProvider);
    switch (action) {
    case KotAction::viewItems:
        run(
            KotItemsSheet::open(container(), container().read(dialogsProvider), texts(), this, ticket), [] {},
            logFailure("Showing the KOT items"));
        return;
    case KotAction::accept:
        runTicketAction([repository, ticket] { return repository->accept(ticket); });
        return;
    case KotAction::ready:
        runTicketAction([repository, ticket] { return repository->markReady(ticket); });
        return;
    case KotAction::handoff:
        runTicketAction([repository, ticket] { return repository->handoff(ticket); });
        return;
    case KotAction::chef:
        chooseChef(ticket);
        return;
    case KotAction::print:
        print(ticket);
        return;
    }
}

void KitchenScreen::runTicketAction(const std::function<QCoro::Task<KotTicket>()>& start)
{
    if (isBusy()) {
        return;
    }
    // A failure has been shown by the API client; the board stays as it was.
    runBusy(
        start(), [this](const KotTicket&) { container().invalidate(kotTicketsProvider); },
        logFailure("A KOT action", QtDebugMsg));
}

void KitchenScreen::chooseChef(const KotTicket& ticket)
{
    run(
        ChefPickerSheet::choose(container(), container().read(dialogsProvider), texts(), this),
        [this, ticket](const std::optional<KitchenStaff>& chef) {
            if (chef) {
                const std::shared_ptr<KitchenRepository> repository
                    = container().read(kitchenRepositoryProvider);
                runTicketAction([repository, ticket, chef] { return repository->assignChef(ticket, *chef); });
            }
        },
        logFailure("Choosing a chef"));
}

void KitchenScreen::print(const KotTicket& ticket)
{
    if (isBusy()) {
        return;
    }
    run(
        choosePrintPreference(container(), this, ticket),
        [this, ticket](const std::optional<PrintPreference>& preference) {
            if (preference) {
                const std::shared_ptr<KitchenRepository> repository
                    = container().read(kitchenRepositoryProvider);
                runTicketAction([repository, printing = printing_, preference, ticket] {
                    return printKotAndReport(repository, printing, *preference, ticket);
                });
            }
        },
        logFailure("Choosing the KOT printer"));
}

bool KitchenScreen::isPrintingNewTickets() const
{
    return printingNew_->isBusy();
}

void KitchenScreen::showAutoPrint(const AsyncValue<bool>& enabled)
{
    const bool on = enabled.hasValue() && !enabled.hasError() && enabled.value();
    {
        const QSignalBlocker quiet(autoPrint_);
        autoPrint_->setChecked(on);
    }
    if (on != std::exchange(autoPrintOn_, on)) {
        printNewTickets();
    }
}

bool KitchenScreen::hasNewTicketsToPrint() const
{
    return autoPrintOn_ && permissions_.mayPrint && tickets_
        && std::any_of(tickets_->cbegin(), tickets_->cend(), isAutoPrintCandidate);
}

void KitchenScreen::printNewTickets()
{
    if (!hasNewTicketsToPrint()) {
        return;
    }
    if (printingNew_->isBusy()) {
        printNewAgain_ = true; // the run under way has an older list
        return;
    }
    startPrintingNewTickets();
}

void KitchenScreen::startPrintingNewTickets()
{
    // Beside the ticket actions, not under their guard: nothing here waits for the user.
    printingNew_->run(
        printNewKots(container(), printing_, *tickets_),
        [this](int reported) {
            if (reported > 0) {
                container().invalidate(kotTicketsProvider);
            }
            // Still busy here: the next run starts without a gap.
            if (std::exchange(printNewAgain_, false) && hasNewTicketsToPrint()) {
                startPrintingNewTickets();
            }
        },
        logFailure("Printing new KOTs"));
}

} // namespace dovrenta

#include "moc_kitchen_screen.cpp"
