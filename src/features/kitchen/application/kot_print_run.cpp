#include "features/kitchen/application/kot_print_run.h"

#include "features/printing/application/receipt_print_service.h"

#include <algorithm>

namespace dovrenta {

QCoro::Task<std::optional<PrintPreference>> kotPrintPreference(ProviderContainer& container, KotTicket ticket)
{
    if (!ticket.kitchenId) {
        const AsyncValue<std::optional<PrintPreference>> stored
            = container.read(printPreferenceProvider(PrintArea::kitchenKot));
        const std::optional<PrintPreference>* value = stored.valueOrNull();
        co_return value ? *value : std::nullopt;
    }
    const std::shared_ptr<ReceiptPrintPreferences> preferences
        = container.read(receiptPrintPreferencesProvider);
    auto reading = preferences->getKitchenPreference(*ticket.kitchenId);
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<QString>> printKotCopies(std::shared_ptr<ReceiptPrintService> printing,
    PrintPreference preference, KotTicket ticket, PrintAttendance attendance)
{
    // A kitchen set to no copies still gets its ticket: a ticket reported as
    // printed that nobody holds would be lost to the kitchen. A number past
    // what the kitchen settings allow is a bad record, not thousands of jobs.
    const qint64 copies = std::clamp<qint64>(ticket.printCopies, 1, KotTicket::maxPrintCopies);
    for (qint64 copy = 0; copy < copies; ++copy) {
        try {
            auto printingCopy = printing->printKot(preference, ticket, attendance);
            if (!co_await std::move(printingCopy)) {
                co_return QString::fromLatin1(kotJobIncompleteError);
            }
        } catch (const std::exception& error) {
            co_return QString::fromUtf8(error.what());
        }
    }
    co_return std::nullopt;
}

QCoro::Task<KotTicket> reportKotPrint(
    std::shared_ptr<KitchenRepository> repository, KotTicket ticket, std::optional<QString> failure)
{
    if (failure) {
        auto reporting = repository->markPrintFailed(std::move(ticket), *failure);
        co_return co_await std::move(reporting);
    }
    auto reporting = repository->markPrinted(std::move(ticket));
    co_return co_await std::move(reporting);
}

QCoro::Task<KotTicket> printKotAndReport(std::shared_ptr<KitchenRepository> repository,
    std::shared_ptr<ReceiptPrintService> printing, PrintPreference preference, KotTicket ticket,
    PrintAttendance attendance)
{
    auto printingCopies = printKotCopies(std::move(printing), std::move(preference), ticket, attendance);
    std::optional<QString> failure = co_await std::move(printingCopies);
    auto reporting = reportKotPrint(std::move(repository), std::move(ticket), std::move(failure));
    co_return co_await std::move(reporting);
}

} // namespace dovrenta
