/*
 * Tests the place search from its parts up to the whole: distances, query texts, the bias box and
 * the reading of answers are checked as plain functions, then the client is run against a local
 * sandbox server. The client asks the query variants one after another and stops once an answer
 * gives enough places near the pin, so the tests read the server's request log as well as the
 * places returned. The pin matters twice, for the box sent with a query and for judging which
 * places are near.
 */
#include "features/map/presentation/geodesic_distance.h"
#include "features/map/presentation/place_search.h"
#include "http_sandbox_fixture.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// A degree along the equator is longer than one along a meridian, 111319 against 110574 metres, so
// a formula for a sphere would fail. Opposite poles and equal points are the edge cases, and
// swapping the ends must not change the result.
TEST(GeodesicDistanceTest, MatchesKnownDistancesOnTheEllipsoidInWholeMetres)
{
    const struct {
        MapCoordinates from;
        MapCoordinates to;
        long long metres;
    } cases[] {
        // Vincenty's own example, Flinders Peak to Buninyong: 54,972.271 m.
        { { -37.95103342, 144.42486789 }, { -37.65282114, 143.92649554 }, 54972 },
        { { 0, 0 }, { 0, 1 }, 111319 }, // one degree along the equator
        { { 0, 0 }, { 1, 0 }, 110574 }, // one degree along a meridian
        { { 90, 0 }, { -90, 0 }, 20003931 }, // pole to pole
        { { 9.9816, 76.2999 }, { 9.9816, 76.2999 }, 0 },
    };
    for (const auto& [from, to, metres] : cases) {
        SCOPED_TRACE(testing::Message() << from.latitude << "," << from.longitude);
        EXPECT_EQ(geodesicDistanceMetres(from, to), metres);
        EXPECT_EQ(geodesicDistanceMetres(to, from), metres);
    }
}

// "KAKKANA" is completed whatever its case, but the variants after the first keep the text as
// typed. "Kakkanad" is already complete, so its first two variants would be the same and the list
// has four entries instead of five.
TEST(PlaceSearchTest, BuildsTheVariantsInOrderWithoutRepeats)
{
    const struct {
        QString text;
        QStringList variants;
    } cases[] {
        { u"KAKKANA"_qs,
            { u"Kakkanad, Ernakulam, Kerala, India"_qs, u"KAKKANA, Ernakulam, Kerala, India"_qs,
                u"KAKKANA, Kochi, Kerala, India"_qs, u"KAKKANA, Kerala, India"_qs, u"KAKKANA"_qs } },
        { u"Kakkanad"_qs,
            { u"Kakkanad, Ernakulam, Kerala, India"_qs, u"Kakkanad, Kochi, Kerala, India"_qs,
                u"Kakkanad, Kerala, India"_qs, u"Kakkanad"_qs } },
        { u"Kakkana"_qs,
            { u"Kakkanad, Ernakulam, Kerala, India"_qs, u"Kakkana, Ernakulam, Kerala, India"_qs,
                u"Kakkana, Kochi, Kerala, India"_qs, u"Kakkana, Kerala, India"_qs, u"Kakkana"_qs } },
    };
    for (const auto& [text, variants] : cases) {
        EXPECT_EQ(placeSearchQueryVariants(text), variants) << text.toStdString();
    }
}

// The order is left, top, right, bottom, 0.35 degrees from the pin. For latitude 0 and longitude
// 0.35 that gives 0, 0.35, 0.7 and -0.35, with whole numbers written without a decimal point.
TEST(PlaceSearchTest, WritesTheBiasBoxInShortestDecimals)
{
    EXPECT_EQ(placeSearchViewbox({ 9.9816, 76.2999 }), u"75.9499,10.3316,76.64989999999999,9.6316"_qs);
    EXPECT_EQ(placeSearchViewbox({ 0, 0.35 }), u"0,0.35,0.7,-0.35"_qs);
}

// Coordinates may come as numbers or as text, names are trimmed, and an empty name is replaced by
// the display name. Of the six items two remain; a bad one is skipped without losing the rest.
TEST(PlaceSearchTest, ReadsPlacesAndDropsItemsWithoutCoordinatesOrName)
{
    const QByteArray answer = R"([
        {"lat": "10.0159", "lon": 76.3419, "name": " Kakkanad ", "display_name": " Kakkanad, Kerala "},
        {"lat": 9.5, "lon": "76.1", "name": "", "display_name": "Unnamed road"},
        {"lat": "north", "lon": "76.1", "display_name": "Bad latitude"},
        {"lat": 9.5, "display_name": "No longitude"},
        {"lat": 9.5, "lon": 76.1},
        "not an object"
    ])";
    EXPECT_EQ(parsePlaceSearchAnswer(answer),
        (QList<PlaceSearchResult> { { u"Kakkanad"_qs, u"Kakkanad, Kerala"_qs, 10.0159, 76.3419 },
            { u"Unnamed road"_qs, u"Unnamed road"_qs, 9.5, 76.1 } }));
    // An answer that is not a list, not JSON or empty gives no places instead of an error.
    for (const QByteArray& other : { QByteArray("{\"lat\": 1}"), QByteArray("not json"), QByteArray() }) {
        EXPECT_TRUE(parsePlaceSearchAnswer(other).isEmpty()) << other.toStdString();
    }
}

// sandbox must stay declared before client, whose address is built from the sandbox's port.
class PlaceSearchClientTest : public testing::Test {
protected:
    QList<sandbox::SandboxRequest> searches()
    {
        QList<sandbox::SandboxRequest> sent;
        for (const sandbox::SandboxRequest& request : sandbox.service().requestLog().entries()) {
            if (request.path == u"/map/places/search") {
                sent.append(request);
            }
        }
        return sent;
    }

    QStringList askedTexts()
    {
        QStringList texts;
        for (const sandbox::SandboxRequest& request : searches()) {
            texts.append(request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded));
        }
        return texts;
    }

    // The client takes the pin as a function, here one that returns a fixed position. A failed
    // search throws out of this call.
    QList<PlaceSearchResult> search(const QString& text, MapCoordinates pin = { 9.9816, 76.2999 })
    {
        auto searching = PlaceSearchClient::searchLocalPlaces(client, text, [pin] { return pin; });
        return test::runTask(std::move(searching));
    }

    test::SandboxFixture sandbox;
    std::shared_ptr<PlaceSearchClient> client = std::make_shared<PlaceSearchClient>(sandbox.settings(),
        u"https://localhost:%1/map/places"_qs.arg(sandbox.service().port()), u"app.dovrenta.test"_qs);
};

// The items are compared as a list of pairs, so their order counts too. With "bounded" at 0 the
// box is a preference and places outside it can still be found. A missing header reads as nullopt,
// which differs from one sent empty.
TEST_F(PlaceSearchClientTest, SendsTheQueryInOrderWithTheApplicationAndNoServiceTokens)
{
    search(u"Kakkana"_qs);
    const QList<sandbox::SandboxRequest> sent = searches();
    ASSERT_EQ(sent.size(), 1);
    const QList<std::pair<QString, QString>> expected {
        { u"q"_qs, u"Kakkanad, Ernakulam, Kerala, India"_qs },
        { u"format"_qs, u"jsonv2"_qs },
        { u"addressdetails"_qs, u"1"_qs },
        { u"countrycodes"_qs, u"in"_qs },
        { u"viewbox"_qs, u"75.9499,10.3316,76.64989999999999,9.6316"_qs },
        { u"bounded"_qs, u"0"_qs },
        { u"limit"_qs, u"8"_qs },
    };
    EXPECT_EQ(sent[0].query.queryItems(QUrl::FullyDecoded), expected);
    EXPECT_EQ(sent[0].header("User-Agent"), QByteArray("app.dovrenta.test"));
    EXPECT_EQ(sent[0].header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(sent[0].header("Authorization"), std::nullopt);
    EXPECT_EQ(sent[0].header("X-Tenant-Token"), std::nullopt);
}

TEST_F(PlaceSearchClientTest, StopsAtThreeNearPlacesElseAsksEveryVariantAndKeepsFarOnes)
{
    // Three Kakkanad places lie within 50 km of the pin: the first answer is enough.
    EXPECT_EQ(search(u"Kakkanad"_qs).size(), 3);
    EXPECT_EQ(askedTexts(), QStringList { u"Kakkanad, Ernakulam, Kerala, India"_qs });

    // Cleared so that the log below holds the second search alone.
    sandbox.service().requestLog().clear();
    // Seen from Thrissur, Kakkanad's places lie over 50 km away: every variant
    // is asked, and the places found twice are kept once.
    const QList<PlaceSearchResult> far = search(u"Kakkanad"_qs, { 10.5276, 76.2144 });
    EXPECT_EQ(askedTexts(),
        (QStringList { u"Kakkanad, Ernakulam, Kerala, India"_qs, u"Kakkanad, Kochi, Kerala, India"_qs,
            u"Kakkanad, Kerala, India"_qs, u"Kakkanad"_qs }));
    EXPECT_EQ(far.size(), 3);

    // Sorted by distance from the pin, nearest first.
    const QList<PlaceSearchResult> sorted = sortedByDistance(far, { 10.0107, 76.3638 });
    // Measured from this new pin, not from the one the search was made with.
    EXPECT_EQ(sorted.front().title, u"Infopark Kakkanad"_qs);
}

// The error reaches the caller instead of an empty list, which lets the screen tell a failed
// search from one that found nothing.
TEST_F(PlaceSearchClientTest, AFailedAnswerFailsTheSearch)
{
    sandbox.service().setUnreachable(true);
    EXPECT_THROW(search(u"Kakkanad"_qs), HttpTransportError);
}

} // namespace
} // namespace dovrenta
