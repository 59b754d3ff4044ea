/*
 * Checks which FirebaseOptions FirebaseBootstrap gives to a FirebaseCore. Options from the
 * platform function come first; if that reports an unsupported platform, a complete set from the
 * build configuration is used, and otherwise the built-in defaults. Once the core has an
 * application, a further initialize() leaves it alone.
 */
#include "core/firebase/default_firebase_options.h"
#include "core/firebase/firebase_bootstrap.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

AppConfigOptions configWithCloud(QString apiKey, QString appId, QString senderId, QString projectId)
{
    AppConfigOptions config;
    config.firebaseApiKey = std::move(apiKey);
    config.firebaseAppId = std::move(appId);
    config.firebaseMessagingSenderId = std::move(senderId);
    config.firebaseProjectId = std::move(projectId);
    config.firebaseStorageBucket = u"bucket.example"_qs;
    return config;
}

TEST(FirebaseBootstrapTest, ChoosesPlatformThenCompleteBuildOptionsThenDefaults)
{
    const FirebaseOptions platform { u"platform-key"_qs, u"1:1:web:ab"_qs, u"1"_qs, u"platform"_qs,
        u"p.example"_qs };
    const AppConfigOptions complete = configWithCloud(u"key"_qs, u"1:42:android:ff"_qs, u"42"_qs, u"proj"_qs);
    // The storage bucket is expected to be empty although configWithCloud() sets one: it is not
    // carried over from the build configuration.
    const FirebaseOptions fromBuild { u"key"_qs, u"1:42:android:ff"_qs, u"42"_qs, u"proj"_qs, {} };
    // Calls the real function, which throws UnsupportedPlatformError here, as the last test
    // confirms.
    const auto unsupported = [] { return DefaultFirebaseOptions::currentPlatform(); };

    struct Case {
        const char* name;
        AppConfigOptions config;
        FirebaseBootstrap::PlatformOptions platformOptions;
        FirebaseOptions expected;
    };
    // A sender id of one space counts as missing. An incomplete set is dropped as a whole, so its
    // project id "proj" does not end up among the defaults.
    const Case cases[] = {
        { "generated options", complete, [&] { return platform; }, platform },
        { "complete build options", complete, unsupported, fromBuild },
        { "no sender id", configWithCloud(u"key"_qs, u"1:42:android:ff"_qs, u" "_qs, u"proj"_qs), unsupported,
            FirebaseBootstrap::builtInDefaultOptions() },
        { "default build", configWithCloud({}, {}, {}, u"proj"_qs), unsupported,
            FirebaseBootstrap::builtInDefaultOptions() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirebaseCore core;
        FirebaseBootstrap(core, c.config, c.platformOptions).initialize();
        ASSERT_TRUE(core.hasApp());
        EXPECT_EQ(*core.options(), c.expected);

        // A second start-up keeps the application it found.
        FirebaseBootstrap(core, c.config, [&] { return platform; }).initialize();
        // The second run offers the platform options, which would have won on an empty core.
        EXPECT_EQ(*core.options(), c.expected);
    }
}

TEST(FirebaseBootstrapTest, OtherErrorsOfThePlatformOptionsPass)
{
    FirebaseCore core;
    FirebaseBootstrap bootstrap(
        core, AppConfigOptions {}, []() -> FirebaseOptions { throw std::runtime_error("broken options"); });
    // Only the unsupported platform error leads to the other sources. Any other exception reaches
    // the caller, and no application is created.
    EXPECT_THROW(bootstrap.initialize(), std::runtime_error);
    EXPECT_FALSE(core.hasApp());
}

TEST(FirebaseBootstrapTest, DefaultOptionsAreCompleteAndWellFormed)
{
    EXPECT_THROW(DefaultFirebaseOptions::currentPlatform(), UnsupportedPlatformError);
    const FirebaseOptions defaults = FirebaseBootstrap::builtInDefaultOptions();
    EXPECT_TRUE(QRegularExpression(u"^[A-Za-z0-9_-]{39}$"_qs).match(defaults.apiKey).hasMatch())
        << defaults.apiKey.toStdString();
    EXPECT_TRUE(QRegularExpression(u"^[0-9]+$"_qs).match(defaults.messagingSenderId).hasMatch());
    // The first three parts of the app id must repeat the sender id: with sender 42,
    // "1:42:android:ff" gives "1:42:android".
    EXPECT_EQ(defaults.appId.section(u':', 0, 2), u"1:"_qs + defaults.messagingSenderId + u":android"_qs);
    EXPECT_FALSE(defaults.projectId.isEmpty());
    EXPECT_FALSE(defaults.storageBucket.isEmpty());
}

} // namespace
} // namespace dovrenta
