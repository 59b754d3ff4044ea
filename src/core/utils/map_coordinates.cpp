#include "core/utils/map_coordinates.h"

#include <QRegularExpression>
#include <QUrl>

namespace dovrenta {

namespace {

QString percentDecoded(const QString& text)
{
    const QString decoded = QUrl::fromPercentEncoding(text.toUtf8());
    // Bytes that are no UTF-8 text keep the text as it was.
    return decoded.contains(QChar::ReplacementCharacter) && !text.contains(QChar::ReplacementCharacter)
        ? text
        : decoded;
}

} // namespace

std::optional<MapCoordinates> coordinatesFromMapText(const QString& text)
{
    static const QString number = QStringLiteral("(-?\\d+(?:\\.\\d+)?)");
    static const QRegularExpression forms[] {
        QRegularExpression(u"@" + number + u"," + number),
        QRegularExpression(u"[?&](?:q|query|ll)=" + number + u"," + number),
        QRegularExpression(u"geo:" + number + u"," + number),
        QRegularExpression(u"[?&]mlat=" + number + u".*?[?&]mlon=" + number),
        QRegularExpression(
            QStringLiteral("(?<![\\d.])(-?\\d{1,2}(?:\\.\\d+)?),\\s*(-?\\d{1,3}(?:\\.\\d+)?)")),
    };
    const QString decoded = percentDecoded(text);
    for (const QRegularExpression& form : forms) {
        const QRegularExpressionMatch match = form.match(decoded);
        if (!match.hasMatch()) {
            continue;
        }
        const double latitude = match.captured(1).toDouble();
        const double longitude = match.captured(2).toDouble();
        if (latitude < -90 || latitude > 90 || longitude < -180 || longitude > 180) {
            return std::nullopt;
        }
        return MapCoordinates { latitude, longitude };
    }
    return std::nullopt;
}

QString coordinateText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e')) {
        text += QStringLiteral(".0");
    }
    return text;
}

} // namespace dovrenta
