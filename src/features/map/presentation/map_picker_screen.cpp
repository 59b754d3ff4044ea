#include "features/map/presentation/map_picker_screen.h"

#include "core/localization/coordinates_text.h"
#include "features/map/presentation/map_services.h"
#include "features/map/presentation/tile_map_view.h"
#include "shared/router/app_router.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/picker_list.h"

#include <QAction>
#include <QFrame>
#include <QGeoPositionInfoSource>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace dovrenta {

namespace {

MapCoordinates startOf(const RouteEntry& entry)
{
    const std::optional<MapPickerInitial> initial = entry.extraAs<MapPickerInitial>();
    if (initial && initial->latitude && initial->longitude) {
        return { *initial->latitude, *initial->longitude };
    }
    return MapPickerScreen::defaultCenter;
}

} // namespace

MapPickerScreen::MapPickerScreen(ShellServices& shell, const RouteEntry& entry)
    : AppScreen(shell, entry, { .title = QStringLiteral("Pick Location"), .showBack = true })
    , selectedCenter_(startOf(entry))
    , debounce_(new QTimer(this))
    , search_(new QLineEdit)
    , searchCaption_(wrappedLabel({}, TextStyle::labelLarge, TextTone::variant))
    , progress_(new QProgressBar)
    , resultList_(new PickerList)
    , message_(wrappedLabel({}, TextStyle::bodyMedium, TextTone::variant))
    , instruction_(wrappedLabel({}, TextStyle::titleSmall))
    , coordinates_(wrappedLabel({}, TextStyle::bodyMedium, TextTone::variant))
    , label_(wrappedLabel({}, TextStyle::bodyMedium))
    , locationMessageLabel_(wrappedLabel({}, TextStyle::bodySmall, TextTone::error))
    , useCurrent_(new BusyButton(AppIcon::location))
    , usePin_(new QPushButton)
    , notice_(wrappedLabel({}, TextStyle::bodySmall, TextTone::variant))
{
    const MapServices services = container().read(mapServicesProvider);
    searchClient_ = std::make_shared<PlaceSearchClient>(
        services.tiles.http, services.placeSearchBaseUrl, services.userAgent);
    map_ = new TileMapView(new TileSource(services.tiles), services.attributionUrl);

    debounce_->setSingleShot(true);
    debounce_->setInterval(debounceMs);
    connect(debounce_, &QTimer::timeout, this, &MapPickerScreen::searchPlaces);

    search_->setObjectName(QStringLiteral("mapSearch"));
    search_->addAction(
        AppIcons::icon(AppIcon::search, &ThemeColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    clear_ = search_->addAction(
        AppIcons::icon(AppIcon::close, &ThemeColors::onSurfaceVariant), QLineEdit::TrailingPosition);
    clear_->setVisible(false);
    connect(clear_, &QAction::triggered, this, &MapPickerScreen::clearSearch);
    connect(search_, &QLineEdit::textChanged, this,
        [this](const QString& text) { clear_->setVisible(!text.trimmed().isEmpty()); });
    connect(search_, &QLineEdit::textEdited, this, &MapPickerScreen::queueSearch);
    connect(search_, &QLineEdit::returnPressed, this, &MapPickerScreen::searchPlaces);

    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(3);

    resultList_->setObjectName(QStringLiteral("mapResults"));
    resultList_->setFitsRows(true);
    connect(resultList_, &PickerList::picked, this, &MapPickerScreen::selectSearchResult);

    map_->setFixedHeight(mapHeight);
    map_->moveTo(selectedCenter_, startZoom);
    connect(map_, &TileMapView::centerChanged, this, [this](const MapCoordinates& center, bool byUser) {
        selectedCenter_ = center;
        if (byUser) {
            selectedLabel_.reset();
        }
        showState();
    });
    auto* info = new QFrame;
    setCardStyle(info);
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(14, 10, 14, 10);
    infoColumn->setSpacing(4);
    for (QLabel* line : { instruction_, coordinates_, label_, locationMessageLabel_ }) {
        infoColumn->addWidget(line);
    }
    auto* infoHolder = new QWidget;
    auto* infoMargins = new QVBoxLayout(infoHolder);
    infoMargins->setContentsMargins(12, 12, 60, 12);
    infoMargins->addWidget(info);
    auto* mapBox = new QWidget;
    auto* stack = new QGridLayout(mapBox);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(map_, 0, 0);
    stack->addWidget(infoHolder, 0, 0, Qt::AlignTop);

    useCurrent_->setObjectName(QStringLiteral("useCurrent"));
    setButtonStyle(useCurrent_, ButtonStyle::outlined);
    useCurrent_->setIconRole(&ThemeColors::primary);
    usePin_->setObjectName(QStringLiteral("usePin"));
    usePin_->setIcon(AppIcons::icon(AppIcon::check, &ThemeColors::onPrimary));
    setButtonStyle(usePin_, ButtonStyle::filled);
    connect(useCurrent_, &QPushButton::clicked, this, &MapPickerScreen::useCurrentLocation);
    connect(usePin_, &QPushButton::clicked, this, &MapPickerScreen::confirmLocation);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(useCurrent_);
    buttons->addWidget(usePin_);

    positionSource_ = container().read(positionSourceFactoryProvider)(this);
    if (positionSource_) {
        connect(positionSource_, &QGeoPositionInfoSource::positionUpdated, this,
            [this](const QGeoPositionInfo& position) {
                if (!locating_ || !position.isValid()) {
                    return;
                }
                selectedLabel_.reset();
                map_->moveTo(
                    { position.coordinate().latitude(), position.coordinate().longitude() }, placeZoom);
                setLocating(false);
            });
        connect(positionSource_, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error error) { locationFailed(error); });
    }

    body()->setSpacing(12);
    searchCaption_->setBuddy(search_);
    body()->addWidget(searchCaption_);
    body()->addSpacing(-8); // the caption sits close to its field
    body()->addWidget(search_);
    body()->addWidget(progress_);
    body()->addWidget(resultList_);
    body()->addWidget(message_);
    body()->addWidget(mapBox);
    body()->addLayout(buttons);
    body()->addWidget(notice_);
    setTabOrder(search_, resultList_);
    setTabOrder(resultList_, map_);
    retranslate();
}

MapPickerScreen::~MapPickerScreen()
{
    debounce_->stop();
    searchClient_->close();
}

QPushButton* MapPickerScreen::useCurrentButton() const
{
    return useCurrent_;
}

QString MapPickerScreen::searchMessage() const
{
    return searchMessage_ ? t(searchMessage_->key, searchMessage_->english) : QString();
}

QString MapPickerScreen::locationMessage() const
{
    return locationMessage_ ? t(locationMessage_->key, locationMessage_->english) : QString();
}

void MapPickerScreen::retranslate()
{
    const QString searchLabel = t("map.search_place", "Search place");
    searchCaption_->setText(searchLabel);
    search_->setPlaceholderText(t("map.search_hint", "Hotel, street, area, landmark"));
    search_->setAccessibleName(searchLabel);
    search_->setToolTip(plainToolTip(searchLabel));
    clear_->setToolTip(plainToolTip(t("common.clear_search", "Clear search")));
    instruction_->setText(t("map.move_pin_instruction", "Move the map to place the pin"));
    useCurrent_->setLabels(t("map.use_current", "Use Current"), t("map.use_current", "Use Current"));
    usePin_->setText(t("map.use_pin", "Use Pin"));
    notice_->setText(t("map.osm_notice",
        "Map data from OpenStreetMap. The app only loads tiles for the visible picker area."));
    map_->setZoomTooltips(t("map.zoom_in", "Zoom in"), t("map.zoom_out", "Zoom out"));
    showState();
}

void MapPickerScreen::showState()
{
    progress_->setVisible(searching_);
    QList<PickerRow> rows;
    for (const PlaceSearchResult& place : results_) {
        rows.append({ .icon = AppIcon::location, .title = place.title, .subtitle = place.displayName });
    }
    resultList_->setRows(rows);
    resultList_->setVisible(!results_.isEmpty());
    message_->setText(searchMessage());
    message_->setVisible(results_.isEmpty() && searchMessage_.has_value());
    coordinates_->setText(coordinatesText(texts(), selectedCenter_.latitude, selectedCenter_.longitude));
    label_->setText(selectedLabel_.value_or(QString()));
    label_->setVisible(selectedLabel_.has_value());
    locationMessageLabel_->setText(
        locationMessage_ ? t(locationMessage_->key, locationMessage_->english) : QString());
    locationMessageLabel_->setVisible(locationMessage_.has_value());
    useCurrent_->setSaving(locating_);
    useCurrent_->setEnabled(positionSource_ != nullptr && !locating_);
}

void MapPickerScreen::queueSearch(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        results_.clear();
        searchMessage_.reset();
        showState();
    }
    debounce_->start();
}

void MapPickerScreen::clearSearch()
{
    debounce_->stop();
    search_->clear();
    results_.clear();
    searchMessage_.reset();
    searching_ = false;
    showState();
}

void MapPickerScreen::searchPlaces()
{
    // Enter searches at once: the pause after the last key has nothing left to ask.
    debounce_->stop();
    const QString text = search_->text().trimmed();
    if (text.size() <= 2) {
        results_.clear();
        searchMessage_ = text.isEmpty()
            ? std::nullopt
            : std::optional(Message { "map.search_min_chars", "Type at least 3 characters to search." });
        searching_ = false;
        showState();
        return;
    }
    const int generation = ++searchGeneration_;
    searching_ = true;
    searchMessage_.reset();
    showState();
    const QPointer<MapPickerScreen> self(this);
    const MapCoordinates start = selectedCenter_;
    auto pin = [self, start] { return self ? self->selectedCenter_ : start; };
    run(
        PlaceSearchClient::searchLocalPlaces(searchClient_, text, std::move(pin)),
        [this, generation](QList<PlaceSearchResult> found) { showResults(generation, std::move(found)); },
        [this, generation](std::exception_ptr) {
            if (generation != searchGeneration_) {
                return;
            }
            results_.clear();
            searchMessage_ = Message { "map.search_failed", "Place search failed. Try again." };
            searching_ = false;
            showState();
        });
}

void MapPickerScreen::showResults(int generation, QList<PlaceSearchResult> found)
{
    if (generation != searchGeneration_) {
        return; // a later search owns the results and the flags
    }
    results_ = sortedByDistance(std::move(found), selectedCenter_).mid(0, shownResults);
    searchMessage_ = results_.isEmpty() ? std::optional(Message { "map.no_places_found", "No places found." })
                                        : std::nullopt;
    searching_ = false;
    showState();
}

void MapPickerScreen::selectSearchResult(int index)
{
    if (index < 0 || index >= results_.size()) {
        return;
    }
    const PlaceSearchResult place = results_.at(index);
    selectedCenter_ = place.position();
    selectedLabel_ = place.displayName;
    results_.clear();
    searchMessage_.reset();
    search_->setText(place.title);
    map_->moveTo(place.position(), placeZoom);
    search_->clearFocus();
    resultList_->clearFocus();
    showState();
}

void MapPickerScreen::useCurrentLocation()
{
    if (!positionSource_ || locating_) {
        return;
    }
    setLocating(true);
    locationMessage_.reset();
    if (positionSource_->supportedPositioningMethods() == QGeoPositionInfoSource::NoPositioningMethods) {
        locationMessage_ = Message { "map.location_services_disabled", "Location services are disabled." };
        setLocating(false);
        return;
    }
    positionSource_->requestUpdate();
}

void MapPickerScreen::locationFailed(int error)
{
    if (!locating_) {
        return;
    }
    if (error == QGeoPositionInfoSource::AccessError) {
        locationMessage_ = Message { "map.location_permission_required", "Location permission is required." };
    } else if (error == QGeoPositionInfoSource::ClosedError) {
        locationMessage_ = Message { "map.location_services_disabled", "Location services are disabled." };
    }
    setLocating(false);
}

void MapPickerScreen::setLocating(bool locating)
{
    locating_ = locating;
    showState();
}

void MapPickerScreen::confirmLocation()
{
    router().popWith(MapPickedLocation { .latitude = selectedCenter_.latitude,
        .longitude = selectedCenter_.longitude,
        .label = selectedLabel_ });
}

} // namespace dovrenta

#include "moc_map_picker_screen.cpp"
