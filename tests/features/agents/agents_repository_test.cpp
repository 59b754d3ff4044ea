// The staff directories against the sandbox: pulls, local-first saves and deletes.
#include "core/api/app_api_exception.h"
#include "core/database/local_database.h"
#include "core/offline/offline_queue_providers.h"
#include "core/state/consumer_scope.h"
#include "features/agents/data/agents_repository.h"
#include "run_task.h"
#include "sync_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

const QString anilAgentId = QStringLiteral("3af15aa4-5f66-45a9-88c7-f8624e3b73a0");

class AgentsRepositoryTest : public ::testing::Test {
protected:
    void signInAs(const QString& mobileNumber)
    {
        f.signIn(mobileNumber);
        staff = f.session.container.read(agentsRepositoryProvider);
        f.session.sandbox.service().requestLog().clear();
    }

    std::vector<sandbox::SandboxStaffMember>& sandboxStaff()
    {
        return f.session.sandbox.service().store().tenants().front().staff;
    }

    // "name=roles" of every local row, by name, the stored roles joined by ",".
    QStringList rows()
    {
        QStringList rows;
        for (const LocalUser& user :
            test::runTask(f.database()->localUsers().select().orderBy(LocalUsers::name).get())) {
            rows.append(user.name + u'=' + rolesFromStorage(user.role).join(u','));
        }
        return rows;
    }

    QStringList errorsShown()
    {
        QStringList messages;
        for (const QString& message : f.session.feedback.messagesOf(FeedbackKind::error)) {
            messages.append(message);
        }
        return messages;
    }

    test::SyncFixture f;
    std::shared_ptr<AgentsRepository> staff;
};

TEST_F(AgentsRepositoryTest, APulledAgentIsStoredWithBothRoleTextsAndARowWithAnUnreadableCountIsLeftOut)
{
    signInAs(QStringLiteral("9847000002"));
    test::runTask(staff->syncAgents());
    EXPECT_EQ(rows(),
        (QStringList {
            u"Anil Kumar=delivery_agent,deliveryAgent"_qs, u"Vishnu Das=delivery_agent,deliveryAgent"_qs }));
    ConsumerScope scope(f.session.container);
    QStringList listed;
    scope.bind(offlineAgentsProvider, [&listed](const AsyncValue<QList<DeliveryAgent>>& agents) {
        listed.clear();
        for (const DeliveryAgent& agent :
            agents.valueOrNull() ? *agents.valueOrNull() : QList<DeliveryAgent>()) {
            listed.append(agent.name + u':' + agent.roles.join(u'+'));
        }
    });
    EXPECT_TRUE(test::waitUntil([&] {
        return listed
            == QStringList { u"Anil Kumar:delivery_agent+deliveryAgent"_qs,
                   u"Vishnu Das:delivery_agent+deliveryAgent"_qs };
    })) << listed.join(u", ").toStdString();

    // A count given as text leaves that row out; the others are stored.
    const Json answer = Json::array({ { { "id", anilAgentId.toStdString() }, { "name", "Renamed" } },
        { { "id", "9f598136-fd6c-4e6b-8d1e-9c21c0f98e77" }, { "name", "Vishnu" },
            { "assigned_orders", "3" } } });
    f.session.sandbox.service().setOverride(u"/api/v1/agents"_qs,
        sandbox::ResponseOverride::answer(sandbox::SandboxReply::json(
            200, Json { { "status", true }, { "code", 100 }, { "message", "" }, { "data", answer } })));
    test::runTask(staff->syncAgents());
    EXPECT_EQ(rows(), QStringList { u"Renamed=deliveryAgent"_qs });
}

TEST_F(AgentsRepositoryTest, ASaveReturnsWithTheLocalRowAndTheServicesCopyFollows)
{
    signInAs(QStringLiteral("9847000002"));
    test::runTask(staff->saveMember(StaffDirectoryKind::agent,
        { .mobileNumber = u"+91 98470-00031"_qs,
            .name = u"Ravi"_qs,
            .roles = { u"chef"_qs, u"deliveryAgent"_qs } }));
    const QStringList written = rows();
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0], u"Ravi=chef,delivery_agent") << "the save form, normalised";
    f.settle([&] {
        return f.requests() == QStringList { u"POST /agents"_qs } && !rows()[0].endsWith(u"delivery_agent");
    });
    EXPECT_EQ(f.session.sandbox.service().requestLog().entries().constLast().json(),
        (Json { { "name", "Ravi" }, { "mobile_number", "+91 98470-00031" }, { "is_active", true },
            { "roles", { "chef", "delivery_agent" } } }));
    EXPECT_EQ(rows(), QStringList { u"Ravi=chef,delivery_agent,deliveryAgent"_qs }) << "the service's row";
    const auto local = test::runTask(f.database()->localUsers().select().get());
    EXPECT_EQ(local.at(0).id.toStdString(), sandboxStaff().back().id.toStdString());
}

TEST_F(AgentsRepositoryTest, RolesTheCallerMayNotGrantAreRefusedAndTheRowGoesAgain)
{
    signInAs(QStringLiteral("9847000003")); // a manager
    const std::size_t before = sandboxStaff().size();
    struct Case {
        StaffDirectoryKind kind;
        QStringList roles;
        QString mobileNumber;
        std::optional<QString> refusal;
    };
    const Case cases[] = {
        { StaffDirectoryKind::admin, {}, u"9847000041"_qs,
            u"You may not grant or remove the role admin."_qs },
        { StaffDirectoryKind::agent, { u"manager"_qs }, u"9847000042"_qs,
            u"You may not grant or remove the role manager."_qs },
        { StaffDirectoryKind::receptionist, { u"chef"_qs }, u"9847000043"_qs, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mobileNumber.toStdString());
        const qsizetype errors = errorsShown().size();
        test::runTask(staff->saveMember(
            c.kind, { .mobileNumber = c.mobileNumber, .name = u"New"_qs, .roles = c.roles }));
        f.settle([&] {
            const auto stored = test::runTask(f.database()->localUsers().select().get());
            return errorsShown().size() > errors || (stored.size() == 1 && !stored[0].id.contains(u'_'));
        });
        if (c.refusal) {
            EXPECT_EQ(errorsShown().constLast(), *c.refusal);
            EXPECT_TRUE(rows().isEmpty()) << "the refused row went again";
        } else {
            EXPECT_EQ(rows(), QStringList { u"New=chef,receptionist"_qs });
        }
        test::runTask(f.database()->localUsers().deleteWhere(LocalUsers::name.equals(u"New"_qs)));
    }
    EXPECT_EQ(sandboxStaff().size(), before + 1);
}

// A manager changes no member who holds a role a manager may not grant: not
// an admin's mobile number (whoever signs in with it is that admin), not the
// admin's active flag; the admin stays as they were on the service. Each
// refusal reads the manager again by a renewal, before the next change.
TEST_F(AgentsRepositoryTest, AManagersChangeOfAnAdminIsRefusedAndUndone)
{
    signInAs(QStringLiteral("9847000003")); // a manager
    const auto admin = std::find_if(sandboxStaff().begin(), sandboxStaff().end(),
        [](const sandbox::SandboxStaffMember& member) { return member.mobileNumber == u"9847000002"; });
    ASSERT_NE(admin, sandboxStaff().end());
    const sandbox::SandboxStaffMember before = *admin;
    struct Case {
        const char* what;
        QString mobileNumber;
        bool isActive;
    };
    const Case cases[]
        = { { "a new mobile number", u"9847000099"_qs, true }, { "inactive", before.mobileNumber, false } };
    qsizetype sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype errors = errorsShown().size();
        const std::optional<QString> renewal = f.session.secret(u"refresh_token"_qs);
        sent += 2;
        test::runTask(staff->saveMember(StaffDirectoryKind::admin,
            { .id = before.id,
                .isActive = c.isActive,
                .mobileNumber = c.mobileNumber,
                .name = before.name,
                .roles = { u"admin"_qs } }));
        f.settle([&] {
            return f.requests().size() == sent && errorsShown().size() > errors
                && f.session.secret(u"refresh_token"_qs) != renewal;
        });
        EXPECT_EQ(errorsShown().constLast(), u"You may not change a member with these roles."_qs);
        EXPECT_EQ(admin->mobileNumber, before.mobileNumber);
        EXPECT_EQ(admin->isActive, before.isActive);
    }
    EXPECT_EQ(f.requests(),
        (QStringList { u"PUT /admins/"_qs + before.id, u"POST /auth/refresh"_qs,
            u"PUT /admins/"_qs + before.id, u"POST /auth/refresh"_qs }));
}

TEST_F(AgentsRepositoryTest, DeletesSendOnlyForServiceRowsQueueOfflineAndUndoARefusal)
{
    signInAs(QStringLiteral("9847000002"));
    test::runTask(staff->syncAgents());
    test::runTask(staff->syncAdmins());
    f.session.sandbox.service().requestLog().clear();
    const auto memberNamed = [&](const QString& name) {
        for (const LocalUser& row : test::runTask(f.database()->localUsers().select().get())) {
            if (row.name == name) {
                return agentFromLocal(row);
            }
        }
        return DeliveryAgent { .id = u"agent_1768473000000000"_qs, .name = name };
    };

    // Made on this device and never sent: removed, nothing sent or queued.
    test::runTask(f.database()->localUsers().upsert(LocalUsersCompanion::insert(
        u"agent_1768473000000000"_qs, u"Temp"_qs, u"9847000050"_qs, u"delivery_agent"_qs)));
    EXPECT_TRUE(test::runTask(staff->deleteMember(StaffDirectoryKind::agent, memberNamed(u"Temp"_qs))));
    EXPECT_FALSE(rows().join(u' ').contains(u"Temp"));
    EXPECT_TRUE(f.requests().isEmpty());
    EXPECT_TRUE(f.queuedWrites().empty());

    // The service refuses to remove the signed-in admin: the row is back, the message shown.
    EXPECT_FALSE(
        test::runTask(staff->deleteMember(StaffDirectoryKind::admin, memberNamed(u"Arjun Menon"_qs))));
    EXPECT_TRUE(rows().contains(u"Arjun Menon=admin"_qs));
    EXPECT_TRUE(errorsShown().contains(u"You cannot remove your own account."_qs));

    // Without the service: queued with an empty body, and the row stays gone.
    f.takeServiceDown();
    EXPECT_TRUE(test::runTask(staff->deleteMember(StaffDirectoryKind::agent, memberNamed(u"Anil Kumar"_qs))));
    f.bringServiceBack();
    const std::vector<QueuedApiAction> queued = f.queuedWrites();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].method, u"DELETE");
    EXPECT_EQ(queued[0].path, u"/agents/" + anilAgentId);
    EXPECT_EQ(queued[0].bodyJson, u"{}");
    EXPECT_FALSE(rows().join(u' ').contains(u"Anil"));
}

TEST_F(AgentsRepositoryTest, AMemberCreatedOfflineAndDeletedNeverStaysOnTheService)
{
    enum class CreateWas { queued, sending, replayed };
    struct Case {
        const char* name;
        CreateWas createWas;
        QStringList requests;
    };
    const QStringList createdThenDeleted { u"POST /agents"_qs, u"DELETE /agents/<service id>"_qs };
    const Case cases[] = {
        { "withdrawn while queued", CreateWas::queued, {} },
        { "followed while being sent", CreateWas::sending, createdThenDeleted },
        { "followed once replayed", CreateWas::replayed, createdThenDeleted },
    };
    signInAs(QStringLiteral("9847000002"));
    const QRegularExpression serviceId(u"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"_qs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.takeServiceDown();
        test::runTask(staff->saveMember(
            StaffDirectoryKind::agent, { .mobileNumber = u"9847000031"_qs, .name = u"Ravi"_qs }));
        // Queued once its send and the pass that tried it without the service have ended.
        const auto scheduler = f.session.container.read(offlineQueueSchedulerProvider);
        f.settle([&] {
            return f.queuedWrites().size() == 1 && f.queuedWrites().front().retryCount > 0
                && !scheduler->isRunning();
        });
        // The member as the directory lists it: under the temporary id.
        const DeliveryAgent member
            = agentFromLocal(test::runTask(f.database()->localUsers().select().get()).at(0));
        f.bringServiceBack();
        f.session.sandbox.service().requestLog().clear();

        std::optional<QCoro::Task<>> pass;
        if (c.createWas == CreateWas::sending) {
            f.session.sandbox.service().setOverride(u"/api/v1/agents"_qs,
                sandbox::ResponseOverride::delayed(std::chrono::milliseconds(300)), "POST");
            pass = f.queue()->replay(f.owner(), true);
            f.settle([&] { return f.requestCount(u"POST /agents"_qs) == 1; });
        } else if (c.createWas == CreateWas::replayed) {
            test::runTask(f.queue()->replay(f.owner(), true));
        }
        EXPECT_TRUE(test::runTask(staff->deleteMember(StaffDirectoryKind::agent, member)));
        if (pass) {
            test::runTask(std::move(*pass));
        }
        f.session.sandbox.service().clearOverrides();
        test::runTask(f.queue()->replay(f.owner(), true));

        QStringList requests = f.requests();
        requests.replaceInStrings(serviceId, u"<service id>"_qs);
        EXPECT_EQ(requests, c.requests);
        EXPECT_TRUE(f.queuedWrites().empty());
        EXPECT_TRUE(rows().isEmpty());
        for (const sandbox::SandboxStaffMember& onService : sandboxStaff()) {
            EXPECT_NE(onService.name, u"Ravi") << "the service still has the member";
        }
    }
}

} // namespace
} // namespace dovrenta
