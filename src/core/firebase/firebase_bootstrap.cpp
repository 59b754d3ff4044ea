/*
 * Chooses the options the cloud core starts with and hands them over. The platform's function is
 * asked first; when it throws UnsupportedPlatformError, the configured values are used if the four
 * required ones are filled in, else the defaults compiled into the build. The two sets are never
 * mixed field by field.
 */
#include "core/firebase/firebase_bootstrap.h"

#include "core/firebase/default_firebase_options.h"
#include "dovrenta/build_options.h"

namespace dovrenta {

namespace {

QString option(std::string_view value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size())).trimmed();
}

} // namespace

// An empty function is replaced here, so initialize can call platformOptions_ without a check. The
// core is held by reference and must outlive this object; the configuration is copied.
FirebaseBootstrap::FirebaseBootstrap(
    FirebaseCore& core, const AppConfigOptions& config, PlatformOptions platformOptions)
    : core_(core)
    , config_(config)
    , platformOptions_(platformOptions ? std::move(platformOptions)
                                       : PlatformOptions(&DefaultFirebaseOptions::currentPlatform))
{ }

void FirebaseBootstrap::initialize()
{
    if (core_.hasApp()) {
        return;
    }
    FirebaseOptions options;
    try {
        options = platformOptions_();
    } catch (const UnsupportedPlatformError&) {
        options = buildTimeOptions(config_).value_or(builtInDefaultOptions());
    }
    core_.initializeApp(std::move(options));
}

std::optional<FirebaseOptions> FirebaseBootstrap::buildTimeOptions(const AppConfigOptions& config)
{
    FirebaseOptions options {
        .apiKey = config.firebaseApiKey.trimmed(),
        .appId = config.firebaseAppId.trimmed(),
        .messagingSenderId = config.firebaseMessagingSenderId.trimmed(),
        .projectId = config.firebaseProjectId.trimmed(),
        .storageBucket = {},
    };
    // The values are trimmed by now, so one of only spaces counts as missing: three filled fields
    // and a blank project id give nullopt, not a partly filled set.
    if (options.apiKey.isEmpty() || options.appId.isEmpty() || options.messagingSenderId.isEmpty()
        || options.projectId.isEmpty()) {
        return std::nullopt;
    }
    return options;
}

FirebaseOptions FirebaseBootstrap::builtInDefaultOptions()
{
    return FirebaseOptions {
        .apiKey = option(build_options::firebaseDefaultApiKey),
        .appId = option(build_options::firebaseDefaultAppId),
        .messagingSenderId = option(build_options::firebaseDefaultMessagingSenderId),
        .projectId = option(build_options::firebaseProjectId),
        .storageBucket = option(build_options::firebaseStorageBucket),
    };
}

} // namespace dovrenta
