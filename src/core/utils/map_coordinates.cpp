#include "core/utils/map_coordinates.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace dovrenta {

namespace {

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// The text decoded as a URI component: each "%" with two hexadecimal digits
// is a byte, the bytes read as UTF-8 ("+" stays "+"). None for a text that
// holds a character outside ASCII, a "%" without two hexadecimal digits after
// it, or escapes whose bytes are no UTF-8.
std::optional<QString> decodedUriComponent(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c > 0x7F) {
            return std::nullopt;
        }
        if (c != u'%') {
            bytes.append(char(c));
            continue;
        }
        const int high = at + 2 < text.size() ? hexDigit(text[at + 1].unicode()) : -1;
        const int low = high >= 0 ? hexDigit(text[at + 2].unicode()) : -1;
        if (low < 0) {
            return std::nullopt;
        }
        bytes.append(char(high * 16 + low));
        at += 2;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(bytes);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    return decoded;
}

} // namespace

std::optional<MapCoordinates> coordinatesFromMapText(const QString& text)
{
    // ASCII digits only: Qt's \d also takes other scripts' digits, which no
    // number reading here understands.
    static const QString number = QStringLiteral("(-?[0-9]+(?:\\.[0-9]+)?)");
    // A link's scheme is read in any letter case. "@lat,lng" counts only in a
    // link's path, after its host: in free text it is part of an address
    // ("Shop 5 @12,3rd Cross"). A bare pair must be the whole text: numbers
    // inside an address ("Plot 123, 45th Cross") are no place.
    static const QRegularExpression forms[] {
        QRegularExpression(u"[a-z][a-z0-9+.\\-]*://[^/\\s?#@]+/[^\\s?#]*?@" + number + u"," + number,
            QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(u"[?&](?:q|query|ll)=" + number + u"," + number),
        QRegularExpression(u"geo:" + number + u"," + number, QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(u"[?&]mlat=" + number + u".*?[?&]mlon=" + number),
        QRegularExpression(QRegularExpression::anchoredPattern(number + u"\\s*,\\s*" + number)),
    };
    const QString decoded = decodedUriComponent(text).value_or(text).trimmed();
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

MapLinkChange mapLinkChange(const QString& link)
{
    if (link.trimmed().isEmpty()) {
        return {};
    }
    return { .replacesCoordinates = true, .coordinates = coordinatesFromMapText(link) };
}

std::optional<SharedMapLocation> sharedMapLocationFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    static const QRegularExpression links[] {
        QRegularExpression(QStringLiteral("https?://[^\\s]+"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("geo:[^\\s]+"), QRegularExpression::CaseInsensitiveOption),
    };
    SharedMapLocation location;
    location.rawText = trimmed;
    for (const QRegularExpression& link : links) {
        if (const QRegularExpressionMatch match = link.match(trimmed); match.hasMatch()) {
            location.mapLink = match.captured();
            break;
        }
    }
    if (const std::optional<MapCoordinates> coordinates = coordinatesFromMapText(trimmed)) {
        location.latitude = coordinates->latitude;
        location.longitude = coordinates->longitude;
    }
    return location;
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
