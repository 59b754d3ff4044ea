#include "features/orders/application/order_links.h"

#include "core/utils/form_validators.h"

#include <QLocale>

namespace dovrenta {

namespace {

const QString mapsOrigin = QStringLiteral("https://www.google.com");

// The shortest decimal text that reads back to `value`, a whole number with ".0".
QString coordinateText(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.')) {
        text += QStringLiteral(".0");
    }
    return text;
}

} // namespace

QString orderNavigationLink(const DeliveryOrder& order)
{
    if (order.latitude && order.longitude) {
        return mapsOrigin + u"/maps/dir/?api=1&destination=" + coordinateText(*order.latitude) + u','
            + coordinateText(*order.longitude);
    }
    if (order.googleMapsLink) {
        return *order.googleMapsLink;
    }
    return mapsOrigin + u"/maps/search/?api=1&query="
        + QString::fromLatin1(QUrl::toPercentEncoding(order.deliveryAddress));
}

std::optional<QUrl> whatsAppShareLink(const QString& phone, const QString& message)
{
    const QString digits = FormValidators::asciiDigits(phone);
    if (digits.size() != 10) {
        return std::nullopt;
    }
    return QUrl::fromEncoded(
        "https://wa.me/91" + digits.toLatin1() + "?text=" + QUrl::toPercentEncoding(message),
        QUrl::StrictMode);
}

} // namespace dovrenta
