#pragma once

#include "core/config/app_config_options.h"
#include "core/firebase/firebase_core.h"

#include <functional>
#include <optional>

namespace dovrenta {

// Initialises the cloud app core once at start: with the platform's generated
// options, or, where the platform has none, with the build's cloud options
// when they are complete and the default options of the build otherwise.
class FirebaseBootstrap {
public:
    using PlatformOptions = std::function<FirebaseOptions()>;

    explicit FirebaseBootstrap(FirebaseCore& core,
        const AppConfigOptions& config = AppConfigOptions::compiled(), PlatformOptions platformOptions = {});

    // Does nothing when the core has an application already. Errors of the
    // platform's options other than UnsupportedPlatformError pass.
    void initialize();

    // The build's cloud options when the API key, application id, sender id
    // and project id are all given; no storage bucket.
    static std::optional<FirebaseOptions> buildTimeOptions(const AppConfigOptions& config);
    // The default options of the build.
    static FirebaseOptions builtInDefaultOptions();

private:
    FirebaseCore& core_;
    AppConfigOptions config_;
    PlatformOptions platformOptions_;
};

} // namespace dovrenta
