#include "map_routes.h"

#include <QBuffer>
#include <QImage>

#include <array>
#include <cmath>

namespace dovrenta::sandbox {

namespace {

constexpr int tileSize = 256;
constexpr int maxZoom = 19;
constexpr int maxSearchResults = 50;

// 3x5 glyphs of the digits and "/", one row of three bits a line.
constexpr std::array<std::array<int, 5>, 11> glyphs { {
    { 7, 5, 5, 5, 7 },
    { 2, 6, 2, 2, 7 },
    { 7, 1, 7, 4, 7 },
    { 7, 1, 7, 1, 7 },
    { 5, 5, 7, 1, 1 },
    { 7, 4, 7, 1, 7 },
    { 7, 4, 7, 5, 7 },
    { 7, 1, 1, 1, 1 },
    { 7, 5, 7, 5, 7 },
    { 7, 5, 7, 1, 7 },
    { 1, 1, 2, 4, 4 },
} };

void drawText(QImage& image, const QString& text, int left, int top, int scale, QRgb colour)
{
    int x = left;
    for (const QChar character : text) {
        const int glyph = character == u'/' ? 10 : character.digitValue();
        if (glyph >= 0) {
            for (int row = 0; row < 5; ++row) {
                for (int column = 0; column < 3; ++column) {
                    if ((glyphs[std::size_t(glyph)][std::size_t(row)] >> (2 - column) & 1) == 0) {
                        continue;
                    }
                    for (int dy = 0; dy < scale; ++dy) {
                        for (int dx = 0; dx < scale; ++dx) {
                            const int px = x + column * scale + dx;
                            const int py = top + row * scale + dy;
                            if (px >= 0 && px < image.width() && py >= 0 && py < image.height()) {
                                image.setPixel(px, py, colour);
                            }
                        }
                    }
                }
            }
        }
        x += 4 * scale;
    }
}

struct Place {
    const char* name;
    const char* displayName;
    double latitude;
    double longitude;
};

constexpr std::array places {
    Place { "Kakkanad", "Kakkanad, Ernakulam, Kerala, 682030, India", 10.0159, 76.3419 },
    Place { "Infopark Kakkanad", "Infopark, Kakkanad, Ernakulam, Kerala, 682042, India", 10.0107, 76.3638 },
    Place { "Kakkanad Junction", "Kakkanad Junction, Seaport-Airport Road, Ernakulam, Kerala, India", 10.0146,
        76.3384 },
    Place { "Edappally", "Edappally, Kochi, Ernakulam, Kerala, 682024, India", 10.0261, 76.3083 },
    Place { "Fort Kochi", "Fort Kochi, Kochi, Ernakulam, Kerala, 682001, India", 9.9658, 76.2421 },
    Place { "Marine Drive", "Marine Drive, Kochi, Ernakulam, Kerala, 682031, India", 9.9785, 76.2773 },
    Place { "Vyttila", "Vyttila, Kochi, Ernakulam, Kerala, 682019, India", 9.9680, 76.3180 },
    Place { "Kaloor", "Kaloor, Kochi, Ernakulam, Kerala, 682017, India", 9.9971, 76.2999 },
    Place { "Palarivattom", "Palarivattom, Kochi, Ernakulam, Kerala, 682025, India", 10.0036, 76.3061 },
    Place { "Aluva", "Aluva, Ernakulam, Kerala, 683101, India", 10.1004, 76.3570 },
    Place { "Thrissur Round", "Swaraj Round, Thrissur, Kerala, 680001, India", 10.5276, 76.2144 },
};

// "<text>" of a tile segment "<text>.png".
std::optional<int> tileNumber(QString text, bool png)
{
    if (png) {
        if (!text.endsWith(QStringLiteral(".png"))) {
            return std::nullopt;
        }
        text.chop(4);
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 0 ? std::optional(value) : std::nullopt;
}

SandboxReply tile(const RouteParams& params)
{
    const std::optional<int> zoom = tileNumber(params.value(QStringLiteral("z")), false);
    const std::optional<int> x = tileNumber(params.value(QStringLiteral("x")), false);
    const std::optional<int> y = tileNumber(params.value(QStringLiteral("y")), true);
    if (!zoom || !x || !y || *zoom > maxZoom || *x >= (1 << *zoom) || *y >= (1 << *zoom)) {
        return SandboxReply { 404, "text/plain", "No such tile." };
    }
    return SandboxReply { 200, "image/png", sandboxTilePng(*zoom, *x, *y) };
}

SandboxReply search(const SandboxRequest& request)
{
    const QString query = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed();
    if (query.isEmpty()) {
        return SandboxReply::json(400, Json { { "error", "Nothing to search for." } });
    }
    bool limited = false;
    const int limit = request.query.queryItemValue(QStringLiteral("limit")).toInt(&limited);
    const int most = limited && limit > 0 ? std::min(limit, maxSearchResults) : 10;
    // The place's name is the part before the first comma of the query.
    const QString wanted = query.section(u',', 0, 0).trimmed().toLower();
    Json found = Json::array();
    int id = 1;
    for (const Place& place : places) {
        if (int(found.size()) >= most) {
            break;
        }
        if (QString::fromUtf8(place.name).toLower().contains(wanted)) {
            found.push_back(
                Json { { "place_id", id }, { "lat", QString::number(place.latitude, 'f', 7).toStdString() },
                    { "lon", QString::number(place.longitude, 'f', 7).toStdString() }, { "name", place.name },
                    { "display_name", place.displayName }, { "type", "suburb" } });
        }
        ++id;
    }
    return SandboxReply::json(200, found);
}

} // namespace

QByteArray sandboxTilePng(int zoom, int x, int y)
{
    QImage image(tileSize, tileSize, QImage::Format_RGB32);
    // Neighbouring tiles take turns in two shades, so panning shows.
    image.fill((x + y) % 2 == 0 ? qRgb(0xee, 0xf1, 0xe6) : qRgb(0xe3, 0xea, 0xf2));
    const QRgb line = qRgb(0xb0, 0xb8, 0xc0);
    for (int i = 0; i < tileSize; ++i) {
        image.setPixel(i, 0, line);
        image.setPixel(0, i, line);
        image.setPixel(i, tileSize / 2, qRgb(0xd4, 0xda, 0xe0));
        image.setPixel(tileSize / 2, i, qRgb(0xd4, 0xda, 0xe0));
    }
    drawText(image, QStringLiteral("%1/%2/%3").arg(zoom).arg(x).arg(y), 12, 12, 3, qRgb(0x45, 0x4f, 0x5a));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void addMapRoutes(SandboxRouter& router)
{
    router.add("GET", QStringLiteral("/map/tiles/{z}/{x}/{y}"),
        [](const SandboxRequest&, const RouteParams& params) { return tile(params); });
    router.add("GET", QStringLiteral("/map/places/search"),
        [](const SandboxRequest& request, const RouteParams&) { return search(request); });
    router.add("GET", QStringLiteral("/map/copyright"), [](const SandboxRequest&, const RouteParams&) {
        return SandboxReply::html(200,
            "<!doctype html><title>Map data</title><p>Sandbox map tiles: a drawn grid, no map data.</p>");
    });
}

} // namespace dovrenta::sandbox
