#include "core/utils/map_coordinates.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

TEST(MapCoordinatesTest, TheFirstFormFoundGivesTheCoordinatesWhenInRange)
{
    const struct {
        const char* text;
        std::optional<MapCoordinates> expected;
    } cases[] {
        { "https://maps.example/place/@12.9716,77.5946,17z", MapCoordinates { 12.9716, 77.5946 } },
        { "https://maps.example/?q=-33.8688,151.2093", MapCoordinates { -33.8688, 151.2093 } },
        { "https://maps.example/?x=1&ll=10.5,76.25", MapCoordinates { 10.5, 76.25 } },
        { "https://maps.example/?query=10,76", MapCoordinates { 10, 76 } },
        { "geo:9.9816,76.2999", MapCoordinates { 9.9816, 76.2999 } },
        { "geo:9.9312,76.2673?z=12", MapCoordinates { 9.9312, 76.2673 } },
        { "https://osm.example/?mlat=8.5241&zoom=3&mlon=76.9366", MapCoordinates { 8.5241, 76.9366 } },
        { "https://osm.example/?mlat=9.98#map=17/x&mlon=76.29", MapCoordinates { 9.98, 76.29 } },
        { "https://maps.example/?q=12.9%2C77.5", MapCoordinates { 12.9, 77.5 } },
        // The first form wins, whatever follows.
        { "https://maps.example/@9.9816,76.2999,17z?q=12.1,77.1", MapCoordinates { 9.9816, 76.2999 } },
        // The first form found is out of range: no later form is tried.
        { "https://maps.example/?q=95.1,76.2 geo:9.98,76.29", std::nullopt },
        { "https://maps.example/@95,77.5/?q=12,77", std::nullopt },
        { "https://maps.example/?q=12.5,181", std::nullopt },
        { "geo:90,180", MapCoordinates { 90, 180 } },
        { "geo:-90,-180", MapCoordinates { -90, -180 } },
        // A bare pair is read only when it is the whole text.
        { "  9.9816 , 76.2999\n", MapCoordinates { 9.9816, 76.2999 } },
        { "-33.8688,151.2093", MapCoordinates { -33.8688, 151.2093 } },
        { "90, -180", MapCoordinates { 90, -180 } },
        { "9.98%2C%2076.29", MapCoordinates { 9.98, 76.29 } },
        // Numbers inside an address are no place.
        { "Plot 123, 45th Cross", std::nullopt },
        { "Flat 4B, 12, 3rd Main", std::nullopt },
        { "No. 12, 3rd Cross, 5th Block, Jayanagar", std::nullopt },
        { "Meet at 11.25, 75.78 near the gate", std::nullopt },
        { "12, 3rd Main", std::nullopt },
        { "9.98, 76.29, 17z", std::nullopt },
        { "q=12.9,77.5", std::nullopt },
        // "@lat,lng" is a link's form only in the link's path, after its host.
        { "Shop 5 @12,3rd Cross", std::nullopt },
        { "@12.9716,77.5946", std::nullopt },
        { "Drop @9.98,76.29 please", std::nullopt },
        { "https://maps.example@12,3/", std::nullopt },
        { "Shop 5 @12,3rd Cross https://maps.example/place/@9.98,76.29,17z", MapCoordinates { 9.98, 76.29 } },
        { "HTTPS://maps.example/maps/place/Hotel/@9.98,76.29,17z", MapCoordinates { 9.98, 76.29 } },
        // A whole pair out of range.
        { "123.5,45", std::nullopt },
        { "45, 181", std::nullopt },
        // A space after the comma is no link's form.
        { "https://maps.example/?q=12.9, 77.5", std::nullopt },
        // An address beside a proper link still gives the link's place.
        { "Plot 123, 45th Cross https://maps.example/?q=12.9716,77.5946",
            MapCoordinates { 12.9716, 77.5946 } },
        { "Flat 4B, 12, 3rd Main geo:12.93,77.62", MapCoordinates { 12.93, 77.62 } },
        { "no place here", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(coordinatesFromMapText(QString::fromUtf8(text)), expected);
    }
}

TEST(MapCoordinatesTest, ATextIsPercentDecodedOnlyWhenItIsAWholeUriComponent)
{
    const struct {
        const char* text;
        std::optional<MapCoordinates> expected;
    } cases[] {
        { "geo%3A9.98%2C76.29", MapCoordinates { 9.98, 76.29 } },
        { "https%3A%2F%2Fmaps.example%2F%3Fq%3D9.98%2C76.29", MapCoordinates { 9.98, 76.29 } },
        { "geo%3a%2D9.5%2c%2d7.25", MapCoordinates { -9.5, -7.25 } },
        { "%E0%B4%95 geo%3A9.98%2C76.29", MapCoordinates { 9.98, 76.29 } },
        { "geo:9.98,76.29?q=a+b", MapCoordinates { 9.98, 76.29 } },
        // Not decodable: searched as written, so the escaped forms do not match.
        { "geo%3A9.98%2C76.29 100%", std::nullopt },
        { "geo%3A9.98%2C76.29 %", std::nullopt },
        { "geo%3A9.98%2C76.29 %4", std::nullopt },
        { "geo%3A9.98%2C76.29 %zz", std::nullopt },
        { "geo%3A9.98%2C76.29 %G0", std::nullopt },
        { "geo%3A9.98%2C76.29 %FF", std::nullopt },
        { "geo%3A9.98%2C76.29 %C3", std::nullopt },
        { "geo%3A9.98%2C76.29 %C0%80", std::nullopt },
        { "geo%3A9.98%2C76.29 %ED%A0%80", std::nullopt },
        { "geo%3A9.98%2C76.29 സ്ഥലം", std::nullopt },
        // What a malformed text still shows plainly is read.
        { "%zz geo:9.98,76.29", MapCoordinates { 9.98, 76.29 } },
        { "ഇവിടെ വരൂ geo:9.9816,76.2999", MapCoordinates { 9.9816, 76.2999 } },
        // Other scripts' digits are no numbers here.
        { "९.९८, ७६.२९", std::nullopt },
        { "geo:൯.൯൮,൭൬.൨൯", std::nullopt },
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(coordinatesFromMapText(QString::fromUtf8(text)), expected);
    }
}

TEST(MapCoordinatesTest, ASharedTextKeepsItsFirstWebLinkElseItsGeoLink)
{
    const auto web = QStringLiteral("https://maps.example/@9.9816,76.2999,17z");
    const auto geo = QStringLiteral("geo:9.9816,76.2999");
    const struct {
        QString text;
        std::optional<SharedMapLocation> expected;
    } cases[] {
        { geo, SharedMapLocation { 9.9816, 76.2999, geo, geo } },
        { u"  Here: "_qs + geo + u" or "_qs + web + u"\n"_qs,
            SharedMapLocation { 9.9816, 76.2999, web, u"Here: "_qs + geo + u" or "_qs + web } },
        // A link's scheme in capitals is still a geo: link.
        { u"HTTP://maps.example/x then GEO:1,2"_qs,
            SharedMapLocation {
                1, 2, u"HTTP://maps.example/x"_qs, u"HTTP://maps.example/x then GEO:1,2"_qs } },
        { u"Near the temple"_qs,
            SharedMapLocation { std::nullopt, std::nullopt, std::nullopt, u"Near the temple"_qs } },
        { u"   \n\t "_qs, std::nullopt },
        { QString(), std::nullopt },
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(sharedMapLocationFromText(text), expected);
    }
}

TEST(MapCoordinatesTest, FieldsShowTheShortestTextAndWholeNumbersKeepTheirPoint)
{
    EXPECT_EQ(coordinateText(77.0), QStringLiteral("77.0"));
    EXPECT_EQ(coordinateText(-8.25), QStringLiteral("-8.25"));
    EXPECT_EQ(coordinateText(12.9716), QStringLiteral("12.9716"));
}

} // namespace
} // namespace dovrenta
