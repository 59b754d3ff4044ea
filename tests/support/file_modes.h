#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace dovrenta::test {

// "<path below top> <permission bits in octal>" for `path` and each folder
// above it up to (not including) `top`, the highest first; a link is not
// followed, a missing path reads "missing".
inline QStringList modesBelow(const QString& top, const QString& path)
{
    QStringList modes;
    const QDir base(top);
    for (QString level = QDir::cleanPath(path); level.startsWith(QDir::cleanPath(top) + u'/');
         level = QFileInfo(level).path()) {
        struct stat status { };
        const QString mode = ::lstat(QFile::encodeName(level).constData(), &status) == 0
            ? QString::number(status.st_mode & 07777, 8)
            : QStringLiteral("missing");
        modes.prepend(base.relativeFilePath(level) + u' ' + mode);
    }
    return modes;
}

// Gives `path` the permission bits `mode`, as an earlier version or another
// program may have left it.
inline bool setMode(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace dovrenta::test
