#include "features/customers/presentation/customer_location_form_screen.h"

#include "core/feedback/app_feedback.h"
#include "core/state/consumer_scope.h"
#include "features/customers/data/customers_repository.h"
#include "features/customers/presentation/location_fields.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/surface_card.h"
#include "shared/widgets/switch_list_tile.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

std::optional<QString> locationIdOf(const RouteEntry& entry)
{
    return entry.routeName() == RouteNames::customerLocationEdit
        ? std::optional(entry.pathParameters.value(QStringLiteral("locationId")))
        : std::nullopt;
}

// The ids that the customer and the location go by now.
QCoro::Task<std::pair<QString, QString>> currentIdsOf(
    std::shared_ptr<CustomersRepository> customers, QString customerId, QString locationId)
{
    auto resolvingCustomer = customers->currentId(customerId);
    const QString customer = co_await std::move(resolvingCustomer);
    auto resolvingLocation = customers->currentId(locationId);
    const QString location = co_await std::move(resolvingLocation);
    co_return std::pair { customer, location };
}

} // namespace

CustomerLocationFormScreen::CustomerLocationFormScreen(
    ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = locationIdOf(entry) ? QStringLiteral("Edit Location") : QStringLiteral("Add Location"),
            .showBack = true },
        parent)
    , customerId_(entry.pathParameters.value(QStringLiteral("customerId")))
    , locationId_(locationIdOf(entry))
    , fields_(new LocationFields({ .labelKey = "field.label",
          .labelEnglish = "Label",
          .addressMinLines = 3,
          .addressMaxLines = 5,
          .writesLinkOnPick = true }))
    , default_(new SwitchListTile)
    , save_(new QPushButton)
{
    default_->setObjectName(QStringLiteral("locationDefault"));
    save_->setObjectName(QStringLiteral("locationSave"));
    setButtonStyle(save_, ButtonStyle::filled);
    auto* card = new SurfaceCard;
    card->contentLayout()->setSpacing(12);
    card->contentLayout()->addWidget(fields_);
    card->contentLayout()->addWidget(default_);
    card->contentLayout()->addWidget(save_);
    body()->addWidget(card);
    body()->addStretch(1);
    setTabOrder(fields_->mapButton(), default_);
    setTabOrder(default_, save_);

    connect(fields_, &LocationFields::mapRequested, this, [this] {
        run(
            fields_->pickOnMap(&router()), [] {}, logFailure("Picking the location", QtDebugMsg));
    });
    connect(save_, &QPushButton::clicked, this, &CustomerLocationFormScreen::save);
    connect(this, &AppScreen::busyChanged, this, &CustomerLocationFormScreen::redraw);
    if (locationId_) {
        watchLocation();
    }
    retranslate();
    fields_->labelField()->setFocus();
}

void CustomerLocationFormScreen::retranslate()
{
    const AppTranslations texts = this->texts();
    fields_->retranslate(texts);
    default_->setTexts(texts.t("customers.location.default", "Default location"), QString());
    redraw();
}

void CustomerLocationFormScreen::redraw()
{
    save_->setEnabled(!isBusy() && (filled_ || !locationId_));
    save_->setText(
        isBusy() ? t("common.saving_ellipsis", "Saving...") : t("customers.location.save", "Save Location"));
}

void CustomerLocationFormScreen::watchLocation()
{
    delete locationScope_;
    locationScope_ = new ConsumerScope(container(), this);
    locationScope_->bind(
        customerLocationsProvider(customerId_), [this](const AsyncValue<QList<CustomerLocation>>& locations) {
            if (const QList<CustomerLocation>* stored = locations.valueOrNull(); stored && !fill(*stored)) {
                followNewIds();
            }
        });
}

void CustomerLocationFormScreen::followNewIds()
{
    // A customer or location made on this device takes the service's id once
    // its queued create goes through: the form goes on with that record.
    const QString customerId = customerId_;
    const QString locationId = locationId_.value_or(QString());
    run(
        currentIdsOf(container().read(customersRepositoryProvider), customerId, locationId),
        [this, customerId, locationId](const std::pair<QString, QString>& current) {
            if (current == std::pair { customerId, locationId } || customerId_ != customerId
                || locationId_ != locationId) {
                return;
            }
            customerId_ = current.first;
            locationId_ = current.second;
            watchLocation();
        },
        logFailure("Following the location's ids"));
}

bool CustomerLocationFormScreen::fill(const QList<CustomerLocation>& locations)
{
    for (const CustomerLocation& location : locations) {
        if (location.id != *locationId_) {
            continue;
        }
        if (!filled_) {
            filled_ = true;
            fields_->fill(location.label, location.address, location.googleMapsLink.value_or(QString()),
                location.latitude, location.longitude);
            default_->setChecked(location.isDefault);
            redraw();
        }
        return true;
    }
    return false;
}

void CustomerLocationFormScreen::save()
{
    const QString label = fields_->labelField()->text().trimmed();
    if (label.isEmpty()) {
        AppFeedback().showWarning(
            t("customers.location.error.label_required", "Location label is required."));
        return;
    }
    const QString link = fields_->mapLinkField()->text().trimmed();
    const CustomerLocationDraft draft { .customerId = customerId_,
        .address = fields_->addressField()->toPlainText().trimmed(),
        .label = label,
        .isDefault = default_->isChecked(),
        .latitude = fields_->latitude(),
        .longitude = fields_->longitude(),
        .googleMapsLink = link.isEmpty() ? std::nullopt : std::optional(link),
        .id = locationId_ };
    runBusy(
        container().read(customersRepositoryProvider)->saveLocation(draft),
        [this](const CustomerLocation& saved) {
            AppFeedback().showInfo(t("customers.location.saved", "Location saved."));
            router().go(RouteNames::customerEdit, { { QStringLiteral("customerId"), saved.customerId } });
        },
        // The service's refusal has been shown by the client; the form keeps its input.
        logFailure("Saving the location", QtDebugMsg));
}

} // namespace dovrenta

#include "moc_customer_location_form_screen.cpp"
