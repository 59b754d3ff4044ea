#include "features/pos/presentation/pos_screen.h"

#include "core/state/run_action.h"
#include "core/utils/detached.h"
#include "features/auth/application/auth_controller.h"
#include "features/catalogue/data/catalogue_repository.h"
#include "features/customers/data/customers_repository.h"
#include "features/pos/application/pos_table_lock_controller.h"
#include "features/pos/application/repository_customer_locations.h"
#include "features/pos/data/pos_repository.h"
#include "features/pos/presentation/pos_bill_actions_card.h"
#include "features/pos/presentation/pos_cart_panel.h"
#include "features/pos/presentation/pos_order_panel.h"
#include "features/pos/presentation/pos_report_stats.h"
#include "features/printing/presentation/qt_print_backend.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/widgets/app_sidebar_collapsed_controller.h"
#include "shared/widgets/modal_bottom_sheet.h"
#include "shared/widgets/progress_spinner.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int panelSpacing = 16;

PosRouteArguments routeArgumentsOf(const RouteEntry& entry)
{
    const RouteParameters& query = entry.location.query;
    return { query.value(QStringLiteral("editOrderId")), query.value(QStringLiteral("editBillId")) };
}

template <typename T> std::optional<T> loaded(const AsyncValue<T>& value)
{
    const T* data = value.valueOrNull();
    return data ? std::optional<T>(*data) : std::nullopt;
}

} // namespace

PosScreen::FrameActions PosScreen::makeActions()
{
    // Tooltips are set in retranslate().
    FrameActions actions { AppPage::iconAction(AppIcon::inbox, QString()),
        AppPage::iconAction(AppIcon::save, QString()), AppPage::iconAction(AppIcon::refresh, QString()) };
    actions.drafts->setObjectName(QStringLiteral("posDraftsAction"));
    actions.saveDraft->setObjectName(QStringLiteral("posSaveDraftAction"));
    actions.refresh->setObjectName(QStringLiteral("posRefreshAction"));
    return actions;
}

PosScreen::PosScreen(
    ShellServices& shell, const RouteEntry& entry, const PaymentSheetsFactory& payments, QWidget* parent)
    : PosScreen(shell, entry, payments, makeActions(), parent)
{ }

PosScreen::PosScreen(ShellServices& shell, const RouteEntry& entry, const PaymentSheetsFactory& payments,
    FrameActions actions, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = QStringLiteral("POS Billing"),
            .actions = { actions.drafts, actions.saveDraft, actions.refresh },
            .mayLeave = [this] { return controller_.mayLeave(); } },
        parent)
    , actions_(actions)
    , interactions_(container(), router(), QPointer<QWidget>(this), payments(QPointer<QWidget>(this)))
    , controller_(container(), interactions_,
          { .printing = std::make_shared<ReceiptPrintService>(receiptPrintService(container())),
              .customerLocations = std::make_shared<RepositoryCustomerLocations>(container()) },
          this)
    , locationsScope_(new ConsumerScope(container(), this))
    , states_(new QWidget)
    , loading_(new QWidget)
    , error_(new PosErrorCard)
    , panels_(new QWidget)
    , side_(new QWidget(panels_))
    , order_(new PosOrderPanel(controller_))
    , cart_(new PosCartPanel(controller_))
    , billCard_(new PosBillActionsCard(controller_))
    , details_(new PosOrderDetailsCard(controller_))
    , stats_(new PosReportStats)
{
    setObjectName(QStringLiteral("posScreen"));
    states_->setObjectName(QStringLiteral("posContent"));
    container().read(appSidebarCollapsedProvider.notifier()).collapseForPos();
    // The draft actions work whatever the state of the bootstrap.
    connect(actions_.drafts, &QToolButton::clicked, this,
        [this] { detached(controller_.openDrafts(), "Opening a draft"); });
    connect(actions_.saveDraft, &QToolButton::clicked, this,
        [this] { detached(controller_.saveDraft(), "Saving a draft"); });
    const auto followDraftableContent
        = [this] { actions_.saveDraft->setEnabled(controller_.hasDraftableContent()); };
    connect(&controller_, &PosController::stateChanged, this, followDraftableContent);
    followDraftableContent();
    connect(actions_.refresh, &QToolButton::clicked, this, &PosScreen::reload);
    connect(error_, &PosErrorCard::retryRequested, this, &PosScreen::reload);
    connect(stats_, &PosReportStats::retryRequested, this,
        [this] { container().reload(posDailyReportProvider); });

    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new ProgressSpinner(40), 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    loading_->setMinimumHeight(240);
    side_->setFixedWidth(sideColumnWidth);
    auto* column = new QVBoxLayout(states_);
    column->setContentsMargins(0, 0, 0, 0);
    for (QWidget* state : { loading_, static_cast<QWidget*>(error_), panels_ }) {
        column->addWidget(state);
    }
    column->addStretch(1);
    states_->installEventFilter(this);
    body()->addWidget(states_);
    arrange();

    connect(&controller_, &PosController::stateChanged, this, &PosScreen::queueRedraw);
    connect(billCard_, &PosBillActionsCard::actionEnded, this, [this](QWidget* keyboard) {
        keyboardBeforeAction_ = QPointer<QWidget>(keyboard);
        queueRedraw();
    });
    connect(billCard_, &PosBillActionsCard::newBillStarted, this, [this] {
        // The next bill starts where any bill does: at its order mode.
        keyboardBeforeAction_ = QPointer<QWidget>(order_->modeField());
        queueRedraw();
    });
    const auto redrawOnChange = [this](const auto&, const auto&) { queueRedraw(); };
    scope().listen(posTableLockControllerProvider, redrawOnChange);
    scope().listen(storeConfigProvider, redrawOnChange);
    scope().listen(printPreferenceProvider(PrintArea::bill), redrawOnChange);
    scope().listen(authControllerProvider, redrawOnChange);
    bind(catalogueSectionsProvider, [this](const AsyncValue<QList<CatalogSection>>& sections) {
        queueRedraw();
        // A till that has never pulled the menu has nothing to sell: the POS pulls it itself.
        if (!cataloguePulled_ && sections.hasValue() && !sections.isLoading() && sections.value().isEmpty()) {
            pullCatalogue();
        }
    });
    scope().listen(customersSearchProvider(QString()), redrawOnChange);
    bind(posDailyReportProvider,
        [this](const AsyncValue<PosDailyReport>& report) { stats_->showReport(report, texts()); });
    bind(posBootstrapProvider, [this](const AsyncValue<PosBootstrap>& bootstrap) {
        showBootstrap(bootstrap);
        // Each value the provider loads is handed over once; later drawings follow the lock controller.
        if (bootstrap.hasValue() && !bootstrap.isLoading() && !bootstrap.hasError()) {
            handOverLocks(bootstrap.value());
            // A reload follows a change on the service (a live change included): the table's
            // bills, with their orders, and the bill shown are fetched again.
            auto refreshing = controller_.refreshShownBills();
            detached(std::move(refreshing), "Loading the shown bills");
        }
    });
    retranslate();
    auto routing = controller_.setRoute(routeArgumentsOf(entry));
    detached(std::move(routing), "Opening the order to edit");
    // A location shared into the application arrives as the route's extra.
    controller_.applySharedLocation(entry.extraAs<SharedMapLocation>());
}

PosScreen::~PosScreen()
{
    container().read(appSidebarCollapsedProvider.notifier()).restoreAfterPos();
}

void PosScreen::retranslate()
{
    const AppTranslations texts = this->texts();
    const auto tip = [](QToolButton* action, const QString& text) {
        action->setToolTip(plainToolTip(text));
        action->setAccessibleName(text);
    };
    tip(actions_.drafts, texts.t("pos.drafts.open", "Drafts"));
    tip(actions_.saveDraft, texts.t("pos.drafts.save", "Save draft"));
    tip(actions_.refresh, texts.t("common.refresh", "Refresh"));
    error_->retranslate(texts);
    order_->retranslate(texts);
    cart_->retranslate(texts);
    billCard_->retranslate(texts);
    details_->retranslate(texts);
    stats_->showReport(container().read(posDailyReportProvider), texts);
    showBootstrap(container().read(posBootstrapProvider));
}

QWidget* PosScreen::currentField() const
{
    QWidget* mode = order_->modeField();
    return mode && mode->isVisible() ? mode : AppScreen::currentField();
}

bool PosScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == states_ && event->type() == QEvent::Resize && (states_->width() >= wideWidth) != wide_) {
        arrange();
    }
    return AppScreen::eventFilter(watched, event);
}

void PosScreen::reload()
{
    container().reload(posBootstrapProvider);
    container().reload(posDailyReportProvider);
    pullCatalogue();
}

void PosScreen::pullCatalogue()
{
    // As the catalogue screens pull it: the queued writes go out first, but one that cannot go out yet
    // does not hold the pull back as it holds the sync's resources.
    cataloguePulled_ = true;
    run(
        container().read(catalogueRepositoryProvider)->syncCatalogue(), [] {},
        logFailure("Pulling the catalogue", QtDebugMsg));
}

void PosScreen::showOnly(QWidget* state)
{
    for (QWidget* each : { loading_, static_cast<QWidget*>(error_), panels_ }) {
        each->setVisible(each == state);
    }
}

void PosScreen::showBootstrap(const AsyncValue<PosBootstrap>& bootstrap)
{
    if (bootstrap.hasError() && !bootstrap.isLoading()) {
        content_ = Content::failed;
        const AppTranslations texts = this->texts();
        error_->setFailure(
            QStringLiteral("POS"), texts.t("pos.error.load", "Could not load POS"), bootstrap.error(), texts);
        showOnly(error_);
        return;
    }
    if (bootstrap.isLoading() || !bootstrap.hasValue()) {
        // A reload keeps the last screen until its answer arrives.
        if (content_ == Content::loading) {
            showOnly(loading_);
        }
        return;
    }
    const bool firstShown = content_ != Content::loaded;
    bootstrap_ = bootstrap.value();
    content_ = Content::loaded;
    showOnly(panels_);
    controller_.hydrateDefaults(*bootstrap_);
    redraw();
    if (firstShown) {
        // The panels' fields did not exist for the keyboard while the screen was loading.
        focusCurrentField();
    }
}

void PosScreen::handOverLocks(const PosBootstrap& bootstrap)
{
    // Queued behind the drawing, so that the drawing itself never changes the lock state.
    QTimer::singleShot(0, this, [this, locks = bootstrap.tableLocks] {
        ++lockHandOvers_;
        container().read(posTableLockControllerProvider.notifier()).hydrate(locks);
    });
}

void PosScreen::arrange()
{
    wide_ = states_->width() >= wideWidth;
    QWidget* focused = QApplication::focusWidget();
    const bool keepFocus = focused && panels_->isAncestorOf(focused);
    delete side_->layout();
    delete panels_->layout();
    auto* column = new QVBoxLayout(panels_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(panelSpacing);
    if (wide_) {
        auto* sideColumn = new QVBoxLayout(side_);
        sideColumn->setContentsMargins(0, 0, 0, 0);
        sideColumn->setSpacing(panelSpacing);
        sideColumn->addWidget(order_);
        sideColumn->addWidget(billCard_);
        sideColumn->addWidget(details_);
        sideColumn->addStretch(1);
        auto* row = new QHBoxLayout;
        row->setSpacing(panelSpacing);
        row->addWidget(cart_, 1, Qt::AlignTop);
        row->addWidget(side_, 0, Qt::AlignTop);
        column->addLayout(row);
        side_->show();
    } else {
        side_->hide();
        for (QWidget* panel : std::initializer_list<QWidget*> { order_, cart_, details_, billCard_ }) {
            column->addWidget(panel);
        }
    }
    column->addWidget(stats_);
    if (keepFocus) {
        focused->setFocus();
    }
}

void PosScreen::queueRedraw()
{
    if (redrawQueued_) {
        return;
    }
    redrawQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        redrawQueued_ = false;
        redraw();
    });
}

void PosScreen::followCustomerLocations()
{
    const std::optional<Customer>& customer = controller_.state().customer;
    const std::optional<QString> id = customer ? std::optional(customer->id) : std::nullopt;
    if (id == followedCustomerId_) {
        return;
    }
    followedCustomerId_ = id;
    locationsScope_->clear();
    if (id) {
        locationsScope_->listen(
            customerLocationsProvider(*id), [this](const auto&, const auto&) { queueRedraw(); });
    }
}

PosScreenSources PosScreen::sources() const
{
    PosScreenSources sources;
    sources.bootstrap = bootstrap_.value_or(PosBootstrap());
    sources.lockState = container().read(posTableLockControllerProvider);
    sources.storeConfig = loaded(container().read(storeConfigProvider));
    sources.billPrint
        = loaded(container().read(printPreferenceProvider(PrintArea::bill))).value_or(std::nullopt);
    sources.user = container().read(authControllerProvider);
    sources.catalogue = loaded(container().read(catalogueSectionsProvider));
    sources.customers = loaded(container().read(customersSearchProvider(QString())));
    if (followedCustomerId_) {
        sources.customerLocations = loaded(container().read(customerLocationsProvider(*followedCustomerId_)));
    }
    return sources;
}

void PosScreen::redraw()
{
    if (content_ != Content::loaded) {
        return;
    }
    followCustomerLocations();
    const PosState& state = controller_.state();
    const PosScreenView view = buildPosScreenView(state, sources());
    order_->render(state, view);
    cart_->render(state, view);
    billCard_->render(state, view);
    details_->render(state, view);
    if (keyboardBeforeAction_) {
        handOnKeyboard();
    }
}

void PosScreen::handOnKeyboard()
{
    QWidget* before = *std::exchange(keyboardBeforeAction_, std::nullopt);
    // A sheet or a dialog open now keeps the keyboard inside it.
    QWidget* focused = QApplication::focusWidget();
    for (QWidget* holder = focused; holder != nullptr; holder = holder->parentWidget()) {
        if (qobject_cast<ModalBottomSheet*>(holder) || (holder->isWindow() && holder != window())) {
            return;
        }
    }
    if (before && before == focused) {
        return;
    }
    const auto takesKeyboard = [this](QWidget* control) {
        return control && isAncestorOf(control) && control->isVisible() && control->isEnabled();
    };
    QWidget* next = takesKeyboard(before) ? before : billCard_->nextControl();
    if (!takesKeyboard(next)) {
        next = currentField();
    }
    if (next) {
        next->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace dovrenta

#include "moc_pos_screen.cpp"
