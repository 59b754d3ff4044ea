#pragma once

#include <QString>

#include <optional>

namespace dovrenta {

// A place on the map.
struct MapCoordinates {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const MapCoordinates&) const = default;
};

// Where the map picker opens: each coordinate optional.
struct MapPickerInitial {
    std::optional<double> latitude;
    std::optional<double> longitude;
};

// The place picked on the map, with its name when it has one.
struct MapPickedLocation {
    double latitude = 0;
    double longitude = 0;
    std::optional<QString> label;
};

// A location shared into the application from another one: the shared text
// (trimmed, never blank), its first web link (else its first "geo:" link) and
// its coordinates, both or neither.
struct SharedMapLocation {
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<QString> mapLink;
    QString rawText;

    bool operator==(const SharedMapLocation&) const = default;
};

// The coordinates in a map link or a pasted text, percent-decoded first as a
// URI component (a text that is not one, such as one with a character outside
// ASCII, a "%" without two hexadecimal digits or escapes that are no UTF-8, is
// searched as it is): the first of "@lat,lng" in a link's path, a "q", "query" or "ll"
// parameter "lat,lng", "geo:lat,lng", "mlat" with a later "mlon", and a text
// that is nothing but a "lat, lng" pair gives them. None when none is found or
// the one found lies outside -90..90 / -180..180 (later forms are then not tried).
std::optional<MapCoordinates> coordinatesFromMapText(const QString& text);

// What a form's map link, changed to `link`, makes of the coordinates beside it.
struct MapLinkChange {
    // False for a blank link: the coordinates stay as they are (picked on the map or typed).
    bool replacesCoordinates = false;
    // The link's place (coordinatesFromMapText); none for a link that names none, which
    // clears the coordinates so that no earlier link's place is saved with it.
    std::optional<MapCoordinates> coordinates;
};
MapLinkChange mapLinkChange(const QString& link);

// The location of a shared text; none for a blank text.
std::optional<SharedMapLocation> sharedMapLocationFromText(const QString& text);

// A coordinate for a text field: the shortest decimal text, a whole number keeping ".0".
QString coordinateText(double value);

} // namespace dovrenta
