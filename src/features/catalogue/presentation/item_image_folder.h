#pragma once

#include "core/state/providers.h"
#include "shared/media/photo_folder.h"

#include <QString>

#include <memory>

namespace dovrenta {

// The item pictures picked on this device are kept as this program's own
// copies in the restaurant's media folder (a PhotoFolder): scaled to at most
// 1600 pixels a side and re-encoded as JPEG, so that a picture the item form
// shows is always a file this program wrote. Nothing there is ever sent to
// the service.

// The media folder of a restaurant on this device; empty for an id that is
// not a UUID, which could not name a folder safely.
QString itemImageFolderPath(const QString& tenantId);

// The folder of the current restaurant; one without a folder, into which
// nothing can be imported, while no restaurant is selected.
extern const Provider<std::shared_ptr<PhotoFolder>> itemImageFolderProvider;

} // namespace dovrenta
