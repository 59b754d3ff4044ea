#pragma once

#include <QIcon>
#include <QString>

#include <optional>

namespace dovrenta::host {

// The program's own icon, compiled into the host.
QIcon builtInWindowIcon();

// The image file at `path` as a 64 by 64 pixel window icon: of the images the
// file holds (an .ico holds several sizes) the one nearest that size, scaled.
// Nothing when the file cannot be read as an image.
std::optional<QIcon> loadWindowIconFile(const QString& path);

} // namespace dovrenta::host
