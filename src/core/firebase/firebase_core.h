#pragma once

#include "core/firebase/firebase_options.h"

#include <optional>

namespace dovrenta {

// The cloud app core as far as the desktop build has one: it records the one
// application that start-up initialises and the options it was given. Nothing
// here reaches the network; the application makes no further cloud calls.
class FirebaseCore {
public:
    // The core of this process.
    static FirebaseCore& instance();

    bool hasApp() const { return options_.has_value(); }
    // The options of the initialised application, none before.
    const std::optional<FirebaseOptions>& options() const { return options_; }

    // Initialises the application with `options`; an application that exists
    // already keeps its options.
    void initializeApp(FirebaseOptions options);

private:
    std::optional<FirebaseOptions> options_;
};

} // namespace dovrenta
