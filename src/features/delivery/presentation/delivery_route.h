#pragma once

#include "features/orders/data/delivery_order.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace dovrenta {

class LocalDatabase;

// The agent's delivery route: today's stops, their saved order and the
// driving-directions link that visits them all.
namespace DeliveryRoute {

// The local settings key of the stop order of the business day of `now`:
// "delivery_route_order." and the India date at midnight, as
// "2026-03-06T00:00:00.000".
QString orderKey(const QDateTime& now);
// The ids of a saved stop order: a JSON list's elements as texts; none for
// no text, blank text, other JSON or text that is not JSON.
QStringList decodeIds(const std::optional<QString>& text);
// The agent's orders out for delivery whose time out (else last update)
// falls on today's business day.
QList<DeliveryOrder> todaysStops(const QList<DeliveryOrder>& orders, const QString& agentId);
// The saved ids first, in their order; the others by ascending last update
// (none counting as the start of Unix time).
QList<DeliveryOrder> sortStops(QList<DeliveryOrder> stops, const QStringList& savedIds);
// `stops` with the stop at `from` moved to `to` (its index after the move).
QList<DeliveryOrder> moved(QList<DeliveryOrder> stops, int from, int to);
// A stop for the directions: "latitude,longitude", else its trimmed
// address; none when it has neither.
std::optional<QString> navigationStop(const DeliveryOrder& order);
// The driving directions over `stops` (at least one), the last as the destination.
QUrl directionsUrl(const QString& baseUrl, const QStringList& stops);

// The saved stop order under `key`, and its writing.
QCoro::Task<QStringList> readOrder(std::shared_ptr<LocalDatabase> database, QString key);
QCoro::Task<> saveOrder(std::shared_ptr<LocalDatabase> database, QString key, QStringList ids);

} // namespace DeliveryRoute

} // namespace dovrenta
