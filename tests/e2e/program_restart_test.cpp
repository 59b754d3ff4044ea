// The real program started again on a device where a member of staff signed in:
// the same home folder and the same keyring (a private gnome-keyring on a
// private session bus), against the sandbox on port 443. The first run signs in
// through the screens of the application in this process with the keyring;
// the second is the program itself, watched through what reaches the sandbox
// and what stays in the keyring.
#include "core/storage/keychain_secure_store.h"
#include "core/storage/secure_token_storage.h"
#include "features/tenant/data/tenant_configuration.h"
#include "run_task.h"
#include "running_application.h"
#include "support/themed_test.h"
#include "sync_fixture.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using namespace std::chrono_literals;

const QString program = QStringLiteral(DOVRENTA_PROGRAM);
const QString adminMobile = QStringLiteral("9847000002");

class ProgramRestartTest : public test::ThemedTest {
protected:
    ~ProgramRestartTest() override
    {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished();
        }
        session.sandbox.service().stop();
    }

    std::optional<QString> stored(const char* key)
    {
        return test::runTask(keyring->read(QString::fromLatin1(key)));
    }
    qsizetype count(const char* path) { return session.sandbox.requestsTo(QString::fromLatin1(path)).size(); }

    // Starts the program with this process's environment (home folder, session
    // bus, the sandbox's authority) and no link.
    void startProgram()
    {
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start(program, {});
        ASSERT_TRUE(program_.waitForStarted());
    }
    // Closes the window as a person does; the program ends by itself.
    void closeProgram()
    {
        program_.terminate();
        EXPECT_TRUE(test::waitUntil([&] { return program_.state() == QProcess::NotRunning; }));
    }

    test::SessionFixture session { 443 };
    std::shared_ptr<KeychainSecureStore> keyring = std::make_shared<KeychainSecureStore>();

private:
    QProcess program_;
};

TEST_F(ProgramRestartTest, TheSecondStartRestoresTheRestaurantAndTheSessionFromTheKeyringAndPulls)
{
    {
        test::RunningApplication first(session, std::make_shared<test::FakeConnectivity>(),
            std::make_shared<MethodChannelRegistry>(), keyring);
        test::signInThroughTheScreens(first, session, QStringLiteral("DOVR2026"), adminMobile);
        ASSERT_TRUE(first.reaches(QStringLiteral("/admin/dashboard")));
        ASSERT_TRUE(test::waitUntil([&] { return count("/orders") > 0; }));
    }
    const std::optional<QString> restaurant = stored("tenant_configuration");
    ASSERT_TRUE(restaurant.has_value());
    const QString tenantToken
        = TenantConfiguration::fromJson(json::parse(restaurant->toUtf8()).value_or(Json::object()))
              .tenantToken();
    session.sandbox.service().requestLog().clear();

    // The restored session's pass pulls the dashboard whatever its age (the
    // other resources only once they are 90 s old).
    startProgram();
    ASSERT_TRUE(test::waitUntil([&] { return count("/dashboard/admin") > 0; }, 30s));
    closeProgram();

    const auto sent = session.sandbox.service().requestLog().entries();
    const auto first = std::find_if(
        sent.begin(), sent.end(), [](const auto& request) { return !test::isPublicRequest(request); });
    ASSERT_NE(first, sent.end());
    EXPECT_EQ(first->path, u"/api/v1/tenant/bootstrap");
    EXPECT_EQ(count("/auth/refresh"), 1);
    EXPECT_EQ(count("/auth/otp/start"), 0);
    test::expectUnderSession(sent, tenantToken, stored("access_token").value_or(QString()));
    EXPECT_EQ(stored("tenant_configuration"), restaurant);
    EXPECT_TRUE(stored("refresh_token").has_value());
}

} // namespace
} // namespace dovrenta
