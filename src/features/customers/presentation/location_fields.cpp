/*
 * Lays out the inputs of one location and keeps an optional latitude and longitude beside them.
 * Coordinates arrive by three routes, the link field, a stored location and the map picker, and
 * each ends in setCoordinates, which redraws the map button and the coordinates line. The first
 * route hangs on the link field's change signal, so code that writes the link itself blocks that
 * signal meanwhile. The last translations given to retranslate are kept, since redraws also happen
 * between language changes.
 */
#include "features/customers/presentation/location_fields.h"

#include "core/localization/app_translations.h"
#include "core/localization/coordinates_text.h"
#include "features/customers/presentation/customer_views.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/form_rows.h"
#include "shared/widgets/widget_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace dovrenta {

LocationFields::LocationFields(Options options, QWidget* parent)
    : QWidget(parent)
    , options_(options)
    , labelCaption_(fieldLabel())
    , addressCaption_(fieldLabel())
    , mapLinkCaption_(fieldLabel())
    , label_(new QLineEdit)
    , address_(new QPlainTextEdit)
    , mapLink_(new QLineEdit)
    , coordinates_(textLabel(TextStyle::bodyMedium, TextTone::variant))
{
    label_->setObjectName(QStringLiteral("locationLabel"));
    address_->setObjectName(QStringLiteral("locationAddress"));
    // Tab leaves the address instead of being typed into it; the tab order set below depends on
    // this.
    address_->setTabChangesFocus(true);
    // The bounds are worked out once, from the font at construction: with a line spacing of 20, a
    // minimum of 2 lines gives 2 * 20 + 16 = 56 pixels.
    const int line = address_->fontMetrics().lineSpacing();
    address_->setMinimumHeight(options_.addressMinLines * line + 16);
    address_->setMaximumHeight(options_.addressMaxLines * line + 16);
    mapLink_->setObjectName(QStringLiteral("locationMapLink"));
    mapLink_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    mapLink_->addAction(
        AppIcons::icon(AppIcon::openInNew, &ThemeColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    // Pressing only emits mapRequested, because the picker needs a router and this widget holds
    // none; a listener passes one to pickOnMap.
    mapButton_ = styledButton(QString(), AppIcon::location, ButtonStyle::outlined, "locationMapButton",
        [this] { Q_EMIT mapRequested(); });
    coordinates_->setObjectName(QStringLiteral("locationCoordinates"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(labeledField(labelCaption_, label_));
    column->addWidget(labeledField(addressCaption_, address_));
    column->addWidget(labeledField(mapLinkCaption_, mapLink_));
    column->addWidget(mapButton_);
    column->addWidget(coordinates_);
    setTabOrder(label_, address_);
    setTabOrder(address_, mapLink_);
    setTabOrder(mapLink_, mapButton_);

    // This runs for setText as well as for typing. A change that does not replace coordinates
    // leaves the pair alone; one that does sets both values or clears both.
    connect(mapLink_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (const MapLinkChange change = mapLinkChange(text); change.replacesCoordinates) {
            setCoordinates(change.coordinates ? std::optional(change.coordinates->latitude) : std::nullopt,
                change.coordinates ? std::optional(change.coordinates->longitude) : std::nullopt);
        }
    });
    redraw();
}

void LocationFields::retranslate(const AppTranslations& texts)
{
    labelCaption_->setText(texts.t(options_.labelKey, options_.labelEnglish));
    // The label offered until the user writes one follows the language.
    if (label_->text() == offeredLabel_) {
        // offeredLabel_ starts null, which compares equal to an empty field, so the first call
        // fills in the default. Later an untouched "Default" is swapped for its new translation,
        // while "Home" or a field the user emptied stays.
        offeredLabel_ = texts.t("common.default", "Default");
        label_->setText(offeredLabel_);
    }
    addressCaption_->setText(texts.t("customers.location.field.address_optional", "Address (optional)"));
    mapLinkCaption_->setText(
        texts.t("customers.location.field.map_link", "Paste map link to parse coordinates"));
    // Stored before redraw, which takes its texts from texts_.
    texts_ = texts;
    redraw();
}

void LocationFields::fill(const QString& label, const QString& address, const QString& link,
    std::optional<double> latitude, std::optional<double> longitude)
{
    label_->setText(label);
    address_->setPlainText(address);
    {
        // With the signal blocked, the stored link cannot overwrite the coordinates stored with
        // it. Other listeners to this field miss the change too.
        const QSignalBlocker keepCoordinates(mapLink_);
        mapLink_->setText(link);
    }
    setCoordinates(latitude, longitude);
}

// Blank text counts as empty, but a coordinate of 0 counts as given, because the optional is
// tested and not its value.
bool LocationFields::isInUse() const
{
    return !address_->toPlainText().trimmed().isEmpty() || !mapLink_->text().trimmed().isEmpty() || latitude_
        || longitude_;
}

QCoro::Task<> LocationFields::pickOnMap(QPointer<AppRouter> router)
{
    const QPointer<LocationFields> self(this);
    auto picking = customer_views::pickOnMap(std::move(router), MapPickerInitial { latitude_, longitude_ });
    const std::optional<MapPickedLocation> picked = co_await std::move(picking);
    // The form may be destroyed while the picker is open, so self is checked before any member is
    // touched. Without a picked place all fields stay as they were.
    if (!self || !picked) {
        co_return;
    }
    setCoordinates(picked->latitude, picked->longitude);
    if (options_.writesLinkOnPick) {
        // Blocked so that the picked values stand, not those read back from the link's text.
        const QSignalBlocker keepCoordinates(mapLink_);
        mapLink_->setText(customer_views::webMapLink(picked->latitude, picked->longitude));
    }
}

void LocationFields::setCoordinates(std::optional<double> latitude, std::optional<double> longitude)
{
    latitude_ = latitude;
    longitude_ = longitude;
    redraw();
}

void LocationFields::redraw()
{
    mapButton_->setText(latitude_ ? texts_.t("location.update_map_pin", "Update Map Pin")
                                  : texts_.t("location.pick_on_map", "Pick on Map"));
    // The button's text looks at the latitude alone, whereas this line needs both values and is
    // hidden otherwise.
    const bool both = latitude_ && longitude_;
    coordinates_->setVisible(both);
    if (both) {
        coordinates_->setText(coordinatesText(texts_, *latitude_, *longitude_));
    }
}

} // namespace dovrenta

#include "moc_location_fields.cpp"
