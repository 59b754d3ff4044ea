/*
 * Builds a signed-in sandbox session, a router and fake shell services, so that a test can open a
 * catalogue screen by its address and drive it as a user would. open() sends the router to a
 * location and builds the screen from the resulting page; openListing() also waits until the
 * pulled menu has reached the local database and the list. A test may change menu() before
 * opening, and reads query() to see what the screen wrote into the address.
 */
#pragma once

#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/localization/app_localization_providers.h"
#include "features/auth/application/auth_controller.h"
#include "features/catalogue/presentation/catalogue_entries_model.h"
#include "features/catalogue/presentation/catalogue_screen.h"
#include "http_session_fixture.h"
#include "run_task.h"
#include "shared/router/app_router.h"
#include "shared/router/route_guard.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"
#include "support/themed_test.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace dovrenta {

inline const QString startersId = QStringLiteral("bff834da-8dde-4f93-971f-28aa7decc134");

// The catalogue screens over the sandbox's sample restaurant, signed in as its admin.
class CatalogueScreensTest : public test::ThemedTest {
protected:
    explicit CatalogueScreensTest(std::vector<Override> overrides = {})
        : session_(0, std::nullopt, withDialogs(std::move(overrides)))
    {
        session_.selectTenant(QStringLiteral("DOVR2026"));
        session_.signIn(QStringLiteral("9847000002"));
        session_.container.read(authControllerProvider.notifier())
            .publishSignedInUser(test::shellUser(AppRole::admin));
    }

    // Runs while session_ is still being initialised, so it may use only members declared before
    // session_. The fixture's overrides go after the caller's.
    std::vector<Override> withDialogs(std::vector<Override> overrides)
    {
        overrides.push_back(dialogsProvider.overrideWithValue(dialogs_));
        overrides.push_back(availableAppLanguagesProvider.overrideWith(
            [](Ref&) -> QCoro::Task<QList<AppLanguage>> { co_return builtInAppLanguages(); }));
        return overrides;
    }

    template <class Screen>
    std::unique_ptr<Screen> open(const QString& location, int width = 1280, int height = 1000)
    {
        router_.goToLocation(location);
        auto screen = std::make_unique<Screen>(shell_, router_.current());
        screen->resize(width, height);
        screen->show();
        // Keyboard focus needs an active window; without this the tests that check hasFocus()
        // would fail.
        QApplication::setActiveWindow(screen.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        return screen;
    }

    // The listing, once the pull on opening has filled it.
    std::unique_ptr<CatalogueScreen> openListing(const QString& location, int width = 1280, int height = 1000)
    {
        auto screen = open<CatalogueScreen>(location, width, height);
        // Both conditions are needed: rows may be stored before the model shows them. A location
        // whose filters match nothing runs into the timeout and fails here.
        EXPECT_TRUE(test::waitUntil([&] { return menuStored() && !shownNames(*screen).isEmpty(); }));
        return screen;
    }

    bool menuStored()
    {
        return test::runTask(
                   session_.container.read(localDatabaseProvider)->localCatalogItems().select().count())
            == qint64(menu()["items"].size());
    }

    Json& menu() { return session_.sandbox.service().store().tenants().front().menu; }

    static QStringList shownNames(const CatalogueScreen& screen)
    {
        QStringList names;
        for (const CatalogueProductEntry& entry : screen.model()->entries()) {
            names.append(entry.item.name);
        }
        return names;
    }

    RouteParameters query() const { return router_.current().location.query; }

    // Must stay declared before session_, whose initialiser hands this pointer to the dialogs
    // override.
    std::shared_ptr<test::FakeDialogs> dialogs_ = std::make_shared<test::FakeDialogs>();
    test::SessionFixture session_;
    test::FakeShellServices shell_ { session_.container, router_ };
    AppRouter router_ { test::guardOver(session_.container) };
};

} // namespace dovrenta
