#include "core/utils/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dovrenta::private_files {

bool makeFolder(const QString& folder)
{
    QStringList missing;
    QString level = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo(level).exists()) {
        missing.prepend(level);
        const QString above = QFileInfo(level).path();
        if (above == level) {
            return false;
        }
        level = above;
    }
    for (const QString& make : missing) {
        // Another thread or process may make it meanwhile: it stands either way.
        if (!QDir().mkdir(make, ownerOnlyFolder) && !QFileInfo(make).isDir()) {
            return false;
        }
    }
    return QFileInfo(folder).isDir();
}

bool openToReplace(QSaveFile& file)
{
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (!file.setPermissions(ownerOnly)) {
        file.cancelWriting();
        return false;
    }
    return true;
}

bool openToAppend(QFile& file, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int descriptor
        = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    struct stat status { };
    const bool own = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)
        && status.st_uid == ::geteuid() && status.st_nlink == 1;
    // A file of its own made before it was kept private is made private now.
    const bool privateNow = own && ((status.st_mode & 0777) == 0600 || ::fchmod(descriptor, 0600) == 0);
    if (!privateNow
        // The descriptor appends already (O_APPEND); Qt's own Append would seek, which a pipe refuses.
        || !file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

} // namespace dovrenta::private_files
