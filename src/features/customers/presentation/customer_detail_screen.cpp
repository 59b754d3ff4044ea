/*
 * Shows one customer with its saved locations and keeps both up to date through two provider
 * subscriptions. Each subscription stores its latest value in a member and calls redraw, which
 * picks one of three stacked pages and rebuilds the location rows only when the list differs from
 * the one last drawn. Changes take the opposite path: buttons and menu entries navigate through
 * the router or call the customers repository, and the rows change when a provider delivers a new
 * list. Whether the screen is in back-office mode is settled once, during construction, and
 * decides which actions exist.
 */
#include "features/customers/presentation/customer_detail_screen.h"

#include "features/auth/application/auth_controller.h"
#include "features/customers/data/customers_repository.h"
#include "features/customers/presentation/customer_views.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/card_button.h"
#include "shared/widgets/progress_spinner.h"
#include "shared/widgets/surface_card.h"
#include "shared/widgets/themed_icon.h"
#include "shared/widgets/widget_parts.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// The values are indexes into states_, so their order must match the order in which the
// constructor adds the pages.
enum DetailPage { detailLoadingPage, detailNotFoundPage, detailCustomerPage };

// Returns null outside back-office mode, and the private constructor reads that null as the mode
// itself. The tooltip stays empty here because retranslate sets it.
QToolButton* editCustomerAction(bool backOffice)
{
    if (!backOffice) {
        return nullptr;
    }
    QToolButton* button = AppPage::iconAction(AppIcon::edit, QString());
    button->setObjectName(QStringLiteral("customerDetailEdit"));
    return button;
}

// The second line of a location: its address and its coordinates, each when known.
QStringList locationLines(const CustomerLocation& location)
{
    // Presence is tested, not value, so a coordinate of 0 still counts. An address plus both
    // coordinates gives two lines; a blank address with only a latitude gives none.
    QStringList lines;
    if (!location.address.trimmed().isEmpty()) {
        lines.append(location.address);
    }
    if (location.latitude && location.longitude) {
        lines.append(customer_views::fixedCoordinates(*location.latitude, *location.longitude));
    }
    return lines;
}

} // namespace

// The edit button has to exist before the base class is constructed, because AppScreen receives it
// in its options. Delegating gives it a name, so the same pointer can go to the base and into
// editAction_.
CustomerDetailScreen::CustomerDetailScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : CustomerDetailScreen(shell, entry,
        editCustomerAction(customer_views::isBackOfficeMode(shell.container().read(authControllerProvider))),
        parent)
{ }

// Labels are created without text; the closing call to retranslate fills them. backOffice_ depends
// only on the button being present, not on whether the member may use it.
CustomerDetailScreen::CustomerDetailScreen(
    ShellServices& shell, const RouteEntry& entry, QToolButton* editAction, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = QStringLiteral("Customer"),
            .actions = editAction ? QList<QWidget*> { editAction } : QList<QWidget*> {},
            .showBack = true },
        parent)
    , customerId_(entry.pathParameters.value(QStringLiteral("customerId")))
    , backOffice_(editAction != nullptr)
    , editAction_(editAction)
    , states_(new QStackedWidget)
    , notFound_(wrappedLabel(QString(), TextStyle::bodyLarge, TextTone::variant))
    , name_(wrappedLabel(QString(), TextStyle::headlineSmall))
    , mobile_(wrappedLabel(QString(), TextStyle::bodyLarge, TextTone::variant))
    , notes_(wrappedLabel(QString(), TextStyle::bodyMedium, TextTone::variant))
    , locationsTitle_(wrappedLabel(QString(), TextStyle::titleMedium))
    , locationsSubtitle_(wrappedLabel(QString(), TextStyle::bodySmall, TextTone::variant))
    , noLocations_(wrappedLabel(QString(), TextStyle::bodyMedium, TextTone::variant))
{
    name_->setObjectName(QStringLiteral("customerDetailName"));
    mobile_->setObjectName(QStringLiteral("customerDetailMobile"));
    notes_->setObjectName(QStringLiteral("customerDetailNotes"));
    notFound_->setObjectName(QStringLiteral("customerNotFound"));
    locationsTitle_->setObjectName(QStringLiteral("customerLocationsCount"));

    auto* loading = new QWidget;
    auto* loadingLayout = new QHBoxLayout(loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new ProgressSpinner(32));
    loadingLayout->addStretch(1);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* card = new SurfaceCard;
    card->setObjectName(QStringLiteral("customerDetailCard"));
    for (QLabel* line : { name_, mobile_, notes_ }) {
        card->contentLayout()->addWidget(line);
    }
    column->addWidget(card);
    column->addSpacing(8);
    auto* header = new QHBoxLayout;
    auto* headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(2);
    headerTexts->addWidget(locationsTitle_);
    headerTexts->addWidget(locationsSubtitle_);
    header->addLayout(headerTexts, 1);
    // Without this right add_ stays null, which is why retranslate tests it before setting its
    // text.
    if (backOffice_ && mayOpen(RouteNames::customerLocationCreate)) {
        add_ = styledButton(QString(), AppIcon::add, ButtonStyle::text, "customerLocationAdd", [this] {
            router().go(
                RouteNames::customerLocationCreate, { { QStringLiteral("customerId"), customerId_ } });
        });
        // Maximum makes the size hint the upper limit of the width, so the button leaves the spare
        // room to the header texts.
        add_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        header->addWidget(add_, 0, Qt::AlignBottom);
    }
    column->addLayout(header);
    noLocationsCard_ = new SurfaceCard(noLocations_);
    noLocationsCard_->setObjectName(QStringLiteral("customerNoLocations"));
    column->addWidget(noLocationsCard_);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(10);
    column->addLayout(rows_);

    // Same order as DetailPage: loading, not found, customer. The cast gives the list a single
    // element type, since notFound_ is a QLabel pointer and the others are QWidget pointers.
    for (QWidget* state : { loading, static_cast<QWidget*>(notFound_), page }) {
        states_->addWidget(state);
    }
    body()->addWidget(states_);
    body()->addStretch(1);

    if (editAction_) {
        // A back-office member without the edit right still has the button object, only hidden. It
        // starts disabled and redraw enables it once a customer is there to edit.
        editAction_->setVisible(mayOpen(RouteNames::customerEdit));
        editAction_->setEnabled(false);
        connect(editAction_, &QToolButton::clicked, this, [this] {
            router().go(RouteNames::customerEdit, { { QStringLiteral("customerId"), customerId_ } });
        });
    }
    // The callbacks end in redraw, which touches the labels, the stack and rows_, so binding has
    // to come after all of them are built.
    bind(customerDetailProvider(customerId_), [this](const AsyncValue<std::optional<Customer>>& customer) {
        customer_ = customer;
        redraw();
        // Two levels are told apart here: a null pointer means there is no value yet, while a
        // pointer to an empty optional means the lookup finished without finding the customer.
        // Only the second case is worth asking for a new id.
        if (const std::optional<Customer>* stored = customer.valueOrNull(); stored && !*stored) {
            followNewId();
        }
    });
    bind(
        customerLocationsProvider(customerId_), [this](const AsyncValue<QList<CustomerLocation>>& locations) {
            // A state without a value leaves the previous list in place, so the rows do not vanish
            // during a reload.
            if (const QList<CustomerLocation>* value = locations.valueOrNull()) {
                locations_ = *value;
            }
            redraw();
        });
    retranslate();
}

// Runs when no customer is found under customerId_. If the repository answers with the same id,
// the not-found page simply stays. With a different id the screen navigates to the matching route
// for its mode, because customerId_ is const and cannot be switched in place.
void CustomerDetailScreen::followNewId()
{
    // A customer made on this device takes the service's id once its queued
    // create goes through: the page shows the customer under that id.
    run(
        container().read(customersRepositoryProvider)->currentId(customerId_),
        [this](const QString& current) {
            if (current != customerId_) {
                router().go(backOffice_ ? RouteNames::customerDetails : RouteNames::deliveryCustomerDetails,
                    { { QStringLiteral("customerId"), current } });
            }
        },
        logFailure("Following the customer's id"));
}

// Asked twice: when a row is built, to decide on the menu, and again when one of the public
// actions runs.
bool CustomerDetailScreen::mayManage() const
{
    // A location is changed in place by whoever may open its form.
    return mayOpen(RouteNames::customerLocationEdit);
}

// Relies on the object name that locationCard gives the menu button. The result is null when no
// row with a menu has this id.
QToolButton* CustomerDetailScreen::locationMenu(const QString& locationId) const
{
    return findChild<QToolButton*>(QStringLiteral("locationMenu_") + locationId);
}

void CustomerDetailScreen::retranslate()
{
    notFound_->setText(t("customers.not_found", "Customer not found."));
    locationsSubtitle_->setText(
        t("customers.locations.saved_points", "Saved delivery points for this customer"));
    noLocations_->setText(t("customers.locations.empty", "No saved locations."));
    if (add_) {
        add_->setText(t("common.add", "Add"));
    }
    if (editAction_) {
        editAction_->setToolTip(plainToolTip(t("customers.edit", "Edit customer")));
    }
    // An emptied list no longer equals the current one, so redraw cannot take its early return
    // while there are locations to show.
    shownLocations_.clear(); // the rows are drawn again in the new language
    redraw();
}

// Can be called at any time after construction of the widgets, even before a provider has
// delivered anything. It derives the whole page from customer_ and locations_.
void CustomerDetailScreen::redraw()
{
    const std::optional<Customer>* customer = customer_ ? customer_->valueOrNull() : nullptr;
    // During a reload that still carries an old value, the code falls through and goes on drawing
    // that value. Only the lack of a value leads to the loading page and an early return.
    if (!customer || customer_->isLoading()) {
        states_->setCurrentIndex(customer ? detailCustomerPage : detailLoadingPage);
        if (!customer) {
            return;
        }
    }
    if (!customer->has_value()) {
        states_->setCurrentIndex(detailNotFoundPage);
        if (editAction_) {
            editAction_->setEnabled(false);
        }
        return;
    }
    states_->setCurrentIndex(detailCustomerPage);
    if (editAction_) {
        editAction_->setEnabled(true);
    }
    const Customer& shown = **customer;
    showRecordText(name_, shown.name);
    mobile_->setText(shown.mobileNumber);
    showRecordText(notes_, shown.notes.value_or(QString()));
    notes_->setVisible(!shown.notes.value_or(QString()).isEmpty());
    // The separately watched list wins as soon as it has arrived, even when it is empty: an empty
    // locations_ shows 0 locations although the customer record may list two. Until then the
    // record's own list is used.
    const QList<CustomerLocation> locations = locations_.value_or(shown.locations);
    locationsTitle_->setText(t("customers.locations.count", "{count} locations")
                                 .replace(QStringLiteral("{count}"), QString::number(locations.size())));
    noLocationsCard_->setVisible(locations.isEmpty());
    // Rows are kept when nothing changed, so an update to the name or notes alone does not
    // recreate them. An empty list with no rows also returns here.
    if (locations == shownLocations_ && rows_->count() == locations.size()) {
        return;
    }
    // Must be set before the rows are built, because locationCard reads shownLocations_ to find
    // the default location.
    shownLocations_ = locations;
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // takeAt hands over the layout item, which does not own its widget. The widget is
        // therefore read out before the item is deleted and then disposed of separately.
        QWidget* row = item->widget();
        delete item;
        retireLater(row);
    }
    for (const CustomerLocation& location : locations) {
        rows_->addWidget(locationCard(location));
    }
}

// Builds a clickable card when both coordinates are known and a plain one otherwise. Both kinds
// offer a content layout, so everything after that choice is shared.
QWidget* CustomerDetailScreen::locationCard(const CustomerLocation& location)
{
    const bool opens = location.latitude && location.longitude;
    QWidget* card = nullptr;
    QVBoxLayout* content = nullptr;
    if (opens) {
        auto* button = new CardButton;
        // The link is built now and captured by value, since the location reference is not valid
        // for as long as the button can be clicked.
        const QString link = customer_views::mapSearchLink(*location.latitude, *location.longitude);
        connect(button, &CardButton::clicked, this, [link] { QDesktopServices::openUrl(QUrl(link)); });
        card = button;
        content = button->contentLayout();
    } else {
        auto* surface = new SurfaceCard;
        card = surface;
        content = surface->contentLayout();
    }
    card->setObjectName(QStringLiteral("location_") + location.id);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // The default is worked out over the whole list, not from this location alone.
    const bool isDefault = location.id == customer_views::effectiveDefaultLocationId(shownLocations_);
    row->addWidget(
        new ThemedIcon(isDefault ? AppIcon::checkCircle : AppIcon::location, 24, &ThemeColors::primary), 0,
        Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    QLabel* label = customer_views::rowLine(QStringLiteral("locationLabel"), true);
    showRecordText(label, location.label);
    lines->addWidget(label);
    QStringList details = locationLines(location);
    if (details.isEmpty()) {
        details.append(t("customers.location.no_address_or_coordinates", "No address or coordinates"));
    }
    for (const QString& detail : details) {
        QLabel* line = customer_views::rowLine(QStringLiteral("locationLine"), false);
        showRecordText(line, detail);
        lines->addWidget(line);
    }
    row->addLayout(lines, 1);
    // There are three outcomes: a menu for a back-office member with the right, a chevron outside
    // back-office mode, and nothing at the end of the row for a back-office member without the
    // right.
    if (backOffice_ && mayManage()) {
        auto* menuButton = AppPage::iconAction(AppIcon::moreHorizontal, t("nav.more", "More"));
        // locationMenu looks the button up by this exact prefix and id, so the two must change
        // together.
        menuButton->setObjectName(QStringLiteral("locationMenu_") + location.id);
        menuButton->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(menuButton);
        const QString id = location.id;
        connect(menu->addAction(t("common.edit", "Edit")), &QAction::triggered, this, [this, id] {
            router().go(RouteNames::customerLocationEdit,
                { { QStringLiteral("customerId"), customerId_ }, { QStringLiteral("locationId"), id } });
        });
        QAction* makeDefault = menu->addAction(t("customers.location.make_default", "Make default"));
        QAction* remove = menu->addAction(t("common.delete", "Delete"));
        makeDefault->setObjectName(QStringLiteral("makeDefault"));
        remove->setObjectName(QStringLiteral("delete"));
        // The explicit this-> is needed because the local action named makeDefault hides the
        // method of the same name.
        connect(makeDefault, &QAction::triggered, this, [this, id] { this->makeDefault(id); });
        // Captures a copy of the location, because the list it comes from may be replaced before
        // the entry is chosen.
        connect(remove, &QAction::triggered, this, [this, location] { deleteLocation(location); });
        menuButton->setMenu(menu);
        row->addWidget(menuButton, 0, Qt::AlignVCenter);
    } else if (!backOffice_) {
        row->addWidget(
            new ThemedIcon(AppIcon::chevronRight, 22, &ThemeColors::onSurfaceVariant), 0, Qt::AlignVCenter);
    }
    content->addLayout(row);
    return card;
}

// Does nothing without the right to manage. Success changes no state here: the default mark moves
// once a provider delivers the updated list. A failure is only logged by this screen.
void CustomerDetailScreen::makeDefault(const QString& locationId)
{
    if (!mayManage()) {
        return;
    }
    run(
        container().read(customersRepositoryProvider)->setDefaultLocation(locationId), [] {},
        logFailure("Making the location the default", QtDebugMsg));
}

void CustomerDetailScreen::deleteLocation(const CustomerLocation& location)
{
    if (!mayManage()) {
        return;
    }
    const ConfirmationTexts question { t("customers.location.delete.title", "Delete location?"),
        location.label, t("common.cancel", "Cancel"), t("common.delete", "Delete") };
    // Two steps are chained: the outer run waits for the answer, and the inner one starts the
    // deletion only on yes. Just the id is kept for the second step, since the caller's location
    // may be gone by the time the dialog closes.
    run(
        dialogs().confirm(this, question),
        [this, id = location.id](bool yes) {
            if (yes) {
                run(
                    container().read(customersRepositoryProvider)->deleteLocation(id), [] {},
                    logFailure("Deleting the location", QtDebugMsg));
            }
        },
        logFailure("Asking to delete the location", QtDebugMsg));
}

} // namespace dovrenta

#include "moc_customer_detail_screen.cpp"
