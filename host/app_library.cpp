#include "host/app_library.h"

#include <QDir>

namespace dovrenta::host {

AppLibrary::AppLibrary(const QString& dataFolder)
    : library_(QDir(dataFolder).absoluteFilePath(QString::fromLatin1(fileName)))
{
    // An absolute path: the library is taken from the data folder and nowhere else.
    if (library_.load()) {
        entry_ = reinterpret_cast<AppMainFunction>(library_.resolve(appMainSymbol));
    }
}

} // namespace dovrenta::host
