#pragma once

#include <QString>

#include <stdexcept>

namespace dovrenta {

// The platform gave no folder where one is needed.
class PlatformFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform's application-support folder, where the application keeps its
// own files (the legacy import marker, the tenants' logos and icons). The
// folder may not exist yet. Throws PlatformFolderError when there is none.
QString applicationSupportFolder();

} // namespace dovrenta
