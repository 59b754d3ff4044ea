/*
 * Turns an agent's orders into an ordered list of stops and a directions link. todaysStops picks
 * the orders, sortStops applies the ids read by readOrder, moved rearranges them and saveOrder
 * stores the new order under the key from orderKey. That key contains the business date, so an
 * arrangement lasts for one day.
 */
#include "features/delivery/presentation/delivery_route.h"

#include "core/database/local_database.h"
#include "core/utils/business_clock.h"
#include "core/utils/json.h"
#include "core/utils/map_coordinates.h"

#include <algorithm>

namespace dovrenta::DeliveryRoute {

namespace {

// The characters a URI component keeps as they are, besides letters, digits and "-._~".
constexpr char keptInComponent[] = "!*'()";

QByteArray uriComponent(const QString& text)
{
    return QUrl::toPercentEncoding(text, keptInComponent);
}

QDateTime updateTime(const DeliveryOrder& order)
{
    return order.updatedAt.value_or(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
}

} // namespace

QString orderKey(const QDateTime& now)
{
    return QStringLiteral("delivery_route_order.")
        + BusinessClock::dateOnly(now).date().toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral("T00:00:00.000");
}

QStringList decodeIds(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty()) {
        return {};
    }
    const std::optional<Json> value = json::parse(text->toUtf8());
    QStringList ids;
    if (!value || !value->is_array()) {
        return ids;
    }
    // Elements that are not strings are kept as their JSON text: [7, "a"] gives "7" and "a".
    for (const Json& element : *value) {
        ids.append(element.is_string() ? QString::fromStdString(element.get<std::string>())
                                       : QString::fromStdString(element.dump()));
    }
    return ids;
}

QList<DeliveryOrder> todaysStops(const QList<DeliveryOrder>& orders, const QString& agentId)
{
    QList<DeliveryOrder> stops;
    for (const DeliveryOrder& order : orders) {
        const std::optional<QDateTime> sentOut
            = order.outForDeliveryAt ? order.outForDeliveryAt : order.updatedAt;
        if (order.assignedAgentId == agentId && order.status == OrderStatus::outForDelivery
            && BusinessClock::isToday(sentOut)) {
            stops.append(order);
        }
    }
    return stops;
}

QList<DeliveryOrder> sortStops(QList<DeliveryOrder> stops, const QStringList& savedIds)
{
    // indexOf gives -1 for a stop that was not saved. With C, A saved and B updated at 10:00, D at
    // 09:00, the result is C, A, D, B. Equal update times keep their incoming order.
    std::stable_sort(stops.begin(), stops.end(), [&savedIds](const DeliveryOrder& a, const DeliveryOrder& b) {
        const qsizetype first = savedIds.indexOf(a.id);
        const qsizetype second = savedIds.indexOf(b.id);
        if (first >= 0 || second >= 0) {
            // A saved stop goes before any other.
            return first >= 0 && (second < 0 || first < second);
        }
        return updateTime(a) < updateTime(b);
    });
    return stops;
}

QList<DeliveryOrder> moved(QList<DeliveryOrder> stops, int from, int to)
{
    if (from < 0 || from >= stops.size()) {
        return stops;
    }
    const DeliveryOrder stop = stops.takeAt(from);
    // The list is one shorter after takeAt, so the clamp's upper end means appending: moving 0 to
    // 2 in A, B, C leaves B, C and inserts A at 2, giving B, C, A.
    stops.insert(std::clamp<qsizetype>(to, 0, stops.size()), stop);
    return stops;
}

std::optional<QString> navigationStop(const DeliveryOrder& order)
{
    // One coordinate alone is not enough and falls through to the address.
    if (order.latitude && order.longitude) {
        return coordinateText(*order.latitude) + u',' + coordinateText(*order.longitude);
    }
    const QString address = order.deliveryAddress.trimmed();
    return address.isEmpty() ? std::nullopt : std::optional(address);
}

QUrl directionsUrl(const QString& baseUrl, const QStringList& stops)
{
    // constLast needs a non-empty list. Stops A, B, C give destination C and waypoints "A%7CB",
    // the separator being encoded along with the texts.
    QByteArray link = baseUrl.toUtf8()
        + "/maps/dir/?api=1&travelmode=driving&destination=" + uriComponent(stops.constLast());
    if (stops.size() > 1) {
        link += "&waypoints=" + uriComponent(stops.mid(0, stops.size() - 1).join(u'|'));
    }
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

QCoro::Task<QStringList> readOrder(std::shared_ptr<LocalDatabase> database, QString key)
{
    auto reading = database->localSettings().select().where(LocalSettings::key.equals(key)).getSingle();
    const std::optional<LocalSetting> row = co_await std::move(reading);
    // A key with no row reads as an empty order, which leaves sortStops with update times alone.
    co_return decodeIds(row ? std::optional(row->value) : std::nullopt);
}

QCoro::Task<> saveOrder(std::shared_ptr<LocalDatabase> database, QString key, QStringList ids)
{
    Json list = Json::array();
    for (const QString& id : ids) {
        list.push_back(id.toStdString());
    }
    auto writing = database->localSettings().upsert(
        LocalSettingsCompanion::insert(key, QString::fromStdString(json::dump(list))));
    co_await std::move(writing);
}

} // namespace dovrenta::DeliveryRoute
