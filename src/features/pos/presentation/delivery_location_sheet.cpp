/*
 * Asks where an order is to be delivered: at one of the customer's saved locations, or at a
 * one-time place given by address, map link or coordinates. The constructor builds both pages from
 * input_, and useOneTime switches between them and redraws the saved rows. Tapping a row or
 * picking on the map just changes what the sheet holds; submit checks the page in use and hands a
 * draft to answer_. The map is reached through an action in the input, which mapPickerPage
 * supplies from the router, so the sheet does not depend on the router itself.
 */
#include "features/pos/presentation/delivery_location_sheet.h"

#include "core/localization/app_localization_providers.h"
#include "core/localization/coordinates_text.h"
#include "core/utils/detached.h"
#include "core/utils/form_validators.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/choice_tile.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/modal_bottom_sheet.h"
#include "shared/widgets/picker_list.h"
#include "shared/widgets/sheet_parts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

namespace dovrenta {

namespace {

// Writes seven decimals in plain notation: 12.5 becomes "12.5000000", and 0.00001 becomes
// "0.0000100" instead of taking an exponent.
QString fixedCoordinate(double value)
{
    return QString::number(value, 'f', 7);
}

// Blank text counts as absent, so a field holding just spaces does not end up in the draft as a
// value.
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// Coordinates are shown only when both are there. With one missing, the map link is shown instead,
// or the raw shared text when there is no link.
QString sharedHint(const AppTranslations& texts, const SharedMapLocation& shared)
{
    if (shared.latitude && shared.longitude) {
        return coordinatesText(texts, *shared.latitude, *shared.longitude);
    }
    return shared.mapLink.value_or(shared.rawText);
}

// Opens the map picker page and answers the place it was left with.
QCoro::Task<std::optional<MapPickedLocation>> pickOnMapPage(
    QPointer<AppRouter> router, MapPickerInitial initial)
{
    // The router is held weakly, so a tap that comes after it has gone answers with no place.
    if (!router) {
        co_return std::nullopt;
    }
    auto picking = router->pushForResult(RouteNames::adminMapPicker, initial);
    const std::any picked = co_await std::move(picking);
    // The pointer form of any_cast gives null for an empty result or another type, so leaving the
    // page without a place ends as none and does not throw.
    if (const auto* location = std::any_cast<MapPickedLocation>(&picked)) {
        co_return *location;
    }
    co_return std::nullopt;
}

} // namespace

// Wraps the router in an action that can be stored in the sheet's input. The weak pointer lets the
// action outlive the router.
MapPickAction mapPickerPage(AppRouter& router)
{
    // The coroutine takes its arguments by value, so its frame keeps its own copies after this
    // lambda has returned.
    return [router = QPointer<AppRouter>(&router)](
               MapPickerInitial initial) { return pickOnMapPage(router, initial); };
}

// The input has been moved into input_ by the time the selection is set, so the selection is read
// from input_, which must therefore be initialised first. An input that asks for a one-time place
// starts without a selected location.
DeliveryLocationSheet::DeliveryLocationSheet(const AppTranslations& texts, PosDeliveryLocationInput input,
    std::function<void(PosLocationDraft)> answer, QWidget* parent)
    : QWidget(parent)
    , texts_(texts)
    , input_(std::move(input))
    , answer_(std::move(answer))
    , selectedLocationId_(input_.useOneTimeLocation ? std::nullopt : input_.selectedLocationId)
{
    setObjectName(QStringLiteral("deliveryLocationSheet"));
    // The same 680 px is given to the dialog in pick, so form and sheet share one limit.
    setMaximumWidth(680);
    const AppTranslations& t = texts_;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 16);
    column->setSpacing(12);

    column->addWidget(new SheetHeader(t, t.t("pos.delivery_location.title", "Delivery location")));

    auto* choices = new QHBoxLayout;
    // A button group is exclusive by default, so checking one choice unchecks the other.
    auto* group = new QButtonGroup(this);
    const auto choice = [&](const QString& label, AppIcon icon, const char* name) {
        auto* button = new QPushButton(AppIcons::icon(icon, &ThemeColors::primary), label);
        button->setObjectName(QLatin1String(name));
        setButtonStyle(button, ButtonStyle::chip);
        button->setCheckable(true);
        group->addButton(button);
        choices->addWidget(button);
        return button;
    };
    savedChoice_ = choice(t.t("orders.location.saved", "Saved"), AppIcon::save, "deliveryLocationSaved");
    oneTimeChoice_
        = choice(t.t("orders.location.one_time", "One-time"), AppIcon::location, "deliveryLocationOneTime");
    choices->addStretch(1);
    // Without saved locations the saved page offers nothing to choose, so its button is disabled.
    savedChoice_->setEnabled(!input_.locations.isEmpty());
    // Both choices are hidden together. The user then has no means to switch, and the page opened
    // at the end of the constructor stays.
    savedChoice_->setVisible(input_.offersSaved);
    oneTimeChoice_->setVisible(input_.offersSaved);
    connect(savedChoice_, &QAbstractButton::clicked, this, [this] { useOneTime(false); });
    connect(oneTimeChoice_, &QAbstractButton::clicked, this, [this] { useOneTime(true); });
    column->addLayout(choices);

    body_ = new QStackedWidget;
    auto* savedPage = new QWidget;
    auto* savedColumn = new QVBoxLayout(savedPage);
    savedColumn->setContentsMargins(0, 0, 0, 0);
    if (input_.locations.isEmpty()) {
        auto* none = new QLabel(t.t("orders.location.no_saved_locations", "No saved locations yet."));
        none->setWordWrap(true);
        setTextStyle(none, TextStyle::bodyMedium, TextTone::variant);
        savedColumn->addWidget(none);
    }
    saved_ = new PickerList;
    saved_->setObjectName(QStringLiteral("deliveryLocationRows"));
    saved_->setMinimumHeight(160);
    savedColumn->addWidget(saved_, 1);
    // A tap just selects; the answer waits for the use button. Calling useOneTime again rebuilds
    // the rows, which moves the mark to the tapped one. The row number fits input_.locations
    // because the rows are built from it in order.
    connect(saved_, &PickerList::picked, this, [this](int row) {
        selectedLocationId_ = input_.locations.at(row).id;
        useOneTime(false);
    });
    // The order of these two calls matters: useOneTime addresses the saved page as index 0 and the
    // one-time form as index 1.
    body_->addWidget(savedPage);
    body_->addWidget(oneTimeForm());
    column->addWidget(body_, 1);

    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("deliveryLocationError"));
    error_->setWordWrap(true);
    error_->hide();
    setTextStyle(error_, TextStyle::bodyMedium, TextTone::error);
    column->addWidget(error_);
    auto* use = new QPushButton(
        AppIcons::icon(AppIcon::check, &ThemeColors::onPrimary), t.t("orders.location.use", "Use Location"));
    use->setObjectName(QStringLiteral("deliveryLocationUse"));
    setButtonStyle(use, ButtonStyle::filled);
    connect(use, &QPushButton::clicked, this, &DeliveryLocationSheet::submit);
    column->addWidget(use);

    // Comes last because it uses the choices, the stack and the saved list built above. An empty
    // list opens the one-time form whatever the input asks for.
    useOneTime(input_.useOneTimeLocation || input_.locations.isEmpty());
}

// Builds the one-time page with its fields filled from input_. The constructor calls it once, and
// submit and pickOnMap rely on the fields it creates.
QWidget* DeliveryLocationSheet::oneTimeForm()
{
    const AppTranslations& t = texts_;
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (input_.sharedLocation) {
        auto* hint = new QLabel(sharedHint(t, *input_.sharedLocation));
        hint->setObjectName(QStringLiteral("deliveryLocationShared"));
        hint->setWordWrap(true);
        setTextStyle(hint, TextStyle::labelLarge, TextTone::primary);
        column->addWidget(hint);
    }
    address_ = new QPlainTextEdit(input_.address.value_or(QString()));
    address_->setObjectName(QStringLiteral("deliveryLocationAddress"));
    address_->setTabChangesFocus(true);
    // Limits the address to about three lines: at a line spacing of 20 px that is 76 px.
    address_->setMaximumHeight(3 * address_->fontMetrics().lineSpacing() + 16);
    column->addWidget(captionedField(t.t("orders.delivery_address", "Delivery Address"), address_));
    mapLink_ = new QLineEdit(input_.mapLink.value_or(QString()));
    mapLink_->setObjectName(QStringLiteral("deliveryLocationMapLink"));
    column->addWidget(captionedField(t.t("orders.map_link", "Map Link"), mapLink_));
    latitude_ = new QLineEdit(input_.latitude ? coordinateText(*input_.latitude) : QString());
    latitude_->setObjectName(QStringLiteral("deliveryLocationLatitude"));
    longitude_ = new QLineEdit(input_.longitude ? coordinateText(*input_.longitude) : QString());
    longitude_->setObjectName(QStringLiteral("deliveryLocationLongitude"));
    auto* coordinates = new QHBoxLayout;
    coordinates->addWidget(captionedField(t.t("map.latitude", "Latitude"), latitude_), 1);
    coordinates->addWidget(captionedField(t.t("map.longitude", "Longitude"), longitude_), 1);
    column->addLayout(coordinates);
    // Connected after the link was filled in, so the starting coordinates are kept and not
    // replaced by those of the starting link.
    connect(mapLink_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // An edit that has no bearing on the coordinates leaves both fields alone. One that does
        // either fills both with seven decimals or, when it brings no coordinates, clears both so
        // that no old position stays beside a new link.
        if (const MapLinkChange change = mapLinkChange(text); change.replacesCoordinates) {
            latitude_->setText(
                change.coordinates ? fixedCoordinate(change.coordinates->latitude) : QString());
            longitude_->setText(
                change.coordinates ? fixedCoordinate(change.coordinates->longitude) : QString());
        }
    });
    // The button exists only when the input carries a map action, so pickOnMap can call that
    // action without testing it.
    if (input_.pickOnMap) {
        auto* onMap = new QPushButton(
            AppIcons::icon(AppIcon::location, &ThemeColors::primary), t.t("map.pick_on_map", "Pick on Map"));
        onMap->setObjectName(QStringLiteral("deliveryLocationPickOnMap"));
        setButtonStyle(onMap, ButtonStyle::outlined);
        connect(onMap, &QPushButton::clicked, this, [this] {
            auto picking = pickOnMap();
            detached(std::move(picking), "Picking a place on the map");
        });
        column->addWidget(onMap);
    }
    saveForLater_ = new ChoiceTile(
        AppIcon::save, t.t("orders.location.save_for_later", "Save location for later"), QString());
    // Ticked at the start just when saving is both allowed and asked for. If it is not allowed,
    // the tile is hidden and a note tells that the place serves this order alone.
    saveForLater_->setChecked(input_.savingAllowed && input_.saveForLaterAtStart);
    saveForLater_->setObjectName(QStringLiteral("deliveryLocationSaveForLater"));
    column->addWidget(saveForLater_);
    saveForLater_->setVisible(input_.savingAllowed);
    if (!input_.savingAllowed) {
        auto* note = new QLabel(
            t.t("orders.location.one_order_only", "This location will be used only for this order."));
        note->setObjectName(QStringLiteral("deliveryLocationOneOrderOnly"));
        note->setWordWrap(true);
        setTextStyle(note, TextStyle::bodyMedium, TextTone::variant);
        column->addWidget(note);
    }
    // The label starts with a usable text, so a location can be saved without typing one; submit
    // refuses it only after it has been cleared.
    label_ = new QLineEdit(t.t("orders.location.new_location", "New location"));
    label_->setObjectName(QStringLiteral("deliveryLocationLabel"));
    labelField_ = captionedField(t.t("orders.location.label", "Location Label"), label_);
    column->addWidget(labelField_);
    // Set by hand once, because the tile was ticked before the signal below was connected.
    labelField_->setVisible(saveForLater_->isChecked());
    connect(saveForLater_, &QAbstractButton::toggled, labelField_, &QWidget::setVisible);
    column->addStretch(1);
    return form;
}

// The one place that changes oneTime_, so the choice buttons, the visible page and the mode read
// by submit stay in step. The selected id is left alone, so a saved choice survives a visit to the
// one-time form.
void DeliveryLocationSheet::useOneTime(bool oneTime)
{
    oneTime_ = oneTime;
    // These calls do not emit clicked, so the handlers connected to it do not run again. In the
    // exclusive group, unchecking the checked button has no effect; it is checking the other one
    // that moves the mark.
    savedChoice_->setChecked(!oneTime);
    oneTimeChoice_->setChecked(oneTime);
    body_->setCurrentIndex(oneTime ? 1 : 0);
    QList<PickerRow> rows;
    for (const CustomerLocation& location : input_.locations) {
        rows.append({ .icon = AppIcon::location,
            .title = location.label,
            .subtitle = location.address,
            .marked = selectedLocationId_ == location.id });
    }
    saved_->setRows(std::move(rows));
}

// Answers with a draft or shows one message and stays open. The checks run in a fixed order,
// address, coordinates, then label, and the first that fails is the one shown.
void DeliveryLocationSheet::submit()
{
    const AppTranslations& t = texts_;
    const auto refuse = [this](const QString& message) {
        error_->setText(message);
        error_->show();
    };
    if (!oneTime_) {
        // The selection is looked up by id, so no selection and an id that is not among the
        // locations are refused alike.
        const auto found = std::find_if(input_.locations.begin(), input_.locations.end(),
            [this](const CustomerLocation& location) { return selectedLocationId_ == location.id; });
        if (found == input_.locations.end()) {
            refuse(t.t("orders.location.select_required", "Select a delivery location."));
            return;
        }
        answer_(PosLocationDraft { .location = *found });
        return;
    }
    const QString address = address_->toPlainText().trimmed();
    // A missing value can mean a blank field or unusable text. The check below tells them apart:
    // blank is accepted as absent, while typed text that yields no value is refused.
    const std::optional<double> latitude = FormValidators::latitude(latitude_->text());
    const std::optional<double> longitude = FormValidators::longitude(longitude_->text());
    const bool saveForLater = input_.savingAllowed && saveForLater_->isChecked();
    if (address.isEmpty()) {
        refuse(*FormValidators::requiredText(address, t.t("orders.delivery_address", "Delivery address")));
    } else if ((!latitude_->text().trimmed().isEmpty() && !latitude)
        || (!longitude_->text().trimmed().isEmpty() && !longitude)) {
        refuse(t.t("orders.validation.valid_coordinates", "Enter valid latitude and longitude values."));
    } else if (saveForLater && label_->text().trimmed().isEmpty()) {
        // The dereference relies on requiredText giving a message for empty text, as it does for
        // the address above.
        refuse(*FormValidators::requiredText(QString(), t.t("orders.location.label", "Location label")));
    } else {
        // Blank optional fields become absent. The label is passed on only when the location is to
        // be saved, so text left in a hidden label field does not reach the draft.
        answer_(PosLocationDraft { .isOneTime = true,
            .address = address,
            .mapLink = trimmedOrNone(mapLink_->text()),
            .latitude = latitude,
            .longitude = longitude,
            .saveForLater = saveForLater,
            .label = saveForLater ? trimmedOrNone(label_->text()) : std::nullopt });
    }
}

// Opens the map with the typed position and writes the picked place into the form. The sheet may
// be destroyed during the wait, so it and its holder are tracked by weak pointers and tested
// separately.
QCoro::Task<> DeliveryLocationSheet::pickOnMap()
{
    const QPointer<DeliveryLocationSheet> self(this);
    const MapPickerInitial initial { FormValidators::latitude(latitude_->text().trimmed()).has_value()
            ? std::optional(latitude_->text().trimmed().toDouble())
            : std::nullopt,
        FormValidators::longitude(longitude_->text().trimmed()).has_value()
            ? std::optional(longitude_->text().trimmed().toDouble())
            : std::nullopt };
    // The picker's page opens under the window's sheets: this one steps aside meanwhile.
    const QPointer<ModalBottomSheet> holder = ModalBottomSheet::holderOf(this);
    if (holder) {
        holder->hide();
    }
    auto picking = input_.pickOnMap(initial);
    const std::optional<MapPickedLocation> picked = co_await std::move(picking);
    // The holder is brought back before anything else, whether or not a place was picked;
    // returning earlier would leave the sheet hidden.
    if (holder) {
        holder->show();
        holder->raise();
    }
    if (!self) {
        co_return;
    }
    // Focus returns to the form even when the map was left without a place.
    latitude_->setFocus();
    if (!picked) {
        co_return;
    }
    // Coordinates go straight into the fields, and the map link keeps its text.
    latitude_->setText(fixedCoordinate(picked->latitude));
    longitude_->setText(fixedCoordinate(picked->longitude));
    // A blank place name does not overwrite the address already typed, while a real one replaces
    // it.
    if (picked->label && !picked->label->trimmed().isEmpty()) {
        address_->setPlainText(picked->label->trimmed());
    }
}

QCoro::Task<std::optional<PosLocationDraft>> DeliveryLocationSheet::pick(
    ProviderContainer& container, QPointer<QWidget> context, PosDeliveryLocationInput input)
{
    const AppTranslations texts = translationsFromContext(container);
    const std::shared_ptr<Dialogs> dialogs = container.read(dialogsProvider);
    // The builder refers to the texts and input in this coroutine's frame, which lasts until the
    // sheet is answered.
    auto showing = dialogs->sheet<PosLocationDraft>(std::move(context),
        [&texts, &input](SheetAnswer<PosLocationDraft> answer) -> QWidget* {
            auto* scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // The sheet gets a copy of the input through the reference, and the scroll area takes
            // ownership of the sheet.
            scroll->setWidget(new DeliveryLocationSheet(texts, input, std::move(answer)));
            return scroll;
        },
        { .heightFraction = 0.86, .fixedHeight = true, .maxWidth = 680 });
    co_return co_await std::move(showing);
}

} // namespace dovrenta

#include "moc_delivery_location_sheet.cpp"
