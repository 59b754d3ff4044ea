#pragma once

#include "sandbox_router.h"

namespace dovrenta::sandbox {

// Stand-ins for the outside map services, so the map works without the
// internet: raster tiles at "/map/tiles/{z}/{x}/{y}.png" (a drawn grid that
// names each tile), their attribution page "/map/copyright" and a place
// search at "/map/places/search" over a few places around Kochi.
void addMapRoutes(SandboxRouter& router);

// The PNG of one tile: a light square with its border and "z/x/y" drawn on it.
QByteArray sandboxTilePng(int zoom, int x, int y);

} // namespace dovrenta::sandbox
