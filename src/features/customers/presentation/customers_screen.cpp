#include "features/customers/presentation/customers_screen.h"

#include "core/localization/api_message_texts.h"
#include "core/state/consumer_scope.h"
#include "core/sync/app_sync_controller.h"
#include "features/auth/application/auth_controller.h"
#include "features/customers/data/customers_repository.h"
#include "features/customers/presentation/customer_list_view.h"
#include "features/customers/presentation/customer_views.h"
#include "features/orders/data/orders_repository.h"
#include "features/orders/data/todays_deliveries.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/progress_spinner.h"
#include "shared/widgets/surface_card.h"
#include "shared/widgets/sync_empty_state.h"
#include "shared/widgets/themed_icon.h"
#include "shared/widgets/widget_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace dovrenta {

namespace {

enum StatePage { loadingPage, errorPage, listPage, emptyPage };

// The customers, then their locations. The controller may be replaced (or its
// container closed) while the first pull runs: the locations are then left to
// the new one.
QCoro::Task<> pullCustomers(ProviderContainer& container, bool force)
{
    AppSyncController& sync = container.read(appSyncControllerProvider.notifier());
    const Lifetime lifetime = sync.lifetime();
    for (const SyncResource resource : { SyncResource::customers, SyncResource::customerLocations }) {
        if (!lifetime) {
            co_return;
        }
        auto pulling = force ? sync.syncResource(resource) : sync.syncResourceIfStale(resource);
        co_await std::move(pulling);
    }
}

QToolButton* addCustomerAction(bool backOffice)
{
    if (!backOffice) {
        return nullptr;
    }
    QToolButton* button = AppPage::iconAction(AppIcon::add, QString());
    button->setObjectName(QStringLiteral("customersAdd"));
    return button;
}

} // namespace

CustomersScreen::CustomersScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : CustomersScreen(shell, entry,
        addCustomerAction(customer_views::isBackOfficeMode(shell.container().read(authControllerProvider))),
        parent)
{ }

CustomersScreen::CustomersScreen(
    ShellServices& shell, const RouteEntry& entry, QToolButton* addAction, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = QStringLiteral("Customers"),
            .actions = addAction ? QList<QWidget*> { addAction } : QList<QWidget*> {},
            .onRefresh = [&container = shell.container()] { return pullCustomers(container, true); } },
        parent)
    , backOffice_(addAction != nullptr)
    , addAction_(addAction)
    , search_(new QLineEdit)
    , title_(new QLabel)
    , subtitle_(wrappedLabel(QString(), TextStyle::bodySmall, TextTone::variant))
    , states_(new QStackedWidget)
    , errorTitle_(wrappedLabel(QString(), TextStyle::titleSmall))
    , errorMessage_(wrappedLabel(QString(), TextStyle::bodyMedium, TextTone::variant))
    , retry_(new QPushButton)
    , list_(new CustomerListView(backOffice_ && mayOpen(RouteNames::customerEdit)))
{
    search_->setObjectName(QStringLiteral("customersSearch"));
    search_->setClearButtonEnabled(true);
    search_->addAction(
        AppIcons::icon(AppIcon::search, &ThemeColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    title_->setObjectName(QStringLiteral("customersCount"));
    setTextStyle(title_, TextStyle::titleMedium);

    auto* loading = new QWidget;
    auto* loadingLayout = new QHBoxLayout(loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new ProgressSpinner(32));
    loadingLayout->addStretch(1);

    auto* error = new SurfaceCard;
    error->setObjectName(QStringLiteral("customersError"));
    auto* errorRow = new QHBoxLayout;
    auto* errorIcon = new ThemedIcon(AppIcon::syncProblem, 28, &ThemeColors::error);
    auto* errorTexts = new QVBoxLayout;
    errorTexts->addWidget(errorTitle_);
    errorTexts->addWidget(errorMessage_);
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    errorRow->addLayout(errorTexts, 1);
    retry_->setObjectName(QStringLiteral("customersRetry"));
    setButtonStyle(retry_, ButtonStyle::tonal);
    retry_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    errorRow->addWidget(retry_, 0, Qt::AlignVCenter);
    error->contentLayout()->addLayout(errorRow);

    empty_ = new SyncEmptyState(texts(), QStringLiteral("No customers found"),
        backOffice_ ? QStringLiteral("Create a customer or change the search term.")
                    : QStringLiteral("Customers from assigned deliveries will appear here today."),
        {}, false, AppIcon::people);
    empty_->setObjectName(QStringLiteral("customersEmpty"));
    for (QWidget* page : { loading, static_cast<QWidget*>(error), static_cast<QWidget*>(list_),
             static_cast<QWidget*>(empty_) }) {
        states_->addWidget(page);
    }

    body()->setSpacing(8);
    body()->addWidget(search_);
    body()->addSpacing(8);
    body()->addWidget(title_);
    body()->addWidget(subtitle_);
    body()->addSpacing(8);
    body()->addWidget(states_);
    body()->addStretch(1);

    connect(
        search_, &QLineEdit::textChanged, this, [this](const QString& text) { watchSearch(text.trimmed()); });
    connect(retry_, &QPushButton::clicked, this, [this] {
        AppSyncController& sync = container().read(appSyncControllerProvider.notifier());
        run(
            sync.syncResource(SyncResource::customers), [] {}, logFailure("Pulling the customers"));
    });
    if (addAction_) {
        addAction_->setVisible(mayOpen(RouteNames::customerCreate));
        connect(addAction_, &QToolButton::clicked, this, [this] { router().go(RouteNames::customerCreate); });
    }
    connect(list_, &CustomerListView::opened, this, [this](const QString& id) {
        router().go(backOffice_ ? RouteNames::customerDetails : RouteNames::deliveryCustomerDetails,
            { { QStringLiteral("customerId"), id } });
    });
    connect(list_, &CustomerListView::editRequested, this, [this](const QString& id) {
        router().go(RouteNames::customerEdit, { { QStringLiteral("customerId"), id } });
    });
    // The search reads only the ids it finds; the customers come from the list of every customer.
    bind(customersSearchProvider(QString()), [this](const AsyncValue<QList<Customer>>& customers) {
        if (const QList<Customer>* every = customers.valueOrNull()) {
            everyCustomer_.clear();
            everyCustomer_.reserve(every->size());
            for (const Customer& customer : *every) {
                everyCustomer_.insert(customer.id, customer);
            }
        }
        redraw();
    });
    bind(appSyncControllerProvider, [this](const AppSyncState& state) {
        sync_ = state;
        redraw();
    });
    if (!backOffice_) {
        bind(offlineOrdersProvider, [this](const AsyncValue<RowSnapshot<DeliveryOrder>>& orders) {
            const std::optional<AppUser> user = container().read(authControllerProvider);
            activePhones_.clear();
            if (const RowSnapshot<DeliveryOrder>* rows = orders.valueOrNull(); rows && user) {
                for (const auto& order : rows->pointers()) {
                    if (isAgentsDeliveryToday(*order, user->id)) {
                        activePhones_.insert(order->customerPhone);
                    }
                }
            }
            redraw();
        });
    }
    watchSearch(QString());
    retranslate();
    QTimer::singleShot(0, this, [this] {
        run(
            pullCustomers(container(), false), [] {}, logFailure("Pulling the customers"));
    });
}

CustomersScreen::~CustomersScreen()
{
    delete searchScope_;
    releaseCustomersSearch(container(), watchedSearch_, QString());
}

void CustomersScreen::watchSearch(const QString& search)
{
    delete searchScope_;
    releaseCustomersSearch(container(), std::exchange(watchedSearch_, search), search);
    searchScope_ = new ConsumerScope(container(), this);
    searchScope_->bind(customerIdsSearchProvider(search), [this](const AsyncValue<QStringList>& ids) {
        if (const QStringList* found = ids.valueOrNull()) {
            foundIds_ = *found;
        }
        redraw();
    });
}

QString CustomersScreen::shownCount() const
{
    return title_->text();
}

void CustomersScreen::retranslate()
{
    search_->setPlaceholderText(t("customers.search", "Search customers"));
    retry_->setText(t("common.retry", "Retry"));
    errorTitle_->setText(t("customers.error.load", "Could not load customers"));
    if (addAction_) {
        addAction_->setToolTip(plainToolTip(t("customers.add", "Add customer")));
    }
    empty_->retranslate(texts());
    list_->setTexts(
        t("customers.no_saved_location", "No saved location"), t("customers.edit", "Edit customer"));
    redraw();
}

void CustomersScreen::redraw()
{
    QList<Customer> shown;
    if (foundIds_) {
        shown.reserve(foundIds_->size());
        for (const QString& id : *foundIds_) {
            // The list of every customer may follow a change a moment later than the search.
            if (const auto customer = everyCustomer_.constFind(id); customer != everyCustomer_.cend()) {
                shown.append(*customer);
            }
        }
    }
    if (!backOffice_) {
        shown.removeIf(
            [this](const Customer& customer) { return !activePhones_.contains(customer.mobileNumber); });
    }
    title_->setText(texts().plural("customers.count", shown.size(), "{count} customer", "{count} customers"));
    subtitle_->setText(backOffice_
            ? t("customers.subtitle.backoffice", "Saved customer profiles and delivery locations")
            : t("customers.subtitle.delivery", "Customers from today's active deliveries"));
    const ResourceSyncState state = sync_.resource(SyncResource::customers);
    const bool failed = shown.isEmpty() && !state.isSyncing && state.errorMessage;
    // A list that could not load counts nothing.
    title_->setVisible(!failed);
    if (shown.isEmpty() && state.isSyncing) {
        states_->setCurrentIndex(loadingPage);
    } else if (failed) {
        errorMessage_->setText(translatedApiMessage(texts(), *state.errorMessage));
        states_->setCurrentIndex(errorPage);
    } else if (shown.isEmpty()) {
        empty_->setSyncState(state, sync_.isOffline);
        states_->setCurrentIndex(emptyPage);
    } else {
        states_->setCurrentIndex(listPage);
    }
    shown_ = std::move(shown);
    list_->show(shown_);
}

} // namespace dovrenta

#include "moc_customers_screen.cpp"
