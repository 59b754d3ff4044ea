#include "host/runtime_folder.h"

#include "host/host_log.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace dovrenta::host {

namespace {

const QString fallbackFolderName = QStringLiteral("dovrenta-runtime");

// A folder itself (not a link to one), owned by this process's user, that no
// one else may list, enter or write to.
bool isPrivateFolder(const QString& path)
{
    struct stat status { };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// The fallback in the user's cache folder, created for the user alone when missing.
QString privateCacheFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache)) {
        qCWarning(lcHost) << "No cache folder for the single-instance lock";
        return {};
    }
    const QDir parent(cache);
    // An existing folder is left as it is, for the caller to judge.
    parent.mkdir(
        fallbackFolderName, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return parent.filePath(fallbackFolderName);
}

} // namespace

QString userRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime)) {
        return runtime;
    }
    const QString folder = privateCacheFolder();
    if (folder.isEmpty()) {
        return {};
    }
    if (!isPrivateFolder(folder)) {
        qCWarning(lcHost) << "Refusing" << folder
                          << "for the single-instance lock: it is not a folder of this user closed to others";
        return {};
    }
    qCInfo(lcHost) << "No private XDG_RUNTIME_DIR; the single-instance lock is in" << folder;
    return folder;
}

} // namespace dovrenta::host
