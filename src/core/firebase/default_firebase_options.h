#pragma once

#include "core/firebase/firebase_options.h"

#include <stdexcept>

namespace dovrenta {

// Asked for the options of a platform that has none.
class UnsupportedPlatformError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The cloud options generated for each platform of the project. None are
// generated for the desktop.
class DefaultFirebaseOptions {
public:
    DefaultFirebaseOptions() = delete;

    // Throws UnsupportedPlatformError on a platform without generated options.
    static FirebaseOptions currentPlatform();
};

} // namespace dovrenta
