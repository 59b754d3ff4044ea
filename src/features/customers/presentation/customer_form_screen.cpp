/*
 * Adds a customer, optionally with a first location, or edits a stored one and lists its
 * locations. The route decides which layout is built: the add layout owns firstLocation_, the edit
 * layout owns locationRows_ and the add-location buttons, and the code tests firstLocation_ to
 * tell them apart. In edit mode the provider subscriptions fill the fields once and keep the
 * location rows current. Saving validates first, then runs saveAll, which stores the customer
 * before the location because the location needs the customer's id. If the second step fails, the
 * form remembers what is already stored, so another save continues from there.
 */
#include "features/customers/presentation/customer_form_screen.h"

#include "core/feedback/app_feedback.h"
#include "core/state/consumer_scope.h"
#include "core/utils/form_validators.h"
#include "features/customers/data/customers_repository.h"
#include "features/customers/presentation/customer_views.h"
#include "features/customers/presentation/location_fields.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/form_rows.h"
#include "shared/widgets/surface_card.h"
#include "shared/widgets/switch_list_tile.h"
#include "shared/widgets/themed_icon.h"
#include "shared/widgets/widget_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace dovrenta {

namespace {

// The route name decides, not the presence of a path parameter. An empty result means the form
// adds a new customer.
std::optional<QString> customerIdOf(const RouteEntry& entry)
{
    return entry.routeName() == RouteNames::customerEdit
        ? std::optional(entry.pathParameters.value(QStringLiteral("customerId")))
        : std::nullopt;
}

// Null when adding, because a location form needs a customer id to navigate with.
QToolButton* addLocationAction(const RouteEntry& entry)
{
    if (!customerIdOf(entry)) {
        return nullptr;
    }
    QToolButton* button = AppPage::iconAction(AppIcon::add, QString());
    button->setObjectName(QStringLiteral("customerFormAddLocation"));
    return button;
}

// Text of only spaces becomes no value, and " abc " becomes "abc".
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

} // namespace

// Delegates so that the button exists before AppScreen is constructed with it and can also be kept
// in addLocationAction_.
CustomerFormScreen::CustomerFormScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : CustomerFormScreen(shell, entry, addLocationAction(entry), parent)
{ }

// firstLocationPending_ is computed from customerId_, so customerId_ has to be declared first:
// members are initialised in declaration order, not in the order of this list.
CustomerFormScreen::CustomerFormScreen(
    ShellServices& shell, const RouteEntry& entry, QToolButton* addLocation, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = customerIdOf(entry) ? QStringLiteral("Edit Customer") : QStringLiteral("Add Customer"),
            .actions = addLocation ? QList<QWidget*> { addLocation } : QList<QWidget*> {},
            .showBack = true },
        parent)
    , customerId_(customerIdOf(entry))
    , firstLocationPending_(!customerId_)
    , addLocationAction_(addLocation)
    , nameCaption_(fieldLabel())
    , mobileCaption_(fieldLabel())
    , notesCaption_(fieldLabel())
    , name_(new QLineEdit)
    , mobile_(new QLineEdit)
    , notes_(new QPlainTextEdit)
    , active_(new SwitchListTile)
    , save_(new QPushButton)
    , sectionTitle_(textLabel(TextStyle::titleMedium))
    , sectionSubtitle_(textLabel(TextStyle::bodySmall, TextTone::variant))
{
    name_->setObjectName(QStringLiteral("customerName"));
    mobile_->setObjectName(QStringLiteral("customerMobile"));
    mobile_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    notes_->setObjectName(QStringLiteral("customerNotes"));
    // Tab moves on to the next field instead of typing a tab character into the notes.
    notes_->setTabChangesFocus(true);
    // The notes field is held between two and four text lines plus 16 pixels. With a line spacing
    // of 20 that is 56 to 96 pixels.
    const int line = notes_->fontMetrics().lineSpacing();
    notes_->setMinimumHeight(2 * line + 16);
    notes_->setMaximumHeight(4 * line + 16);
    active_->setObjectName(QStringLiteral("customerActive"));
    // A new customer starts as active; in edit mode fill replaces this with the stored value.
    active_->setChecked(true);
    save_->setObjectName(QStringLiteral("customerSave"));
    setButtonStyle(save_, ButtonStyle::filled);

    auto* card = new SurfaceCard;
    QVBoxLayout* fields = card->contentLayout();
    fields->setSpacing(12);
    fields->addWidget(labeledField(nameCaption_, name_));
    fields->addWidget(labeledField(mobileCaption_, mobile_));
    fields->addWidget(labeledField(notesCaption_, notes_));
    fields->addWidget(active_);
    fields->addWidget(save_);
    body()->setSpacing(12);
    body()->addWidget(card);
    body()->addSpacing(8);
    body()->addWidget(sectionTitle_);
    body()->addWidget(sectionSubtitle_);
    // Qt links tab order only between widgets of the same window, so the chain is set after the
    // fields have been placed.
    setTabOrder(name_, mobile_);
    setTabOrder(mobile_, notes_);
    setTabOrder(notes_, active_);
    setTabOrder(active_, save_);

    // Exactly one of the two branches runs, so the members made in the other one must not be used
    // without testing for the mode.
    if (!customerId_) {
        firstLocation_ = new LocationFields({ .labelKey = "customers.location.field.label",
            .labelEnglish = "Location label",
            .addressMinLines = 2,
            .addressMaxLines = 4,
            .writesLinkOnPick = false });
        firstLocation_->setObjectName(QStringLiteral("customerFirstLocation"));
        auto* locationCard = new SurfaceCard(firstLocation_);
        body()->addWidget(locationCard);
        setTabOrder(save_, firstLocation_->labelField());
        connect(firstLocation_, &LocationFields::mapRequested, this, [this] {
            run(
                firstLocation_->pickOnMap(&router()), [] {}, logFailure("Picking the location", QtDebugMsg));
        });
    } else {
        locationRows_ = new QVBoxLayout;
        locationRows_->setSpacing(10);
        body()->addLayout(locationRows_);
        addLocation_ = styledButton(QString(), AppIcon::add, ButtonStyle::outlined,
            "customerFormAddLocationButton", [this] { goToLocationForm(std::nullopt); });
        body()->addWidget(addLocation_);
        // addLocationAction_ cannot be null here: it was created under the same route test that
        // set customerId_.
        connect(addLocationAction_, &QToolButton::clicked, this, [this] { goToLocationForm(std::nullopt); });
        // Comes after locationRows_ is created, because the location callback adds rows to it.
        watchCustomer(*customerId_);
    }
    body()->addStretch(1);

    // Enter walks from the name to the mobile number to the notes rather than saving. qOverload<>
    // selects the setFocus without arguments, as the name is overloaded.
    connect(name_, &QLineEdit::returnPressed, mobile_, qOverload<>(&QWidget::setFocus));
    connect(mobile_, &QLineEdit::returnPressed, notes_, qOverload<>(&QWidget::setFocus));
    connect(save_, &QPushButton::clicked, this, &CustomerFormScreen::save);
    // Keeps the save button's state and text in step with the busy flag that runBusy drives.
    connect(this, &AppScreen::busyChanged, this, &CustomerFormScreen::redraw);
    retranslate();
    name_->setFocus();
}

void CustomerFormScreen::retranslate()
{
    const AppTranslations texts = this->texts();
    nameCaption_->setText(texts.t("customers.field.name", "Customer name"));
    mobileCaption_->setText(texts.t("field.mobile_number", "Mobile number"));
    notesCaption_->setText(texts.t("field.notes", "Notes"));
    active_->setTexts(texts.t("status.active", "Active"), QString());
    // Tests the layout rather than customerId_, because an add form gets an id after its customer
    // is stored but keeps its first-location fields.
    if (firstLocation_) {
        sectionTitle_->setText(texts.t("customers.first_location", "First Location"));
        sectionSubtitle_->setText(
            texts.t("customers.first_location.subtitle", "Optional saved location for this customer"));
        firstLocation_->retranslate(texts);
    } else {
        sectionTitle_->setText(texts.t("customers.locations", "Locations"));
        sectionSubtitle_->setText(
            texts.t("customers.locations.subtitle", "Delivery addresses for this customer"));
        addLocation_->setText(texts.t("customers.location.add", "Add Location"));
        addLocationAction_->setToolTip(plainToolTip(texts.t("customers.location.add", "Add location")));
        // The rows are drawn again in the new language.
        const QList<CustomerLocation> locations = std::exchange(shownLocations_, {});
        // The exchange has emptied shownLocations_, so the comparison in showLocations fails and
        // the rows are rebuilt. It also leaves the list in a local copy, which matters because
        // showLocations assigns to the member.
        showLocations(locations);
    }
    redraw();
}

void CustomerFormScreen::redraw()
{
    // Edit mode saves only once the stored customer filled the form.
    save_->setEnabled(!isBusy() && (filled_ || firstLocation_));
    // Busy takes precedence over the other texts. An add form also switches to "Save Customer"
    // once customerId_ is set, which is visible when its customer was stored but its location was
    // not.
    save_->setText(isBusy() ? t("common.saving_ellipsis", "Saving...")
            : customerId_   ? t("customers.save", "Save Customer")
                            : t("customers.add", "Add Customer"));
}

// Replaces both subscriptions at once by dropping the old scope, so updates for the former id stop
// reaching the form. Used in edit mode only, since the callbacks draw into locationRows_.
void CustomerFormScreen::watchCustomer(const QString& customerId)
{
    delete customerScope_;
    customerScope_ = new ConsumerScope(container(), this);
    customerScope_->bind(customerDetailProvider(customerId),
        [this, customerId](const AsyncValue<std::optional<Customer>>& customer) {
            // A null pointer means there is no value yet and the form just waits. A value that
            // holds no customer means the id is unknown, which may be because it has been
            // replaced.
            const std::optional<Customer>* stored = customer.valueOrNull();
            if (stored && *stored) {
                fill(*stored);
            } else if (stored) {
                followNewId(customerId);
            }
        });
    customerScope_->bind(
        customerLocationsProvider(customerId), [this](const AsyncValue<QList<CustomerLocation>>& locations) {
            // A state without a value is drawn as an empty list.
            showLocations(locations.valueOrNull() ? *locations.valueOrNull() : QList<CustomerLocation>());
        });
}

// Switches the id in place and watches again, so the form stays open with whatever has been typed.
void CustomerFormScreen::followNewId(const QString& customerId)
{
    // A customer made on this device takes the service's id once its queued
    // create goes through: the form goes on as the form of that customer.
    run(
        container().read(customersRepositoryProvider)->currentId(customerId),
        [this, customerId](const QString& current) {
            // The first test avoids subscribing again to the same unknown id. The second drops a
            // late answer when the form has moved to another id in the meantime.
            if (current != customerId && customerId_ == customerId) {
                customerId_ = current;
                watchCustomer(current);
            }
        },
        logFailure("Following the customer's id"));
}

// Takes only the first stored customer. Later provider updates are ignored, because they would
// overwrite what the user is typing.
void CustomerFormScreen::fill(const std::optional<Customer>& customer)
{
    if (filled_ || !customer) {
        return;
    }
    filled_ = true;
    name_->setText(customer->name);
    mobile_->setText(customer->mobileNumber);
    notes_->setPlainText(customer->notes.value_or(QString()));
    active_->setChecked(customer->isActive);
    // filled_ has just become true, and this is what enables the save button in edit mode.
    redraw();
}

// Needs locationRows_, so it is called in edit mode only. An unchanged list keeps its rows; an
// empty one is let through, which costs nothing because there is nothing to build.
void CustomerFormScreen::showLocations(const QList<CustomerLocation>& locations)
{
    if (locations == shownLocations_ && locationRows_->count() == locations.size() && !locations.isEmpty()) {
        return;
    }
    shownLocations_ = locations;
    while (QLayoutItem* item = locationRows_->takeAt(0)) {
        // The layout item does not own the row, so the widget is fetched before the item is
        // deleted and is retired on its own.
        QWidget* row = item->widget();
        delete item;
        retireLater(row);
    }
    // Worked out once from the full list, then compared with each row's id to choose the icon.
    const QString defaultId = customer_views::effectiveDefaultLocationId(locations);
    for (const CustomerLocation& location : locations) {
        auto* card = new SurfaceCard;
        card->setObjectName(QStringLiteral("formLocation_") + location.id);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new ThemedIcon(location.id == defaultId ? AppIcon::checkCircle : AppIcon::location, 24,
                           &ThemeColors::primary),
            0, Qt::AlignTop);
        auto* lines = new QVBoxLayout;
        QLabel* label = customer_views::rowLine(QStringLiteral("locationLabel"), true);
        showRecordText(label, location.label);
        QLabel* address = customer_views::rowLine(QStringLiteral("locationAddress"), false);
        showRecordText(address, location.address);
        lines->addWidget(label);
        lines->addWidget(address);
        row->addLayout(lines, 1);
        QToolButton* edit = AppPage::iconAction(AppIcon::edit, t("customers.location.edit", "Edit location"));
        edit->setObjectName(QStringLiteral("editLocation"));
        // The id is copied into the handler because the loop's reference does not outlive this
        // call.
        connect(edit, &QToolButton::clicked, this, [this, id = location.id] { goToLocationForm(id); });
        row->addWidget(edit, 0, Qt::AlignVCenter);
        card->contentLayout()->addLayout(row);
        locationRows_->addWidget(card);
    }
}

// Without an id this opens the create form with just the customer's id; with one it opens the edit
// form and passes both. The buttons that lead here exist in edit mode only, where customerId_ is
// set.
void CustomerFormScreen::goToLocationForm(const std::optional<QString>& locationId)
{
    RouteParameters parameters { { QStringLiteral("customerId"), customerId_.value_or(QString()) } };
    if (locationId) {
        parameters.insert(QStringLiteral("locationId"), *locationId);
    }
    router().go(
        locationId ? RouteNames::customerLocationEdit : RouteNames::customerLocationCreate, parameters);
}

// Returns the first problem found, in the order name, mobile number, first location, or nothing
// when the form can be saved.
std::optional<QString> CustomerFormScreen::validationMessage() const
{
    if (auto problem
        = FormValidators::personName(name_->text(), t("customers.field.name", "Customer name"))) {
        return problem;
    }
    if (auto problem = FormValidators::mobileNumber(mobile_->text())) {
        return problem;
    }
    // An untouched location section is no error, since the location is optional. Once it has been
    // stored it is not checked again.
    if (firstLocation_ && firstLocationPending_ && firstLocation_->isInUse()) {
        if (auto problem = FormValidators::requiredText(firstLocation_->labelField()->text(),
                t("customers.location.field.label", "Location label"))) {
            return problem;
        }
        // The link itself may be blank, but a link that is filled in must come with both
        // coordinates. A link with only a latitude is refused.
        if (!firstLocation_->mapLinkField()->text().trimmed().isEmpty()
            && (!firstLocation_->latitude() || !firstLocation_->longitude())) {
            return t("customers.location.error.valid_map",
                "Enter a valid map link or pick the location on the map.");
        }
    }
    return std::nullopt;
}

// Stops with a warning before anything is sent if a field is wrong. Only when saveAll has finished
// completely does the screen return to the customer list; after a failure it stays open.
void CustomerFormScreen::save()
{
    if (const std::optional<QString> problem = validationMessage()) {
        AppFeedback().showWarning(*problem);
        return;
    }
    runBusy(
        saveAll(),
        [this] {
            AppFeedback().showInfo(t("customers.saved", "Customer saved."));
            router().go(RouteNames::customers);
        },
        // The service's refusal has been shown by the client; the form keeps its input.
        logFailure("Saving the customer", QtDebugMsg));
}

QCoro::Task<> CustomerFormScreen::saveAll()
{
    // The screen can be destroyed while a save is awaited. The guarded pointer then turns null, so
    // each use of a member after a co_await checks it first.
    const QPointer<CustomerFormScreen> self(this);
    // Holding the shared pointer keeps the repository alive across both awaits, so the second save
    // needs nothing from the screen.
    const std::shared_ptr<CustomersRepository> customers = container().read(customersRepositoryProvider);
    // All input is read before the first await, so later edits cannot mix into this save. An empty
    // id marks a customer that has not been stored yet.
    const CustomerDraft draft { .id = customerId_,
        .name = name_->text().trimmed(),
        .mobileNumber = mobile_->text().trimmed(),
        .notes = notes_->toPlainText().trimmed(),
        .isActive = active_->isChecked() };
    const bool withLocation = firstLocation_ && firstLocationPending_ && firstLocation_->isInUse();
    std::optional<CustomerLocationDraft> location;
    if (withLocation) {
        const QString label = firstLocation_->labelField()->text().trimmed();
        location = CustomerLocationDraft { .address = firstLocation_->addressField()->toPlainText().trimmed(),
            .label = label.isEmpty() ? QStringLiteral("Default") : label,
            .isDefault = true,
            .latitude = firstLocation_->latitude(),
            .longitude = firstLocation_->longitude(),
            .googleMapsLink = trimmedOrNone(firstLocation_->mapLinkField()->text()) };
    }
    auto savingCustomer = customers->saveCustomer(draft);
    const Customer saved = co_await std::move(savingCustomer);
    if (self && !customerId_) {
        // From here on the form saves this customer; a failed location is tried again with it.
        customerId_ = saved.id;
        // Brings the button text in line with the id that was just set.
        redraw();
    }
    if (!location) {
        co_return;
    }
    // Filled in only now, because a new customer's id is known only from the result of the first
    // save.
    location->customerId = saved.id;
    auto savingLocation = customers->saveLocation(*location);
    co_await std::move(savingLocation);
    // Reached only if the location was stored, since a failure throws out of the await above.
    // Example: the customer is stored as "c1" and the location fails; firstLocationPending_ stays
    // true, so the next save sends the draft with id "c1" and tries the location again.
    if (self) {
        firstLocationPending_ = false;
    }
}

} // namespace dovrenta

#include "moc_customer_form_screen.cpp"
