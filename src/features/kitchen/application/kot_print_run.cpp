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

QCoro::Task<KotTicket> printKotAndReport(std::shared_ptr<KitchenRepository> repository,
    std::shared_ptr<ReceiptPrintService> printing, PrintPreference preference, KotTicket ticket,
    PrintAttendance attendance)
{
    // A kitchen set to no copies still gets its ticket: a ticket reported as
    // printed that nobody holds would be lost to the kitchen. A number past
    // what the kitchen settings allow is a bad record, not thousands of jobs.
    const qint64 copies = std::clamp<qint64>(ticket.printCopies, 1, KotTicket::maxPrintCopies);
    std::optional<QString> failure;
    for (qint64 copy = 0; copy < copies && !failure; ++copy) {
        try {
            auto printingCopy = printing->printKot(preference, ticket, attendance);
            if (!co_await std::move(printingCopy)) {
                failure = QString::fromLatin1(kotJobIncompleteError);
            }
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    if (failure) {
        auto reporting = repository->markPrintFailed(std::move(ticket), *failure);
        co_return co_await std::move(reporting);
    }
    auto reporting = repository->markPrinted(std::move(ticket));
    co_return co_await std::move(reporting);
}

} // namespace dovrenta
