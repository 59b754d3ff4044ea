/*
 * Builds the orders page for the mode its route stands for: a filter card, a count and a stack
 * that shows a spinner, an error, the board, the list or an empty note. Bound providers supply the
 * orders, the user, the sync state and the view mode. Orders, user and filter go into an
 * OrdersBoard, whose changed signal leads to showOrders(); that refreshes the count and the
 * visible columns, then has showBody() pick the page and sizeBoard() fit it. Signals of the cards
 * start order steps or open other routes.
 */
#include "features/orders/presentation/orders_screen.h"

#include "core/feedback/app_feedback.h"
#include "core/localization/api_message_texts.h"
#include "core/state/busy_keys.h"
#include "core/sync/app_sync_controller.h"
#include "features/auth/application/auth_controller.h"
#include "features/orders/application/order_links.h"
#include "features/orders/data/orders_repository.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/external_links.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/progress_spinner.h"
#include "shared/widgets/segmented_choice.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/surface_card.h"
#include "shared/widgets/sync_empty_state.h"
#include "shared/widgets/widget_parts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace dovrenta {

namespace {

// Shared by the board's layout and the sums in columnWidth(); with two different gaps the widened
// columns would no longer fill the board exactly.
constexpr int columnGap = 12;
const QString kanbanValue = QStringLiteral("kanban");
const QString listValue = QStringLiteral("list");
// The action is made among the arguments of the base class, before the screen has members to keep
// it in, so the constructor finds it again by this name.
const QString modeActionName = QStringLiteral("ordersModeAction");

QCoro::Task<> pullOrdersNow(ProviderContainer& container)
{
    auto pulling = container.read(appSyncControllerProvider.notifier()).syncResource(SyncResource::orders);
    co_await pulling;
}

// The height of the board (and of the list): a share of the window's.
int boardHeight(const QWidget* screen)
{
    // A window 800 high gives 544; one of 600 would give 408 and is raised to 420, and one of 1200
    // would give 816 and is cut to 720.
    return std::clamp(int(screen->window()->height() * 0.68), 420, 720);
}

// From 900 pixels on, a share of the width by up to three columns; when the
// columns do not all fit, those that fit whole are widened to fill the width,
// so that no column shows cut at its edge before the board is scrolled.
int columnWidth(int available, int columns)
{
    if (available >= 900) {
        // At least 1, so that a board with no column shown does not divide by zero below.
        const int n = std::clamp(columns, 1, 3);
        // For five columns in 1200 pixels, n is 3 and a third of the width without the two gaps is
        // 392; three quarters of that make 294.
        const int width = std::clamp(int((available - (n - 1) * columnGap) / double(n) * 0.75), 280, 390);
        // The last column has no gap after it, hence the one taken off. Five columns of 294 need
        // 1518 pixels, which is more than 1200, so they are widened below.
        if (columns * (width + columnGap) - columnGap <= available) {
            return width;
        }
        // The gap is added to the width for the same reason: 1212 / 306 gives 3 whole columns, and
        // (1200 - 24) / 3 makes them 392 wide.
        const int whole = std::max(1, (available + columnGap) / (width + columnGap));
        return (available - (whole - 1) * columnGap) / whole;
    }
    // On a narrow board a column leaves a strip of the next one in view: 400 pixels give a column
    // of 368. From about 457 pixels on the limit of 420 holds.
    return std::clamp(int(available * 0.92), 280, 420);
}

// The board's scroll bar, over its columns: the board is taller than many
// windows, and a scroll bar under it would show only once the page is
// scrolled to its end. It stands for the board's own horizontal scroll bar
// (kept hidden) and shows while the columns are wider than the board.
QScrollBar* newBoardScrollBar(QScrollArea* board)
{
    // Made without a parent; the layout in buildBoard() gives it one.
    auto* shown = new QScrollBar(Qt::Horizontal);
    shown->setObjectName(QStringLiteral("ordersBoardScrollBar"));
    shown->setFocusPolicy(Qt::NoFocus);
    shown->hide();
    QScrollBar* own = board->horizontalScrollBar();
    // The board's range follows its viewport, which has its new width by then.
    QObject::connect(own, &QScrollBar::rangeChanged, shown, [shown, own, board](int minimum, int maximum) {
        shown->setRange(minimum, maximum);
        shown->setPageStep(board->viewport()->width());
        shown->setSingleStep(own->singleStep());
        // When the columns fit, the range is empty and the bar goes away, for instance after a
        // filter has hidden some of them.
        shown->setVisible(maximum > minimum);
    });
    // The two bars drive each other. This does not go round in circles, because setValue() emits
    // valueChanged only when the value differs.
    QObject::connect(own, &QScrollBar::valueChanged, shown, &QScrollBar::setValue);
    QObject::connect(shown, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    return shown;
}

// The top bar's action: the delivery help for an agent, else "Open POS".
QWidget* newModeAction(OrdersScreenMode mode)
{
    // The two branches make different button classes, so one is cast to their common base to give
    // the expression a single type. Neither gets its words here; retranslate() sets them and tells
    // the two apart by class.
    QAbstractButton* action = mode == OrdersScreenMode::agent
        ? static_cast<QAbstractButton*>(AppPage::iconAction(AppIcon::info, QString()))
        : styledButton({}, AppIcon::pointOfSale, ButtonStyle::tonal, "");
    action->setObjectName(modeActionName);
    return action;
}

} // namespace

// One column of the board: the status chip with the count, the agent's Start
// Run under the assigned column's head, and the cards, or "No orders".
class OrdersBoardColumn final : public QWidget {
public:
    // Expects a model that is not null and takes the card list and the optional Start Run button
    // into its own layout, which makes them its children. startRun is null for a column without
    // that button.
    OrdersBoardColumn(const AppTranslations& texts, OrderStatus status,
        std::optional<OrderFulfillmentType> labelType, OrderListModel* orders, OrderCardList* cards,
        QPushButton* startRun)
        : chip_(new StatusChip(texts, status, labelType))
        , count_(new QLabel)
        , stack_(new QStackedWidget)
        , cards_(cards)
        , none_(new QLabel)
        , orders_(orders)
    {
        // A click can focus the column but the Tab key does not stop at it; showCount() also hands
        // it the focus when its cards run out.
        setFocusPolicy(Qt::ClickFocus);
        setTextStyle(count_, TextStyle::labelLarge, TextTone::variant);
        setTextStyle(none_, TextStyle::bodyMedium, TextTone::variant);
        none_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        none_->setContentsMargins(0, 24, 0, 0);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(ThemeMetrics::spacing);
        auto* head = new QHBoxLayout();
        head->addWidget(chip_);
        head->addStretch(1);
        head->addWidget(count_);
        column->addLayout(head);
        if (startRun) {
            column->addWidget(startRun);
        }
        stack_->addWidget(cards_);
        stack_->addWidget(none_);
        column->addWidget(stack_, 1);
        cards_->setOrders(orders);
        // These are the signals that can alter the number of rows. An order changed in place
        // leaves the count as it is and needs no call.
        const auto follow = [this] { showCount(); };
        connect(orders, &QAbstractItemModel::rowsInserted, this, follow);
        connect(orders, &QAbstractItemModel::rowsRemoved, this, follow);
        connect(orders, &QAbstractItemModel::modelReset, this, follow);
        // Sets the texts and, through showCount(), the first count and page, since the model may
        // hold rows before the signals above are connected.
        retranslate(texts);
    }

    void retranslate(const AppTranslations& texts)
    {
        chip_->retranslate(texts);
        cards_->retranslate(texts);
        none_->setText(texts.t("orders.empty.short", "No orders"));
        showCount();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Drawn while the column itself has the focus, not a card inside it. The rectangle is
        // drawn in by 1 pixel so that the 2 pixel pen stays within the stack's bounds.
        if (hasFocus()) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(ThemeColors::of(this).primary, 2));
            // Around the column's body, under its head.
            painter.drawRoundedRect(QRectF(stack_->geometry()).adjusted(1, 1, -1, -1),
                ThemeMetrics::cardRadius, ThemeMetrics::cardRadius);
        }
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    void showCount()
    {
        count_->setText(QString::number(orders_->rowCount()));
        const bool empty = orders_->rowCount() == 0;
        // The keyboard in the last card that leaves stays with the column,
        // before the hidden list would hand it on to another column.
        const QWidget* focused = QApplication::focusWidget();
        if (empty && (focused == cards_ || cards_->isAncestorOf(focused))) {
            setFocus(Qt::OtherFocusReason);
        }
        stack_->setCurrentWidget(empty ? none_ : static_cast<QWidget*>(cards_));
    }

    StatusChip* chip_;
    QLabel* count_;
    QStackedWidget* stack_;
    OrderCardList* cards_;
    QLabel* none_;
    OrderListModel* orders_;
};

// The mode is worked out from the route name for the title, the action and the board, as the base
// class needs the first two before board_ exists. A route without a name is looked up as an empty
// string.
OrdersScreen::OrdersScreen(
    ShellServices& shell, const RouteEntry& entry, const PaymentSheetsFactory& payments, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = ordersModeInfo(ordersModeOfRoute(entry.routeName().value_or(QString()))).title,
            .actions = { newModeAction(ordersModeOfRoute(entry.routeName().value_or(QString()))) },
            .onRefresh = [&container = shell.container()] { return pullOrdersNow(container); } },
        parent)
    , board_(new OrdersBoard(ordersModeOfRoute(entry.routeName().value_or(QString())), this))
    , steps_(std::make_shared<OrderSteps>(shell.container(), payments(this)))
    , stepping_(new BusyKeys(this))
{
    modeAction_ = page()->findChild<QAbstractButton*>(modeActionName);
    if (mode() == OrdersScreenMode::agent) {
        connect(static_cast<QAbstractButton*>(modeAction_), &QAbstractButton::clicked, this,
            &OrdersScreen::showHelp);
    } else {
        // The button stays hidden for a user who may not open the POS route.
        modeAction_->setVisible(mayOpen(RouteNames::pos));
        connect(static_cast<QAbstractButton*>(modeAction_), &QAbstractButton::clicked, this,
            [this] { router().go(RouteNames::pos); });
    }

    body()->setSpacing(16);
    body()->addWidget(buildFilterCard());
    auto* header = new QWidget;
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(2);
    count_ = new QLabel;
    setTextStyle(count_, TextStyle::titleMedium);
    subtitle_ = new QLabel;
    setTextStyle(subtitle_, TextStyle::bodySmall, TextTone::variant);
    headerColumn->addWidget(count_);
    headerColumn->addWidget(subtitle_);
    body()->addWidget(header);

    stack_ = new QStackedWidget;
    stack_->setObjectName(QStringLiteral("ordersBody"));
    loading_ = new QWidget;
    auto* spinnerRow = new QHBoxLayout(loading_);
    spinnerRow->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    stack_->addWidget(loading_);
    stack_->addWidget(buildErrorCard());
    stack_->addWidget(buildBoard());
    // Needs board_, which the initializer list has made, and shares cardOptions() with the columns
    // so that an order has the same button in both views.
    list_ = new OrderCardList(texts(), [this](const DeliveryOrder& order) { return cardOptions(order); });
    list_->setObjectName(QStringLiteral("ordersList"));
    list_->setOrders(board_->list());
    connectCards(list_);
    stack_->addWidget(list_);
    empty_ = new SyncEmptyState(texts(), QStringLiteral("No orders found"),
        QStringLiteral("Orders matching the selected filters will appear here."), {}, false, AppIcon::inbox);
    stack_->addWidget(empty_);
    body()->addWidget(stack_);
    body()->addStretch(1);

    // Connected ahead of the bindings, so that orders arriving through them already reach
    // showOrders().
    connect(board_, &OrdersBoard::changed, this, &OrdersScreen::showOrders);
    bind(offlineOrdersProvider, [this](const AsyncValue<RowSnapshot<DeliveryOrder>>& orders) {
        // While the provider has no value, because it is loading or has failed, the board keeps
        // the orders it had.
        if (const RowSnapshot<DeliveryOrder>* loaded = orders.valueOrNull()) {
            // Set before setOrders(), whose changed signal runs showBody() at once: with an empty
            // list and the flag still false, the spinner would stay.
            ordersLoaded_ = true;
            board_->setOrders(*loaded);
        }
    });
    bind(authControllerProvider, [this](const std::optional<AppUser>& user) {
        // Without a signed-in user the board gets no id, and its orders are tested against the
        // mode again.
        board_->setUserId(user ? std::optional(user->id) : std::nullopt);
    });
    bind(appSyncControllerProvider, [this](const AppSyncState& sync) {
        sync_ = sync;
        // The sync state decides which page of the stack is shown but not what is counted, so
        // showBody() is enough.
        showBody();
    });
    bind(ordersViewModeProvider, [this](const AsyncValue<OrdersViewMode>& viewMode) {
        // Until a stored choice has loaded, or if loading it fails, the board is the view.
        viewMode_ = viewMode.valueOrNull() ? *viewMode.valueOrNull() : OrdersViewMode::kanban;
        viewSwitch_->setValue(viewMode_ == OrdersViewMode::list ? listValue : kanbanValue);
        showOrders();
    });
    // A failure is merely logged here. What the user sees of it comes from the error in the sync
    // state, which showBody() reads.
    run(
        container().read(appSyncControllerProvider.notifier()).syncResourceIfStale(SyncResource::orders),
        [] {}, logFailure("Pulling the orders"));
    // The labels and buttons were built without words; this call fills them in and must come after
    // the widgets it touches exist.
    retranslate();
    showOrders();
}

// Search, chips and view switch in one card. The search field and the chips take a copy of the
// board's current filter, alter their own part and pass it to setFilter(), so the rest of the
// filter is kept.
QWidget* OrdersScreen::buildFilterCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    searchCaption_ = new QLabel;
    setTextStyle(searchCaption_, TextStyle::labelLarge);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("ordersSearch"));
    searchCaption_->setBuddy(search_);
    clear_ = AppPage::iconAction(AppIcon::filterOff, QString());
    clear_->setObjectName(QStringLiteral("clearFilters"));
    auto* searchRow = new QHBoxLayout();
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(clear_);
    column->addWidget(searchCaption_);
    column->addLayout(searchRow);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        OrdersFilter filter = board_->filter();
        // Spaces at the ends do not count: typing a blank after "12" leaves the filter equal, and
        // the board does not rebuild its rows.
        filter.search = text.trimmed();
        setFilter(filter);
    });
    connect(clear_, &QToolButton::clicked, this, [this] {
        // setFilter() does not write back to the search field, so the field is emptied by hand.
        // That runs the textChanged handler first, with the chosen statuses still in place; the
        // empty filter after it drops those too.
        search_->clear();
        setFilter(OrdersFilter {});
    });

    statusCaption_ = new QLabel;
    setTextStyle(statusCaption_, TextStyle::labelLarge);
    column->addWidget(statusCaption_);
    auto* chips = new QWidget;
    auto* chipRow = new FlowLayout(chips, 8);
    const ThemeColors& colors = ThemeColors::of(this);
    for (const OrderStatus status : ordersModeInfo(mode()).statuses) {
        auto* chip = new QPushButton;
        setButtonStyle(chip, ButtonStyle::chip);
        chip->setCheckable(true);
        const StatusChipColors tone = orderStatusChipColors(status, colors);
        // HexArgb keeps the alpha of the colours, and %1 serves for both background and border.
        // The rule covers the checked state, so an unselected chip keeps the plain chip style.
        chip->setStyleSheet(
            QStringLiteral("QPushButton:checked { background: %1; color: %2; border-color: %1; }")
                .arg(tone.background.name(QColor::HexArgb), tone.foreground.name(QColor::HexArgb)));
        // Meant for the user's clicks: setFilter() and showOrders() block the chip's signals when
        // they set its state themselves.
        connect(chip, &QPushButton::toggled, this, [this, status](bool selected) {
            OrdersFilter filter = board_->filter();
            filter.toggle(status, selected);
            setFilter(filter);
        });
        chipRow->addWidget(chip);
        chips_.emplace(status, chip);
    }
    column->addWidget(chips);

    viewSwitch_ = new SegmentedChoice;
    viewSwitch_->addChoice(kanbanValue);
    viewSwitch_->addChoice(listValue);
    // Stores the choice and nothing more. viewMode_ changes when ordersViewModeProvider delivers a
    // mode to the binding in the constructor.
    connect(viewSwitch_, &SegmentedChoice::valueChanged, this, [this](const QString& value) {
        const auto preference = container().read(ordersViewPreferenceRepositoryProvider);
        run(
            preference->setMode(value == listValue ? OrdersViewMode::list : OrdersViewMode::kanban), [] {},
            logFailure("Storing the orders view"));
    });
    column->addWidget(viewSwitch_, 0, Qt::AlignLeft);
    return new SurfaceCard(content);
}

// Returns a holder around the card, not the card. The stretch under the card keeps it at its own
// height at the top, and showBody() reaches this page of the stack as error_'s parent.
QWidget* OrdersScreen::buildErrorCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    errorTitle_ = new QLabel;
    setTextStyle(errorTitle_, TextStyle::titleMedium);
    errorMessage_ = wrappedLabel({}, TextStyle::bodyMedium, TextTone::error);
    retry_ = styledButton({}, AppIcon::refresh, ButtonStyle::filled, "ordersRetry", [this] { pullOrders(); });
    column->addWidget(errorTitle_);
    column->addWidget(errorMessage_);
    column->addWidget(retry_, 0, Qt::AlignLeft);
    error_ = new SurfaceCard(content);
    auto* holder = new QWidget;
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->addWidget(error_);
    holderColumn->addStretch(1);
    return holder;
}

// Makes a column for each status of the mode, once. A filter later hides or shows these columns
// and does not create or remove them.
QWidget* OrdersScreen::buildBoard()
{
    const OrdersModeInfo& info = ordersModeInfo(mode());
    auto* row = new QWidget;
    auto* columns = new QHBoxLayout(row);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(columnGap);
    for (const OrderStatus status : info.statuses) {
        auto* cards
            = new OrderCardList(texts(), [this](const DeliveryOrder& order) { return cardOptions(order); });
        cards->setObjectName(QStringLiteral("ordersColumn_") + orderStatusWireValue(status));
        connectCards(cards);
        QPushButton* runButton = nullptr;
        // In other modes, or for an agent mode without this column, startRun_ stays unset, which
        // is why its users test it first.
        if (mode() == OrdersScreenMode::agent && status == OrderStatus::assigned) {
            startRun_ = styledButton(
                {}, AppIcon::deliveryTruck, ButtonStyle::filled, "startRun", [this] { startRun(); });
            runButton = startRun_;
        }
        // The model is there for each of these statuses because OrdersBoard made its columns from
        // the same list of the mode.
        auto* column = new OrdersBoardColumn(
            texts(), status, info.labelType, board_->column(status), cards, runButton);
        columns->addWidget(column);
        columns_.emplace(status, column);
    }
    // Takes the width left over when the columns do not fill the board, so they stand together at
    // its start.
    columns->addStretch(1);
    boardArea_ = new QScrollArea;
    boardArea_->setObjectName(QStringLiteral("ordersBoard"));
    boardArea_->setFrameShape(QFrame::NoFrame);
    boardArea_->setWidgetResizable(true);
    boardArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Turned off to the eye only: the bar still holds range and position, which the bar above the
    // board copies.
    boardArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    boardArea_->setWidget(row);
    boardArea_->viewport()->setAutoFillBackground(false);
    // Lets eventFilter() measure the columns again when the board's own width changes.
    boardArea_->viewport()->installEventFilter(this);
    row->setAutoFillBackground(false);
    auto* page = new QWidget;
    auto* barAndBoard = new QVBoxLayout(page);
    barAndBoard->setContentsMargins(0, 0, 0, 0);
    barAndBoard->setSpacing(4);
    barAndBoard->addWidget(newBoardScrollBar(boardArea_));
    barAndBoard->addWidget(boardArea_);
    return page;
}

// What a card offers beside its texts. The card lists call this for an order they show, so it must
// follow from the order and the mode alone. An order with no primary action gets a card without
// that button.
OrderCardOptions OrdersScreen::cardOptions(const DeliveryOrder& order) const
{
    OrderCardOptions options { .navigate = mode() == OrdersScreenMode::agent };
    if (const std::optional<OrderPrimaryAction> action = orderPrimaryAction(mode(), order)) {
        options.action = OrderCardAction { .label = t(action->key, action->english),
            .color = action->color ? QColor::fromRgba(*action->color) : QColor(),
            .foreground = QColor::fromRgba(action->foreground),
            .outlined = action->reassign };
    }
    return options;
}

// Used for the list and for the columns, so that a tap, the button and the navigation do the same
// in both views.
void OrdersScreen::connectCards(OrderCardList* cards)
{
    connect(cards, &OrderCardList::tapped, this, &OrdersScreen::openOrder);
    connect(cards, &OrderCardList::primaryTriggered, this, &OrdersScreen::runPrimaryAction);
    connect(cards, &OrderCardList::navigateRequested, this,
        [](const DeliveryOrder& order) { openExternalLink(orderNavigationLink(order)); });
}

void OrdersScreen::retranslate()
{
    const AppTranslations shown = texts();
    // The agent's help is a QToolButton with an icon, so its words go into the tooltip and the
    // accessible name; the POS button is a QPushButton and shows its text.
    if (auto* help = qobject_cast<QToolButton*>(modeAction_)) {
        help->setToolTip(plainToolTip(t("common.help", "Help")));
        help->setAccessibleName(help->toolTip());
    } else if (auto* pos = qobject_cast<QPushButton*>(modeAction_)) {
        pos->setText(t("orders.open_pos", "Open POS"));
    }
    searchCaption_->setText(t("orders.search", "Search orders"));
    search_->setPlaceholderText(t("orders.search_hint", "Order number, customer, phone, address, agent"));
    search_->setAccessibleName(searchCaption_->text());
    clear_->setToolTip(plainToolTip(t("common.clear_filters", "Clear filters")));
    clear_->setAccessibleName(clear_->toolTip());
    statusCaption_->setText(t("common.status", "Status"));
    const std::optional<OrderFulfillmentType> labelType = ordersModeInfo(mode()).labelType;
    for (const auto& [status, chip] : chips_) {
        chip->setText(orderStatusLabel(shown, status, labelType));
    }
    viewSwitch_->choice(kanbanValue)->setText(t("common.board", "Board"));
    viewSwitch_->choice(listValue)->setText(t("common.list", "List"));
    errorTitle_->setText(t("orders.load_error", "Could not load orders"));
    retry_->setText(t("common.retry", "Retry"));
    if (startRun_) {
        startRun_->setText(t("orders.start_run", "Start Run"));
    }
    for (const auto& [status, column] : columns_) {
        column->retranslate(shown);
    }
    list_->retranslate(shown);
    empty_->retranslate(shown);
    // The count and the subtitle are translated as well, and they are written there.
    showOrders();
}

// The one way by which the controls change the filter. The board ignores an equal filter and emits
// nothing then; otherwise its changed signal has already run showOrders() before the chips are set
// here.
void OrdersScreen::setFilter(const OrdersFilter& filter)
{
    board_->setFilter(filter);
    for (const auto& [status, chip] : chips_) {
        // Without the blocker, setChecked() would emit toggled and start another setFilter() in
        // the middle of this loop.
        const QSignalBlocker quiet(chip);
        chip->setChecked(filter.selected.contains(status));
    }
    showOrders();
}

void OrdersScreen::showOrders()
{
    const OrdersFilter& filter = board_->filter();
    // These must be statuses of the mode: the sum below uses the result of column() unchecked, and
    // that is null for a status without a column.
    const QList<OrderStatus> visible = visibleBoardStatuses(mode(), filter);
    // What the shown view holds: the board's columns hold no order of a status they leave out.
    qsizetype shown = board_->list()->rowCount();
    if (viewMode_ == OrdersViewMode::kanban) {
        // The board counts its visible columns instead of the list, so the number matches the
        // cards on it. With columns of 4 and 3 orders in view the text speaks of 7.
        shown = 0;
        for (const OrderStatus status : visible) {
            shown += board_->column(status)->rowCount();
        }
    }
    count_->setText(texts().plural("orders.count", shown, "{count} order", "{count} orders"));
    // An active filter comes first, so a filtered admin board reads "Matching your filters" and
    // not "All order statuses".
    subtitle_->setText(filter.isActive()        ? t("orders.matching_filters", "Matching your filters")
            : mode() == OrdersScreenMode::admin ? t("orders.all_statuses", "All order statuses")
                                                : t("orders.delivery_orders", "Delivery orders"));
    clear_->setVisible(filter.isActive());
    for (const auto& [status, chip] : chips_) {
        const QSignalBlocker quiet(chip);
        chip->setChecked(filter.selected.contains(status));
    }
    for (const auto& [status, column] : columns_) {
        column->setVisible(visible.contains(status));
    }
    if (startRun_) {
        const OrderListModel* assigned = board_->column(OrderStatus::assigned);
        bool anyPhoto = false;
        for (int row = 0; row < assigned->rowCount() && !anyPhoto; ++row) {
            // One assigned order that needs no parcel photo is enough to enable Start Run, and the
            // loop ends there. With no assigned orders the button is disabled.
            anyPhoto = !OrderSteps::needsParcelPhoto(assigned->rowAt(row));
        }
        startRun_->setEnabled(anyPhoto);
    }
    // The last two steps rely on what precedes them: sizeBoard() divides the width among the
    // columns that were just made visible.
    showBody();
    sizeBoard();
}

void OrdersScreen::showBody()
{
    if (!stack_) {
        return;
    }
    const ResourceSyncState orders = sync_.resource(SyncResource::orders);
    empty_->setSyncState(orders, sync_.isOffline);
    // Counts the stored orders before mode and filter. Once there is a single one, neither a
    // running sync nor its error takes the place of the orders.
    const bool noOrders = board_->storedCount() == 0;
    // Tested before the error, so a retry shows the spinner even if the message of the last
    // attempt is still in the sync state.
    if (noOrders && (orders.isSyncing || !ordersLoaded_)) {
        stack_->setCurrentWidget(loading_);
    } else if (noOrders && orders.errorMessage) {
        errorMessage_->setText(translatedApiMessage(texts(), *orders.errorMessage));
        stack_->setCurrentWidget(error_->parentWidget());
    } else if (viewMode_ == OrdersViewMode::kanban) {
        stack_->setCurrentWidget(boardArea_->parentWidget());
    } else if (board_->list()->rowCount() > 0) {
        stack_->setCurrentWidget(list_);
    } else {
        stack_->setCurrentWidget(empty_);
    }
}

OrdersScreen::BodyState OrdersScreen::bodyState() const
{
    QWidget* shown = stack_->currentWidget();
    if (shown == loading_) {
        return BodyState::loading;
    }
    if (shown == boardArea_->parentWidget()) {
        return BodyState::board;
    }
    if (shown == list_) {
        return BodyState::list;
    }
    if (shown == empty_) {
        return BodyState::empty;
    }
    // The stack has five pages, and the four others were ruled out above.
    return BodyState::error;
}

QList<OrderStatus> OrdersScreen::shownColumns() const
{
    QList<OrderStatus> shown;
    for (const OrderStatus status : ordersModeInfo(mode()).statuses) {
        // isVisibleTo() asks whether the column is hidden within the board. isVisible() would be
        // false for it while another page of the stack is shown or the screen is not yet on
        // display, and sizeBoard() would count no columns.
        if (columns_.at(status)->isVisibleTo(boardArea_->widget())) {
            shown.append(status);
        }
    }
    return shown;
}

OrderCardList* OrdersScreen::columnList(OrderStatus status) const
{
    const auto found = columns_.find(status);
    // The column keeps its card list private, so it is looked up among its children. A status
    // without a column gives null.
    return found == columns_.end() ? nullptr : found->second->findChild<OrderCardList*>();
}

QAbstractButton* OrdersScreen::statusChip(OrderStatus status) const
{
    const auto found = chips_.find(status);
    return found == chips_.end() ? nullptr : found->second;
}

QString OrdersScreen::countText() const
{
    return count_->text();
}

QString OrdersScreen::subtitleText() const
{
    return subtitle_->text();
}

void OrdersScreen::resizeEvent(QResizeEvent* event)
{
    AppScreen::resizeEvent(event);
    // The height depends on the window, which can grow taller without a change in the width of the
    // board.
    sizeBoard();
}

bool OrdersScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The columns follow the width the board is given.
    if (boardArea_ && watched == boardArea_->viewport() && event->type() == QEvent::Resize) {
        sizeBoard();
    }
    return AppScreen::eventFilter(watched, event);
}

void OrdersScreen::sizeBoard()
{
    if (!boardArea_) {
        return;
    }
    const int height = boardHeight(this);
    // The viewport's width is what the columns really have, without the margins of the page around
    // it.
    const int width = columnWidth(boardArea_->viewport()->width(), int(shownColumns().size()));
    // Hidden columns are sized too, so they match the others when a filter brings them back.
    for (const auto& [status, column] : columns_) {
        column->setFixedSize(width, height);
    }
    boardArea_->setFixedHeight(height);
    // As high as the board, so that switching the view does not move the page.
    list_->setFixedHeight(height);
}

void OrdersScreen::openOrder(const DeliveryOrder& order)
{
    // The id selects the order, and "from" names the list of this mode from which the page was
    // opened.
    router().go(isBackOfficeMode(mode()) ? RouteNames::adminOrderDetails : RouteNames::deliveryOrderDetails,
        { { QStringLiteral("orderId"), order.id } },
        { { QStringLiteral("from"), ordersModeInfo(mode()).listRoute } });
}

void OrdersScreen::runPrimaryAction(const DeliveryOrder& order)
{
    // Derived by the same function as the button in cardOptions(), so the step run is the one that
    // the card's order calls for.
    const std::optional<OrderPrimaryAction> action = orderPrimaryAction(mode(), order);
    // A second tap on an order whose step is still running is dropped; other orders have their own
    // key and can go on.
    if (!action || stepping_->isBusy(order.id)) {
        return;
    }
    const RouteParameters orderId { { QStringLiteral("orderId"), order.id } };
    switch (action->step) {
    case OrderStep::assignAgent:
        // This route takes the id in the second set of parameters, the one openOrder() uses for
        // "from", with the first left empty.
        router().go(RouteNames::assignAgent, {}, orderId);
        break;
    case OrderStep::selfAssign:
        router().go(RouteNames::deliveryOrderSelfAssign, orderId);
        break;
    case OrderStep::statusStep:
        // An order with no next kitchen status is left as it is, with no message.
        if (const std::optional<OrderStatus> next = nextKitchenStatus(order)) {
            changeStatus(order, *next,
                t("orders.status_marked", "Order marked {status}.")
                    .replace(
                        QStringLiteral("{status}"), orderStatusLabel(texts(), *next, order.fulfillmentType)));
        }
        break;
    case OrderStep::startDelivery:
        // With no photo needed the status changes right here; otherwise the photo route opens and
        // the status is not touched.
        if (!OrderSteps::needsParcelPhoto(order)) {
            changeStatus(order, OrderStatus::outForDelivery,
                t("orders.marked_out_for_delivery", "Order marked out for delivery."));
        } else {
            router().go(RouteNames::deliveryOrderStartPhoto, orderId);
        }
        break;
    case OrderStep::deliver:
        deliver(order);
        break;
    }
}

// The confirmation is taken by value and copied into the callback, because it is shown after the
// step has ended and this call has returned. Marking the order's id as busy is what
// runPrimaryAction() tests.
void OrdersScreen::changeStatus(const DeliveryOrder& order, OrderStatus status, QString confirmation)
{
    stepping_->run(
        order.id, steps_->changeStatus(order, status),
        [confirmation] { AppFeedback().showSnackBar(FeedbackKind::info, confirmation); },
        logFailure("Changing an order's status"));
}

void OrdersScreen::deliver(const DeliveryOrder& order)
{
    stepping_->run(
        order.id, steps_->deliverWithCollection(order),
        [this](bool delivered) {
            // The step can end without a delivery and without an error; then no message appears.
            if (delivered) {
                AppFeedback().showSnackBar(
                    FeedbackKind::info, t("orders.marked_delivered", "Order delivered."));
            }
        },
        logFailure("Delivering an order"));
}

// One repository call for the whole run, not a status step for each order. The message is made
// from both numbers it returns, the orders updated and those skipped.
void OrdersScreen::startRun()
{
    const std::shared_ptr<OrdersRepository> orders = container().read(ordersRepositoryProvider);
    run(
        orders->startRun(),
        [this](const StartRunResult& result) {
            AppFeedback().showSnackBar(
                FeedbackKind::info, startRunMessage(texts(), int(result.updated), int(result.skipped)));
        },
        logFailure("Starting the run"));
}

void OrdersScreen::showHelp()
{
    // A confirm dialog used to show text: whichever way it is closed, the answer is dropped.
    run(
        dialogs().confirm(this,
            { .title = t("orders.delivery_help.title", "Delivery Orders Help"),
                .message = t("orders.delivery_help.body",
                    "Use Show QR when the customer wants to pay by UPI. Switch between store and personal QR "
                    "and "
                    "adjust the QR amount. When marking delivered, split the received amount between store "
                    "and "
                    "personal accounts."),
                .confirmLabel = t("common.close", "Close") }),
        [](bool) {}, logFailure("The delivery help"));
}

// The Retry of the error card, with the same pull as the page's refresh. A failure goes to the
// log, while the card takes its message from the sync state.
void OrdersScreen::pullOrders()
{
    run(
        pullOrdersNow(container()), [] {}, logFailure("Pulling the orders"));
}

} // namespace dovrenta

#include "moc_orders_screen.cpp"
