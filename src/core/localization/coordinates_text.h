#pragma once

#include <QString>

namespace dovrenta {

class AppTranslations;

// A place's coordinates for the user, seven decimals each, in the selected
// language: "Lat: 9.9816000, Lng: 76.2999000" in English.
QString coordinatesText(const AppTranslations& texts, double latitude, double longitude);

} // namespace dovrenta
