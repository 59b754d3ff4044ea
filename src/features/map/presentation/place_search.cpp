#include "features/map/presentation/place_search.h"

#include "core/utils/json.h"
#include "features/map/presentation/geodesic_distance.h"

#include <QLocale>

#include <algorithm>
#include <optional>

namespace dovrenta {

namespace {

QString shortestDecimal(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> coordinate(const Json& item, const char* key)
{
    const auto found = item.find(key);
    if (found == item.end()) {
        return std::nullopt;
    }
    if (found->is_number()) {
        return found->get<double>();
    }
    if (found->is_string()) {
        bool ok = false;
        const double value = QString::fromStdString(found->get<std::string>()).trimmed().toDouble(&ok);
        return ok ? std::optional(value) : std::nullopt;
    }
    return std::nullopt;
}

QString trimmedText(const Json& item, const char* key)
{
    const auto found = item.find(key);
    return found != item.end() && found->is_string()
        ? QString::fromStdString(found->get<std::string>()).trimmed()
        : QString();
}

QString placeKey(const PlaceSearchResult& place)
{
    return QStringLiteral("%1,%2:%3")
        .arg(QString::number(place.latitude, 'f', 5), QString::number(place.longitude, 'f', 5),
            place.title.toLower());
}

} // namespace

QStringList placeSearchQueryVariants(const QString& text)
{
    QStringList variants;
    if (text.toLower() == u"kakkana") {
        variants.append(QStringLiteral("Kakkanad, Ernakulam, Kerala, India"));
    }
    variants.append(text + QStringLiteral(", Ernakulam, Kerala, India"));
    variants.append(text + QStringLiteral(", Kochi, Kerala, India"));
    variants.append(text + QStringLiteral(", Kerala, India"));
    variants.append(text);
    variants.removeDuplicates();
    return variants;
}

QString placeSearchViewbox(const MapCoordinates& pin)
{
    constexpr double reach = 0.35;
    return QStringList { shortestDecimal(pin.longitude - reach), shortestDecimal(pin.latitude + reach),
        shortestDecimal(pin.longitude + reach), shortestDecimal(pin.latitude - reach) }
        .join(u',');
}

QList<PlaceSearchResult> parsePlaceSearchAnswer(const QByteArray& body)
{
    const Json answer = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    QList<PlaceSearchResult> places;
    if (!answer.is_array()) {
        return places;
    }
    for (const Json& item : answer) {
        if (!item.is_object()) {
            continue;
        }
        const std::optional<double> latitude = coordinate(item, "lat");
        const std::optional<double> longitude = coordinate(item, "lon");
        const auto displayName = item.find("display_name");
        if (!latitude || !longitude || displayName == item.end() || !displayName->is_string()) {
            continue;
        }
        PlaceSearchResult place {
            .displayName = trimmedText(item, "display_name"), .latitude = *latitude, .longitude = *longitude
        };
        const QString name = trimmedText(item, "name");
        place.title = name.isEmpty() ? place.displayName : name;
        places.append(std::move(place));
    }
    return places;
}

QList<PlaceSearchResult> sortedByDistance(QList<PlaceSearchResult> results, const MapCoordinates& pin)
{
    std::stable_sort(
        results.begin(), results.end(), [&pin](const PlaceSearchResult& a, const PlaceSearchResult& b) {
            return geodesicDistanceMetres(pin, a.position()) < geodesicDistanceMetres(pin, b.position());
        });
    return results;
}

PlaceSearchClient::PlaceSearchClient(HttpClientSettings settings, QString baseUrl, QString userAgent)
    : baseUrl_(std::move(baseUrl))
    , userAgent_(userAgent.toUtf8())
{
    // Absolute addresses only, and only 2xx answers count.
    settings.baseUrl.clear();
    settings.acceptEveryStatus = false;
    http_ = std::make_shared<HttpClient>(std::move(settings));
}

QCoro::Task<QList<PlaceSearchResult>> PlaceSearchClient::fetch(QString query, MapCoordinates pin)
{
    HttpRequest request;
    request.path = baseUrl_ + QStringLiteral("/search");
    request.query = {
        { QStringLiteral("q"), query },
        { QStringLiteral("format"), QStringLiteral("jsonv2") },
        { QStringLiteral("addressdetails"), QStringLiteral("1") },
        { QStringLiteral("countrycodes"), QStringLiteral("in") },
        { QStringLiteral("viewbox"), placeSearchViewbox(pin) },
        { QStringLiteral("bounded"), QStringLiteral("0") },
        { QStringLiteral("limit"), QStringLiteral("8") },
    };
    request.headers = { { "User-Agent", userAgent_ }, { "Accept", "application/json" } };
    const std::shared_ptr<HttpClient> http = http_;
    auto sending = http->send(std::move(request));
    const HttpResponse response = co_await std::move(sending);
    co_return parsePlaceSearchAnswer(response.body);
}

void PlaceSearchClient::close()
{
    http_->close();
}

QCoro::Task<QList<PlaceSearchResult>> PlaceSearchClient::searchLocalPlaces(
    std::shared_ptr<PlaceSearchClient> client, QString text, std::function<MapCoordinates()> pin)
{
    QList<PlaceSearchResult> collected;
    QStringList keys;
    for (const QString& variant : placeSearchQueryVariants(text)) {
        auto fetching = client->fetch(variant, pin());
        const QList<PlaceSearchResult> places = co_await std::move(fetching);
        for (const PlaceSearchResult& place : places) {
            const QString key = placeKey(place);
            if (!keys.contains(key)) {
                keys.append(key);
                collected.append(place);
            }
        }
        const MapCoordinates here = pin();
        QList<PlaceSearchResult> near;
        std::copy_if(collected.cbegin(), collected.cend(), std::back_inserter(near),
            [&here](const PlaceSearchResult& place) {
                return geodesicDistanceMetres(here, place.position()) < nearPlaceMetres;
            });
        if (near.size() >= enoughNearPlaces) {
            co_return near;
        }
    }
    co_return collected;
}

} // namespace dovrenta
