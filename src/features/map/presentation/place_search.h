#pragma once

#include "core/api/http_client.h"
#include "core/utils/map_coordinates.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace dovrenta {

// One place of the place search's answer.
struct PlaceSearchResult {
    QString title;
    QString displayName;
    double latitude = 0;
    double longitude = 0;

    MapCoordinates position() const { return { latitude, longitude }; }
    bool operator==(const PlaceSearchResult&) const = default;
};

// Places near the pin are those less than this far from it.
inline constexpr long long nearPlaceMetres = 50'000;
// A search stops asking further variants once this many near places are found.
inline constexpr int enoughNearPlaces = 3;

// The texts asked for a typed (trimmed) text, in order, without repeats: the
// district, city and state suffixes, then the text alone.
QStringList placeSearchQueryVariants(const QString& text);
// The bias box around the pin: four numbers 0.35 degrees off it, each in its
// shortest decimal form, joined by ",".
QString placeSearchViewbox(const MapCoordinates& pin);
// The places of an answer: items that are not objects or lack a readable
// "lat", "lon" or "display_name" are dropped; anything but a JSON list gives none.
QList<PlaceSearchResult> parsePlaceSearchAnswer(const QByteArray& body);
// `results` ordered by their distance from `pin`, nearest first (stable).
QList<PlaceSearchResult> sortedByDistance(QList<PlaceSearchResult> results, const MapCoordinates& pin);

// The outside place-search service over its own HTTP client: no service
// tokens, the client's time-outs, a User-Agent naming the application.
// close() abandons the requests in flight (they fail as cancelled).
class PlaceSearchClient {
public:
    PlaceSearchClient(HttpClientSettings settings, QString baseUrl, QString userAgent);

    // The places for one query text, biased to `pin`. Throws HttpTransportError.
    QCoro::Task<QList<PlaceSearchResult>> fetch(QString query, MapCoordinates pin);
    void close();

    // The places for a typed text: each variant in turn, the first of places
    // that share their rounded position and title kept, until enough lie near
    // the pin (`pin` is read after each answer: the user may move it).
    static QCoro::Task<QList<PlaceSearchResult>> searchLocalPlaces(
        std::shared_ptr<PlaceSearchClient> client, QString text, std::function<MapCoordinates()> pin);

private:
    std::shared_ptr<HttpClient> http_;
    QString baseUrl_;
    QByteArray userAgent_;
};

} // namespace dovrenta
