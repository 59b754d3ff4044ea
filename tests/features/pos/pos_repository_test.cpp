/*
 * Drives the POS repository against a sandbox service that lives in the test's own process, so a
 * test can check the returned records, the requests that were sent and the service's stored data.
 * The fixture signs a member in, takes the repository from the session's container and picks one
 * table to work on. Repository calls are tasks, which runTask runs to their result; refusals
 * arrive as AppApiException. Some tests replace single answers or drop a connection to reach cases
 * that the sandbox would not produce by itself.
 */
#include "core/api/app_api_exception.h"
#include "core/utils/bill_pricing.h"
#include "core/utils/money_format.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/data/pos_repository.h"
#include "run_task.h"
#include "sync_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace dovrenta {
namespace {

// The POS service client against the sandbox's point of sale, signed in as the receptionist.
class PosRepositoryTest : public ::testing::Test {
protected:
    // The repository is read after the sign-in. Tests that sign in another member read the
    // provider again instead of using this pointer.
    void SetUp() override
    {
        f.signIn(QStringLiteral("9847000004"));
        repository = f.session.container.read(posRepositoryProvider);
        const Json& areas = f.session.sandbox.service().store().tenants().front().diningAreas;
        // The first table of the first area; the refusal message in the first test knows it as T1.
        table = json::readText(areas[0]["tables"][0], "id");
    }

    // Makes one route and method answer with success but null data. The path is given without the
    // /api/v1 prefix, which is added here.
    void answerWithoutData(const QString& path, const QByteArray& method)
    {
        f.session.sandbox.service().setOverride(
            u"/api/v1" + path, sandbox::ResponseOverride::answer(sandbox::successReply(nullptr)), method);
    }

    // Members are destroyed in reverse order, so the repository pointer is released before the
    // session it was read from.
    test::SyncFixture f;
    std::shared_ptr<PosRepository> repository;
    QString table;
};

TEST_F(PosRepositoryTest, TheShiftIsOpenedOnceAndASecondEatInOrderOnARunningTableIsRefused)
{
    const PosShift first = test::runTask(repository->openShift());
    const PosShift again = test::runTask(repository->openShift());
    EXPECT_FALSE(first.id.isEmpty());
    EXPECT_EQ(again.id, first.id);

    const PosOrderRequest order { .orderType = PosOrderType::eatIn,
        .items = { PosCartItem { .name = QStringLiteral("Tea"), .unitPrice = 15, .quantity = 1 } },
        .diningTableId = table };
    const PosOrder running = test::runTask(repository->createOrder(order));
    // Stays empty if nothing is thrown, so an order that is wrongly accepted fails the comparison
    // below instead of passing unnoticed.
    std::optional<QString> refusal;
    try {
        test::runTask(repository->createOrder(order));
    } catch (const AppApiException& error) {
        refusal = error.message();
    }
    EXPECT_EQ(refusal, u"T1 already has a running order. Add the items to that order.");
    // The order that runs on the table takes more items.
    EXPECT_EQ(test::runTask(repository->updateOrder(running.id, order)).id, running.id);
    // Two posts show that the second order did reach the service and was refused there. The update
    // goes to the order's own path and does not count.
    EXPECT_EQ(f.requestCount(QStringLiteral("POST /pos/orders")), 2);
}

TEST_F(PosRepositoryTest, ATableStatusMoveIsRefusedToAMemberWhoMayNotMakeIt)
{
    // The cases share one table, so a status that was accepted carries over to the next case: the
    // cleaner's "occupied" is tried on a table that needs cleaning.
    const struct {
        const char* member;
        const char* status;
        bool allowed;
    } cases[] = {
        { "9847000010", "free", true }, // the cleaner frees tables and marks them for cleaning
        { "9847000010", "needs_cleaning", true }, { "9847000010", "occupied", false },
        { "9847000006", "free", false }, // the table runner changes no status
        { "9847000005", "billed", true }, // the waiter changes any status
    };
    for (const auto& c : cases) {
        f.signIn(QString::fromLatin1(c.member));
        const std::shared_ptr<PosRepository> member = f.session.container.read(posRepositoryProvider);
        std::optional<int> refusal;
        try {
            test::runTask(member->updateTableStatus(table, QString::fromLatin1(c.status)));
        } catch (const AppApiException& error) {
            refusal = error.code();
        }
        EXPECT_EQ(refusal.has_value(), !c.allowed) << c.member << ' ' << c.status;
        // Being forbidden an action must not be handled like an expired sign-in, which would throw
        // the member out of the app.
        EXPECT_TRUE(f.session.container.read(authControllerProvider)) << "a refusal signs nobody out";
    }
}

TEST_F(PosRepositoryTest, AnEatInOrderIsSentBilledSettledAndEndsAsATableSession)
{
    const PosBootstrap bootstrap = test::runTask(repository->bootstrap());
    EXPECT_EQ(bootstrap.areas.size(), 3);
    EXPECT_EQ(bootstrap.taxProfiles.size(), 1);

    PosOrderRequest request {
        .orderType = PosOrderType::eatIn,
        .items = { PosCartItem { .name = QStringLiteral("Masala Dosa"), .unitPrice = 85, .quantity = 1 } },
        .diningTableId = table,
        .customerName = QStringLiteral("Anu"),
    };
    const PosOrder order = test::runTask(repository->createOrder(request));
    // The body is compared byte for byte, which fixes the key order and shows that fields left
    // unset in the request are not sent.
    EXPECT_EQ(f.session.sandbox.requestsTo(QStringLiteral("/pos/orders")).back().body,
        QByteArray(
            R"({"order_type":"eat_in","items":[{"name":"Masala Dosa","unit_price":85.0,"quantity":1}],)")
            + R"("dining_table_id":")" + table.toUtf8() + R"(","customer_name":"Anu"})");
    // The line was sent without an id, so this one was given by the service.
    EXPECT_FALSE(order.items.front().id.value_or(QString()).isEmpty());
    // 85 with 5 % tax is 89.25: the order totals what its bill does, 89.
    EXPECT_EQ(order.grandTotal, 89);
    EXPECT_EQ(order.table->operationalState, u"occupied");

    const PosBill bill = test::runTask(repository->billOrder(order));
    EXPECT_EQ(bill.grandTotal, 89);
    // 89 - 89.25 = -0.25: the round-off is what was added to the exact sum to reach the total.
    EXPECT_EQ(bill.roundOff, -0.25);
    EXPECT_EQ(bill.order->id, order.id);
    // The bill holds the lines it was made of, and totals what the POS estimated for them.
    ASSERT_EQ(bill.items.size(), 1);
    EXPECT_EQ(bill.items.front().name, u"Masala Dosa");
    // The count was only an EXPECT above, which lets the test go on; this ASSERT guards the
    // front() that follows.
    ASSERT_EQ(bootstrap.taxProfiles.size(), 1);
    // Repeats the sum with the app's own pricing, in paise: a subtotal of 8500 with 5 % tax gives
    // 8925, rounded to whole rupees 8900, the same as 89 from the service. If the two rules drift
    // apart, the cart shows another total than the bill.
    EXPECT_EQ(priceBill(cartSubtotalPaise(request.items).value(), bootstrap.taxProfiles.front().rate).total,
        toPaise(bill.grandTotal));
    // The parts, 50 in cash and 39 by upi, add up to the 89 due. The 450 is change handed back and
    // must not be counted as paid.
    const PosBill settled = test::runTask(repository->settleBillWithPayments(bill,
        { { QStringLiteral("cash"), 50, QStringLiteral("Store account"), 450 },
            { QStringLiteral("upi"), 39, QStringLiteral("Personal account") } }));
    EXPECT_TRUE(settled.isSettled());
    ASSERT_EQ(settled.payments.size(), 2);
    // Rs 500 tendered for the cash part: the change stays with the payment, apart from what was paid.
    EXPECT_EQ(settled.payments[0].changeReturned, 450);
    EXPECT_EQ(settled.payments[1].changeReturned, 0);
    EXPECT_EQ(settled.paidTotal, 89);
    EXPECT_EQ(settled.status, u"final");

    const PosTableDetails details = test::runTask(repository->tableDetails(table));
    EXPECT_EQ(details.orders.size(), 1);
    EXPECT_EQ(details.bills.size(), 1);
    // Payment alone does not free the table; it waits in this state until someone sets it free.
    EXPECT_EQ(details.table.operationalState, u"ready_to_free");

    // Freeing the table ends its session, so this has to come before the check that the listed
    // session has an end time.
    test::runTask(repository->updateTableStatus(table, QStringLiteral("free")));
    const QList<TableSessionSummary> sessions = test::runTask(
        repository->tableSessions({ .tableId = table, .customer = QStringLiteral("  Anu ") }));
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_TRUE(sessions.front().endedAt.has_value());
    EXPECT_EQ(sessions.front().billCount, 1);
    EXPECT_EQ(sessions.front().paidTotal, 89);
    // The table id goes into the path and the customer into the query, trimmed from "  Anu ".
    // Filters that were not set add nothing to the query.
    EXPECT_EQ(f.session.sandbox.requestsTo(u"/pos/tables/" + table + u"/sessions").back().query.toString(),
        u"customer=Anu");
    const TableSessionDetails session
        = test::runTask(repository->tableSessionDetails(table, sessions.front().id));
    EXPECT_EQ(session.bills.front().id, bill.id);
}

TEST_F(PosRepositoryTest, AnswersWithoutDataGivePlaceholdersAndListsMustBeLists)
{
    answerWithoutData(QStringLiteral("/pos/bootstrap"), "GET");
    EXPECT_EQ(test::runTask(repository->bootstrap()), PosBootstrap {});
    // A discard answered without data returns the bill that was passed in, so the caller keeps a
    // usable record.
    const PosBill passed { .id = QStringLiteral("b-1"), .billNumber = QStringLiteral("B-1") };
    answerWithoutData(QStringLiteral("/pos/bills/b-1/discard"), "POST");
    EXPECT_EQ(test::runTask(repository->discardBill(passed)), passed);
    answerWithoutData(u"/pos/tables/" + table + u"/details", "GET");
    const PosTableDetails details = test::runTask(repository->tableDetails(table));
    EXPECT_EQ(details.table.id, table);
    // The placeholder keeps the id that was asked for, but its status is "unknown" and not the
    // usual default "free", so a table nobody has heard about is not offered as free.
    EXPECT_EQ(details.table.status, u"unknown");
    answerWithoutData(u"/pos/tables/" + table + u"/lock", "POST");
    const PosTableLock lock = test::runTask(repository->lockTable(table, QStringLiteral("pos-1-a")));
    EXPECT_EQ(lock.sessionId, u"pos-1-a");
    EXPECT_EQ(lock.diningTableId, table);
    answerWithoutData(u"/pos/tables/" + table + u"/sessions/s-1", "GET");
    // Session details have no placeholder: an answer without data is an error here.
    EXPECT_THROW(
        test::runTask(repository->tableSessionDetails(table, QStringLiteral("s-1"))), AppApiException);

    // Counted before the failing call, so that the last check can prove that the error showed no
    // message of its own.
    const std::size_t toasts = f.session.feedback.shown.size();
    // The service reports success but sends an object where a list belongs. The error with code
    // 900 is therefore raised on the app's side while reading the answer.
    f.session.sandbox.service().setOverride(QStringLiteral("/api/v1/pos/table-locks"),
        sandbox::ResponseOverride::answer(sandbox::successReply(Json::object())), "GET");
    try {
        test::runTask(repository->tableLocks());
        ADD_FAILURE() << "an object is not a lock list";
    } catch (const AppApiException& error) {
        EXPECT_EQ(error.code(), 900);
    }
    EXPECT_EQ(f.session.feedback.shown.size(), toasts);
}

// Each write that makes or removes something, with its connection closed after
// the service applied it and before the answer came: the transport sends it
// again, and the service, meeting the write's own key again, answers as it
// answered it and applies it once. The app hears that first answer.
TEST_F(PosRepositoryTest, AWriteSentAgainAfterItsConnectionClosedIsAppliedOnce)
{
    f.signIn(QStringLiteral("9847000001")); // the owner, who alone removes payments
    repository = f.session.container.read(posRepositoryProvider);
    sandbox::SandboxService& service = f.session.sandbox.service();
    // A reference to the service's live records, so the counts below see the state after each
    // write and not a copy taken now.
    sandbox::TenantPos& pos = service.pos().of(service.store().tenants().front());
    // Each case orders a dish of its own, which lets ordersOf find that case's orders among all
    // those made in this test.
    const auto takeaway = [this](const char* line) {
        return test::runTask(repository->createOrder({ .orderType = PosOrderType::takeaway,
            .items = { PosCartItem { .name = QString::fromUtf8(line), .unitPrice = 120, .quantity = 1 } } }));
    };
    // The service's orders whose first line is `line`, and their lines and tickets.
    const auto ordersOf = [&pos](const char* line) {
        qsizetype orders = 0, lines = 0, tickets = 0;
        for (const Json& stored : pos.orders) {
            const Json& items = json::readList(stored, "items");
            // The empty check comes first because items[0] on an empty list would be invalid.
            if (!items.empty() && json::readText(items[0], "name") == QString::fromUtf8(line)) {
                ++orders;
                lines += qsizetype(items.size());
                tickets += qsizetype(json::readList(stored, "kitchen_tickets").size());
            }
        }
        return u"orders %1, lines %2, tickets %3"_qs.arg(orders).arg(lines).arg(tickets);
    };
    const auto billsOf = [&pos](const QString& orderId, const char* status) {
        return std::count_if(pos.bills.begin(), pos.bills.end(), [&](const Json& stored) {
            return json::readText(stored, "order_id") == orderId
                && (*status == 0 || json::readText(stored, "status") == QString::fromUtf8(status));
        });
    };
    // Shared by the steps of each case below: one step fills them and the later ones read them, so
    // they must outlive the list of writes.
    PosOrder order;
    PosBill bill;
    // Each entry holds a label, the method, a step that prepares the data and returns the path,
    // the write itself, and a count of what the service then holds. Preparation has to run first,
    // since the write and the count use the order or bill it made.
    const std::vector<test::SandboxFixture::Write> writes {
        { "a takeaway order with its kitchen ticket", "POST", [] { return u"/pos/orders"_qs; },
            [&] { order = takeaway("Biryani"); }, [&] { return ordersOf("Biryani"); } },
        { "lines added to an order with their ticket (Update KOT)", "PATCH",
            [&]() -> QString {
                order = takeaway("Meals");
                return u"/pos/orders/"_qs + order.id;
            },
            [&] {
                // An update sends the whole list, the old lines as well as the new one. Applied
                // once, it leaves 2 lines, and 2 tickets: one from the order and one from the
                // addition.
                QList<PosCartItem> lines = order.items;
                lines.append(PosCartItem { .name = u"Chai"_qs, .unitPrice = 15, .quantity = 2 });
                test::runTask(repository->updateOrder(
                    order.id, { .orderType = PosOrderType::takeaway, .items = std::move(lines) }));
            },
            [&] { return ordersOf("Meals"); } },
        { "a bill of an order", "POST",
            [&]() -> QString {
                order = takeaway("Thali");
                return u"/pos/orders/"_qs + order.id + u"/bill";
            },
            [&] { bill = test::runTask(repository->billOrder(order)); },
            [&] { return u"bills %1"_qs.arg(billsOf(order.id, "")); } },
        { "a bill of an order taken by phone", "POST",
            [&]() -> QString {
                // This order comes from the service's general order records and not from the POS
                // orders, hence the different path and billLinkedOrder.
                const sandbox::TenantRecords& records
                    = service.records().of(service.store().tenants().front());
                order.id = json::readText(records.orders.at(0), "id");
                return u"/orders/"_qs + order.id + u"/bill";
            },
            [&] { bill = test::runTask(repository->billLinkedOrder(order.id)); },
            [&] { return u"bills %1"_qs.arg(billsOf(order.id, "")); } },
        { "a discard", "POST",
            [&]() -> QString {
                order = takeaway("Idli");
                bill = test::runTask(repository->billOrder(order));
                return u"/pos/bills/"_qs + bill.id + u"/discard";
            },
            [&] { test::runTask(repository->discardBill(bill)); },
            [&] { return u"bills discarded %1"_qs.arg(billsOf(order.id, "discarded")); } },
        { "a payment removed", "DELETE",
            [&]() -> QString {
                order = takeaway("Vada");
                bill = test::runTask(repository->billOrder(order));
                // 120 with 5 % tax is 126, which 50 and 76 settle in full. Removing the first
                // payment must leave exactly one.
                bill = test::runTask(repository->settleBillWithPayments(
                    bill, { PosPaymentRequest { u"cash"_qs, 50 }, PosPaymentRequest { u"upi"_qs, 76 } }));
                return u"/pos/bill-payments/"_qs + bill.payments.front().id;
            },
            [&] { test::runTask(repository->deleteBillPayment(bill.payments.front())); },
            [&] {
                // find can return no bill, and that is counted as no payments instead of being
                // dereferenced.
                const Json* stored = pos.find(pos.bills, bill.id);
                return u"payments %1"_qs.arg(stored ? json::readList(*stored, "payments").size() : 0);
            } },
        { "the shift opened", "POST",
            [&]() -> QString {
                // Opening a shift while one is open returns the open one, so it is cleared first
                // to make this write create something.
                pos.activeShift = nullptr;
                return u"/pos/shifts/open"_qs;
            },
            [&] { test::runTask(repository->openShift()); },
            [&] { return u"shift %1"_qs.arg(json::readText(pos.activeShift, "status")); } },
    };
    // A write applied twice would show in the counts, for example as "orders 2" or "bills 2". The
    // words "sent again under its key" matter as much, since a write that was never repeated would
    // give the same counts.
    EXPECT_EQ(f.session.sandbox.sendLosingTheAnswerOnce(writes),
        (QStringList {
            u"a takeaway order with its kitchen ticket: sent again under its key, orders 1, lines 1, tickets 1"_qs,
            u"lines added to an order with their ticket (Update KOT): sent again under its key, orders 1, lines 2, tickets 2"_qs,
            u"a bill of an order: sent again under its key, bills 1"_qs,
            u"a bill of an order taken by phone: sent again under its key, bills 1"_qs,
            u"a discard: sent again under its key, bills discarded 1"_qs,
            u"a payment removed: sent again under its key, payments 1"_qs,
            u"the shift opened: sent again under its key, shift open"_qs }));
}

} // namespace
} // namespace dovrenta
