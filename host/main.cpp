// The program Dovrenta: the process, its single instance and its window, with
// the application loaded from libapp.so in the "data" folder beside it.
#include "host/command_line.h"
#include "host/host_program.h"
#include "host/posix_host_platform.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    // Taken before QApplication removes the options it understands: the
    // application gets the arguments as they were given.
    const QStringList arguments = dovrenta::host::commandLineArgumentsUtf8(argc, argv);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dovrenta"));
    QGuiApplication::setDesktopFileName(QStringLiteral("dovrenta"));

    dovrenta::host::PosixHostPlatform platform;
    const QString dataFolder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    return dovrenta::host::runHost(platform, arguments, dataFolder);
}
