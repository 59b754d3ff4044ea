#pragma once

#include <QString>
#include <QStringList>

namespace dovrenta::host {

class HostPlatform;

// The start of the program, with a QApplication in place: keeps the user to one
// instance (a later start hands its first link to the running one and ends),
// then creates the window with the application from `dataFolder` and runs the
// event loop until the window closes. Returns the exit code: 0, or 1 when the
// single-instance guard or the window with the application cannot be had.
int runHost(HostPlatform& platform, const QStringList& arguments, const QString& dataFolder);

} // namespace dovrenta::host
