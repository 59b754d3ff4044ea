#include "core/database/local_database.h"
#include "features/kitchen/application/kot_auto_print.h"
#include "features/kitchen/application/kot_print_run.h"
#include "features/printing/application/receipt_print_service.h"
#include "kitchen_fixture.h"

#include <gtest/gtest.h>

#include <functional>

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

// A kitchen set to fewer than one copy still gets one, and one set past what
// the kitchen settings allow gets their most; the service hears of each run once.
TEST_F(KotPrintingTest, EveryRunPrintsTheKitchensCopiesWithinOneAndTen)
{
    const struct {
        int copies;
        qsizetype printed;
    } cases[] = { { 0, 1 }, { -2, 1 }, { 1, 1 }, { 2, 2 }, { 10, 10 }, { 11, 10 }, { 5000, 10 } };
    f.sendOrder(0, { test::KitchenFixture::paneerTikka });
    const std::shared_ptr<KitchenRepository> repository = f.session.container.read(kitchenRepositoryProvider);
    for (const auto& c : cases) {
        f.kitchen("Main Kitchen")["print_copies"] = c.copies;
        const KotTicket ticket = f.tickets().front();
        ASSERT_EQ(ticket.printCopies, c.copies) << "read as sent";
        f.printer->jobs.clear();
        const KotTicket reported = runTask(printKotAndReport(repository, printing(),
            PrintPreference { .area = PrintArea::kitchenKot, .previewEnabled = true }, ticket));
        EXPECT_EQ(f.printer->jobs.size(), c.printed) << c.copies;
        EXPECT_TRUE(reported.printedAt.has_value()) << c.copies;
    }
    EXPECT_EQ(f.session.sandbox.requestsTo(u"/kitchen/kots/" + f.tickets().front().id + u"/printed").size(),
        std::size(cases));
}

// A ticket is printed on its own once on this device: not again when the
// list comes back while its job runs, nor after a restart that reads the
// same list before the service has heard of the print.
TEST_F(KotPrintingTest, ANewTicketIsPrintedOnItsOwnOnceAlsoAcrossAReloadAndARestart)
{
    f.kitchen("Main Kitchen")["auto_print_kot"] = true;
    f.kitchen("Beverage Counter")["auto_print_kot"] = true;
    f.printOnSavedPrinter();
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
    EXPECT_EQ(f.printer->directJobs,
        QStringList({ u"kot-printer " + tickets[0].kotNumber, u"kot-printer " + tickets[1].kotNumber }));

    // A restart: a new ledger over the same database, handed the list from before the reports.
    f.session.container.invalidate(kotAutoPrintLedgerProvider);
    EXPECT_EQ(runTask(printNewKots(f.session.container, printing(), tickets)), 0);
    EXPECT_EQ(f.printer->directJobs.size(), 2);
}

// A ticket counts as printed on its own only once it printed: one whose print
// failed is not tried again on every run while the printer is missing, but
// once a later ticket prints (the printer works again) it is, as is one that
// an older device stored as handled before its print failed.
TEST_F(KotPrintingTest, AFailedPrintIsTriedAgainOnceALaterPrintSucceeds)
{
    f.kitchen("Main Kitchen")["auto_print_kot"] = true;
    f.printOnSavedPrinter(false);
    f.sendOrder(0, { test::KitchenFixture::paneerTikka });
    f.sendOrder(1, { test::KitchenFixture::paneerTikka });
    EXPECT_EQ(runTask(printNewKots(f.session.container, printing(), f.tickets())), 2);
    const QList<KotTicket> failed = f.tickets();
    ASSERT_EQ(failed.size(), 2);
    for (const KotTicket& ticket : failed) {
        EXPECT_TRUE(ticket.hasFailedPrint());
        EXPECT_EQ(ticket.printError, u"The saved printer is not available."_qs);
    }

    // Stored as handled, as this device did before a failed print was told
    // apart from a printed one; then a restart.
    runTask(f.session.container.read(localDatabaseProvider)
                ->localSettings()
                .upsert(LocalSettingsCompanion::insert(QString::fromLatin1(KotAutoPrintLedger::settingKey),
                    u"[\""_qs + failed[0].id + u"\",\""_qs + failed[1].id + u"\"]"_qs)));
    f.session.container.invalidate(kotAutoPrintLedgerProvider);

    // The printer still missing: nothing is tried, nothing reported.
    f.session.sandbox.service().requestLog().clear();
    EXPECT_EQ(runTask(printNewKots(f.session.container, printing(), failed)), 0);
    EXPECT_EQ(f.kitchenRequests(), QStringList());

    // Plugged in again, not saved again: the next new ticket prints, then the two.
    f.printer->printers.append(
        PrinterInfo { .url = QStringLiteral("kot-printer"), .name = QStringLiteral("KOT printer") });
    f.sendOrder(2, { test::KitchenFixture::paneerTikka });
    const QList<KotTicket> tickets = f.tickets();
    ASSERT_EQ(tickets.size(), 3);
    EXPECT_EQ(runTask(printNewKots(f.session.container, printing(), tickets)), 3);
    EXPECT_EQ(f.printer->directJobs,
        QStringList({ u"kot-printer " + tickets[2].kotNumber, u"kot-printer " + tickets[0].kotNumber,
            u"kot-printer " + tickets[1].kotNumber }));
    for (const KotTicket& ticket : f.tickets()) {
        EXPECT_TRUE(ticket.printedAt.has_value());
        EXPECT_FALSE(ticket.hasFailedPrint());
    }
    // Printed now, after a restart too, they are not printed again.
    f.session.container.invalidate(kotAutoPrintLedgerProvider);
    EXPECT_EQ(runTask(printNewKots(f.session.container, printing(), tickets)), 0);
    EXPECT_EQ(f.printer->directJobs.size(), 3);
}

// The list is read again before each print: a ticket that another device
// printed, or that the kitchen took on, since the list was read stays as it is.
TEST_F(KotPrintingTest, ATicketChangedElsewhereSinceTheListWasReadIsNotPrinted)
{
    f.kitchen("Main Kitchen")["auto_print_kot"] = true;
    f.printOnSavedPrinter();
    const std::shared_ptr<KitchenRepository> repository = f.session.container.read(kitchenRepositoryProvider);
    const std::function<void(const KotTicket&)> elsewhere[]
        = { [&](const KotTicket& ticket) { runTask(repository->markPrinted(ticket)); },
              [&](const KotTicket& ticket) { runTask(repository->accept(ticket)); } };
    for (int table = 0; table < int(std::size(elsewhere)); ++table) {
        SCOPED_TRACE(table);
        f.sendOrder(table, { test::KitchenFixture::paneerTikka });
        const QList<KotTicket> read = f.tickets();
        elsewhere[table](read.back());
        f.session.sandbox.service().requestLog().clear();

        EXPECT_EQ(runTask(printNewKots(f.session.container, printing(), { read.back() })), 0);
        EXPECT_TRUE(f.printer->directJobs.isEmpty());
        EXPECT_EQ(f.kitchenRequests(), QStringList { u"GET /kitchen/kots?include_history=true"_qs });
    }
}

// A print on its own opens no dialog, whatever the preference says: a ticket
// that cannot print on the saved printer is reported as print-failed.
TEST_F(KotPrintingTest, APrintOnItsOwnNeverOpensADialogAndReportsWhyItFailed)
{
    f.kitchen("Main Kitchen")["auto_print_kot"] = true;
    const PrintPreference noPrinter { .area = PrintArea::kitchenKot, .previewEnabled = true };
    const struct {
        const char* what;
        std::optional<PrintPreference> preference; // none: the saved printer, listed
        bool listed;
        std::deque<bool> answers;
        const char* error;
    } cases[] = {
        { "the saved printer is missing", std::nullopt, false, {}, "The saved printer is not available." },
        { "no printer is saved", noPrinter, false, {}, "No printer is saved for printing without a dialog." },
        { "the printer fails the job", std::nullopt, true, { false }, "The printer reported an error." },
    };
    for (int table = 0; table < int(std::size(cases)); ++table) {
        const auto& c = cases[table];
        SCOPED_TRACE(c.what);
        f.printOnSavedPrinter(c.listed);
        if (c.preference) {
            runTask(f.session.container.read(receiptPrintPreferencesProvider)->setPreference(*c.preference));
        }
        f.printer->answers = c.answers;
        f.sendOrder(table, { test::KitchenFixture::paneerTikka });
        const KotTicket ticket = f.tickets().back();
        f.session.sandbox.service().requestLog().clear();

        EXPECT_EQ(runTask(printNewKots(f.session.container, printing(), { ticket })), 1);
        EXPECT_TRUE(f.printer->jobs.isEmpty());
        EXPECT_EQ(f.dialogs->printRequests, 0);
        EXPECT_EQ(f.dialogs->sheetsShown, 0);
        EXPECT_EQ(f.kitchenRequests().constLast(),
            u"POST /kitchen/kots/" + ticket.id + u"/print-failed {\"error\":\"" + QString::fromLatin1(c.error)
                + u"\"}");
    }
}

// Only a new, unprinted ticket of a kitchen whose "auto_print_kot" is true is
// printed on its own: a kitchen that says nothing does not print on its own.
TEST_F(KotPrintingTest, OnlyNewUnprintedTicketsOfAKitchenThatPrintsOnItsOwnAreCandidates)
{
    const Json base { { "id", "k1" }, { "status", "new" }, { "kitchen", { { "auto_print_kot", true } } } };
    const struct {
        Json change;
        bool candidate;
    } cases[] = {
        { Json::object(), true },
        { Json { { "status", "preparing" } }, false },
        { Json { { "printed_at", "2026-12-15T09:00:00Z" } }, false },
        { Json { { "kitchen", { { "auto_print_kot", false } } } }, false },
        { Json { { "kitchen", { { "auto_print_kot", "true" } } } }, false },
        { Json { { "kitchen", { { "name", "Main Kitchen" } } } }, false },
        { Json { { "kitchen", nullptr } }, false },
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
