#include "features/customers/presentation/customer_views.h"

#include "core/config/app_config.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/elided_label.h"

#include <any>

namespace dovrenta::customer_views {

bool isBackOfficeMode(const std::optional<AppUser>& user)
{
    return user && user->role != AppRole::deliveryAgent;
}

QString mapSearchLink(double latitude, double longitude)
{
    return AppConfig::directionsBaseUrl() + u"/maps/search/?api=1&query=" + coordinateText(latitude) + u','
        + coordinateText(longitude);
}

QString webMapLink(double latitude, double longitude)
{
    const QString lat = coordinateText(latitude);
    const QString lng = coordinateText(longitude);
    return AppConfig::webMapBaseUrl() + u"/?mlat=" + lat + u"&mlon=" + lng + u"#map=18/" + lat + u'/' + lng;
}

QString fixedCoordinates(double latitude, double longitude)
{
    return QString::number(latitude, 'f', 7) + u", " + QString::number(longitude, 'f', 7);
}

QCoro::Task<std::optional<MapPickedLocation>> pickOnMap(QPointer<AppRouter> router, MapPickerInitial initial)
{
    if (!router) {
        co_return std::nullopt;
    }
    auto picking = router->pushForResult(RouteNames::adminMapPicker, initial);
    const std::any picked = co_await std::move(picking);
    const auto* location = std::any_cast<MapPickedLocation>(&picked);
    co_return location ? std::optional(*location) : std::nullopt;
}

QString effectiveDefaultLocationId(const QList<CustomerLocation>& locations)
{
    for (const CustomerLocation& location : locations) {
        if (location.isDefault) {
            return location.id;
        }
    }
    return locations.isEmpty() ? QString() : locations.first().id;
}

QLabel* rowLine(const QString& objectName, bool title)
{
    auto* label = new ElidedLabel;
    label->setObjectName(objectName);
    setTextStyle(label, title ? TextStyle::titleSmall : TextStyle::bodyMedium,
        title ? TextTone::normal : TextTone::variant);
    return label;
}

} // namespace dovrenta::customer_views
