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
        { "geo:9.9312,76.2673?z=12", MapCoordinates { 9.9312, 76.2673 } },
        { "https://osm.example/?mlat=8.5241&zoom=3&mlon=76.9366", MapCoordinates { 8.5241, 76.9366 } },
        { "Meet at 11.25, 75.78 near the gate", MapCoordinates { 11.25, 75.78 } },
        { "https://maps.example/?q=12.9%2C77.5", MapCoordinates { 12.9, 77.5 } },
        // The first form found is out of range: no later form is tried.
        { "https://maps.example/@95,77.5/?q=12,77", std::nullopt },
        // A space after the comma: only the bare form reads it.
        { "https://maps.example/?q=12.9, 77.5", MapCoordinates { 12.9, 77.5 } },
        { "123.5,45", std::nullopt },
        { "no place here", std::nullopt },
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(coordinatesFromMapText(QString::fromUtf8(text)), expected);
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
