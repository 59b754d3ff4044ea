#pragma once

#include "features/orders/data/delivery_order.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace dovrenta {

// Where a delivery goes, as a link of the public web map: the directions to
// the order's coordinates when it has both, else its own map link, else a
// search for its delivery address. The caller opens it only through
// openExternalLink, which refuses a map link that is no web or geo: address.
QString orderNavigationLink(const DeliveryOrder& order);

// The WhatsApp click-to-chat link that sends `message` to `phone`: the phone's
// digits must be exactly a 10 digit Indian number, which goes with the country
// code 91; none for any other count of digits.
std::optional<QUrl> whatsAppShareLink(const QString& phone, const QString& message);

} // namespace dovrenta
