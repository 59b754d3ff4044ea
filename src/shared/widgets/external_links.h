#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace dovrenta {

// A map link, a route or a public address handed to another application: only
// an http or https address with a host, or a "geo:" link whose body starts
// with a latitude and a longitude; none for anything else (a local file, a
// program's own scheme, a text that is no address), which is logged.
std::optional<QUrl> openableExternalLink(const QString& text);

// Opens `text` in the desktop's handler for it when openableExternalLink
// accepts it; false when it was refused or no application took it.
bool openExternalLink(const QString& text);

} // namespace dovrenta
