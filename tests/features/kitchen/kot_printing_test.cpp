#include "features/kitchen/application/kot_auto_print.h"
#include "features/kitchen/application/kot_print_run.h"
#include "features/pos/application/receipt_print_service.h"
#include "kitchen_fixture.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::runTask;
using test::waitUntil;

class KotPrintingTest : public ::testing::Test {
protected:
    std::shared_ptr<ReceiptPrintService> printing()
    {
        return std::make_shared<ReceiptPrintService>(receiptPrintService(f.session.container));
    }

    test::KitchenFixture f;
};

// A kitchen set to fewer than one copy still gets one; the service hears of each run once.
TEST_F(KotPrintingTest, EveryRunPrintsTheKitchensCopiesAndAtLeastOne)
{
    const struct {
        int copies;
        qsizetype printed;
    } cases[] = { { 0, 1 }, { -2, 1 }, { 1, 1 }, { 2, 2 } };
    f.sendOrder(0, { test::KitchenFixture::paneerTikka });
    const std::shared_ptr<KitchenRepository> repository = f.session.container.read(kitchenRepositoryProvider);
    for (const auto& c : cases) {
        f.kitchen("Main Kitchen")["print_copies"] = c.copies;
        const KotTicket ticket = f.tickets().front();
        ASSERT_EQ(ticket.printCopies, c.copies);
        f.printer->jobs.clear();
        const KotTicket reported = runTask(printKotAndReport(repository, printing(),
            PrintPreference { .area = PrintArea::kitchenKot, .previewEnabled = true }, ticket));
        EXPECT_EQ(f.printer->jobs.size(), c.printed) << c.copies;
        EXPECT_TRUE(reported.printedAt.has_value()) << c.copies;
    }
    EXPECT_EQ(
        f.session.sandbox.requestsTo(u"/kitchen/kots/" + f.tickets().front().id + u"/printed").size(), 4);
}

// A ticket is printed on its own once on this device: not again when the
// list comes back while its job runs, nor after a restart that reads the
// same list before the service has heard of the print.
TEST_F(KotPrintingTest, ANewTicketIsPrintedOnItsOwnOnceAlsoAcrossAReloadAndARestart)
{
    f.sendOrder(0, { test::KitchenFixture::paneerTikka, test::KitchenFixture::masalaChai });
    const QList<KotTicket> tickets = f.tickets();
    ASSERT_EQ(tickets.size(), 2);
    f.printer->hold = test::Gate::make();

    auto first = printNewKots(f.session.container, printing(), tickets);
    ASSERT_TRUE(waitUntil([&] { return f.printer->hold->hasWaiters(); }));
    // The board reloads while the first job waits at the printer.
    const int duringJob = runTask(printNewKots(f.session.container, printing(), tickets));
    f.printer->hold->open();
    const int firstRun = runTask(std::move(first));
    EXPECT_EQ(duringJob, 0);
    EXPECT_EQ(firstRun, 2);
    EXPECT_EQ(f.printer->jobs.size(), 2);

    // A restart: a new ledger over the same database, handed the list from before the reports.
    f.session.container.invalidate(kotAutoPrintLedgerProvider);
    EXPECT_EQ(runTask(printNewKots(f.session.container, printing(), tickets)), 0);
    EXPECT_EQ(f.printer->jobs.size(), 2);
}

// What is not printed on its own: a ticket under way, one printed elsewhere,
// one of a kitchen that does not print on its own.
TEST_F(KotPrintingTest, OnlyNewUnprintedTicketsOfAKitchenThatPrintsOnItsOwnAreCandidates)
{
    const Json base { { "id", "k1" }, { "status", "new" } };
    const struct {
        Json change;
        bool candidate;
    } cases[] = {
        { Json::object(), true },
        { Json { { "status", "preparing" } }, false },
        { Json { { "printed_at", "2026-12-15T09:00:00Z" } }, false },
        { Json { { "kitchen", { { "auto_print_kot", false } } } }, false },
        { Json { { "kitchen", { { "auto_print_kot", "no" } } } }, true },
        { Json { { "id", "" } }, false },
    };
    for (const auto& c : cases) {
        Json ticket = base;
        ticket.update(c.change);
        EXPECT_EQ(isAutoPrintCandidate(KotTicket::fromJson(ticket)), c.candidate) << json::dump(c.change);
    }
}

} // namespace
} // namespace dovrenta
