#include "core/storage/application_support_folder.h"

#include <QStandardPaths>

namespace dovrenta {

QString applicationSupportFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty()) {
        throw PlatformFolderError("The application-support folder is not available.");
    }
    return folder;
}

} // namespace dovrenta
