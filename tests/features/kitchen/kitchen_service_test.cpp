#include "core/api/app_api_exception.h"
#include "kitchen_fixture.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::runTask;

// The sandbox refuses each ticket action to a member whose permissions do not
// allow it, and a move that the ticket's status does not allow.
TEST(KitchenServiceTest, EachTicketActionIsRefusedWithoutItsPermissionOrFromTheWrongStatus)
{
    test::KitchenFixture f;
    f.sendOrder(0, { test::KitchenFixture::paneerTikka });
    const KotTicket ticket = f.tickets().front();
    const KitchenStaff chef { .id = QStringLiteral("0f08db86-b869-4b8a-b3c1-dcbe373c5da6") };
    const struct {
        const char* member;
        const char* action;
        std::optional<QString> status; // after the action; none when refused
    } cases[] = {
        { "9847000006", "accept", std::nullopt }, // the table runner may not accept
        { "9847000005", "accept", std::nullopt }, // the waiter only views
        { "9847000007", "serve", std::nullopt }, // the chef does not hand off
        { "9847000003", "assign", QStringLiteral("new") }, // the manager assigns a chef
        { "9847000007", "accept", QStringLiteral("preparing") },
        { "9847000007", "accept", std::nullopt }, // not new any more
        { "9847000006", "serve", std::nullopt }, // not ready yet
        { "9847000007", "ready", QStringLiteral("ready") },
        { "9847000006", "serve", QStringLiteral("served") },
        { "9847000007", "printed", std::nullopt }, // a served ticket is not printed
    };
    for (const auto& c : cases) {
        f.session.signIn(QString::fromLatin1(c.member));
        const std::shared_ptr<KitchenRepository> repository
            = f.session.container.read(kitchenRepositoryProvider);
        const QString action = QString::fromLatin1(c.action);
        std::optional<QString> status;
        try {
            const KotTicket answered = runTask(action == u"accept" ? repository->accept(ticket)
                    : action == u"ready"                           ? repository->markReady(ticket)
                    : action == u"serve"                           ? repository->handoff(ticket)
                    : action == u"assign"                          ? repository->assignChef(ticket, chef)
                                                                   : repository->markPrinted(ticket));
            status = answered.status;
        } catch (const AppApiException&) { }
        EXPECT_EQ(status, c.status) << c.member << ' ' << c.action;
    }
    f.session.signIn(QStringLiteral("9847000003"));
    const KotTicket served = f.tickets().front();
    EXPECT_EQ(served.assignedChefName, QStringLiteral("Joseph Mathew"));
    EXPECT_EQ(served.acceptedByName, QStringLiteral("Joseph Mathew"));
    EXPECT_EQ(served.servedByName, QStringLiteral("Sanjay Kumar"));
}

} // namespace
} // namespace dovrenta
