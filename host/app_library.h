#pragma once

#include "core/engine/app_entry.h"

#include <QLibrary>
#include <QString>

namespace dovrenta::host {

// The application library, libapp.so, loaded from the host's data folder and
// never unloaded: the application's code runs until the process ends.
class AppLibrary {
public:
    static constexpr char fileName[] = "libapp.so";

    // Loads the library from `dataFolder` and resolves its entry function.
    explicit AppLibrary(const QString& dataFolder);

    // The entry function, or null when the library or the function could not be had.
    AppMainFunction entry() const { return entry_; }
    QString errorString() const { return library_.errorString(); }

private:
    QLibrary library_;
    AppMainFunction entry_ = nullptr;
};

} // namespace dovrenta::host
