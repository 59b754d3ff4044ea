#pragma once

#include "core/utils/map_coordinates.h"

namespace dovrenta {

// The distance between two points on the WGS-84 ellipsoid by Vincenty's
// inverse formula, in whole metres (nearest). Nearly antipodal points, where
// the iteration does not settle, give the distance of its last step.
long long geodesicDistanceMetres(const MapCoordinates& from, const MapCoordinates& to);

} // namespace dovrenta
