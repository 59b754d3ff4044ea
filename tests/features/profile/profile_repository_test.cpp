#include "features/profile/data/profile_repository.h"
#include "http_session_fixture.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::runTask;

class ProfileRepositoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        session_.selectTenant(QStringLiteral("DOVR2026"));
        session_.signIn(QStringLiteral("9847000008")); // Anil Kumar, delivery agent
    }

    std::shared_ptr<ProfileRepository> repository()
    {
        return session_.container.read(profileRepositoryProvider);
    }

    test::SessionFixture session_;
};

TEST_F(ProfileRepositoryTest, UpdateSendsNameAndNumberAndAnswersTheStoredUser)
{
    const AppUser saved = runTask(repository()->updateProfile(u"Anil K. Nair"_qs, u"9847000018"_qs));
    const auto requests = session_.sandbox.requestsTo(QStringLiteral("/profile"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "PATCH");
    EXPECT_EQ(json::dump(requests[0].json().value_or(Json())),
        R"({"name":"Anil K. Nair","mobile_number":"9847000018"})");

    EXPECT_EQ(saved.id, u"3af15aa4-5f66-45a9-88c7-f8624e3b73a0");
    EXPECT_EQ(saved.name, u"Anil K. Nair");
    EXPECT_EQ(saved.mobileNumber, u"9847000018");
    EXPECT_EQ(saved.role, AppRole::deliveryAgent);
    EXPECT_EQ(saved.employeeCode, u"008"_qs);
    EXPECT_EQ(saved.upiId, u"anilkumar@okaxis"_qs);
}

TEST_F(ProfileRepositoryTest, TheServicesRefusalsReachTheCallerAndAreShown)
{
    const struct {
        const char* name;
        QString personName;
        QString mobileNumber;
        const char* field;
    } cases[] = {
        { "an empty name", {}, u"9847000008"_qs, "name" },
        { "a malformed number", u"Anil"_qs, u"12345"_qs, "mobile_number" },
        { "another member's number", u"Anil"_qs, u"9847000001"_qs, "mobile_number" },
    };
    for (const auto& c : cases) {
        try {
            runTask(repository()->updateProfile(c.personName, c.mobileNumber));
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const AppApiException& error) {
            EXPECT_EQ(error.code(), 201) << c.name;
            EXPECT_TRUE(QString::fromStdString(json::dump(error.errors())).contains(QLatin1String(c.field)))
                << c.name;
        }
    }
    EXPECT_EQ(session_.feedback.messagesOf(FeedbackKind::error).size(), std::size(cases));

    // Nothing was changed.
    const AppUser unchanged = runTask(repository()->updateProfile(u"Anil Kumar"_qs, u"9847000008"_qs));
    EXPECT_EQ(unchanged.name, u"Anil Kumar");
}

} // namespace
} // namespace dovrenta
