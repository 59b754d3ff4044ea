#pragma once

#include "core/state/providers.h"
#include "features/pos/data/kot_ticket.h"

#include <QCoroTask>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

namespace dovrenta {

class LocalDatabase;
class ReceiptPrintService;

// The tickets that this device has printed on its own, kept in the local
// settings so that none is printed on its own twice, also after a restart.
class KotAutoPrintLedger {
public:
    static constexpr char settingKey[] = "kitchen_auto_printed_kots";
    // The newest ids kept; older tickets have long left the board.
    static constexpr qsizetype capacity = 500;

    explicit KotAutoPrintLedger(std::shared_ptr<LocalDatabase> database);

    // True for the first claim of a ticket on this device, false ever after.
    // The claim is recorded before the ticket is printed, so that a reload or
    // a restart during the print does not print it again.
    QCoro::Task<bool> claim(QString ticketId);

private:
    QCoro::Task<> load();

    std::shared_ptr<LocalDatabase> database_;
    std::optional<QStringList> claimed_; // oldest first; none until loaded
};

// Whether a ticket is one to print on its own: new, not printed anywhere yet,
// of a kitchen that prints on its own.
bool isAutoPrintCandidate(const KotTicket& ticket);

// Prints, one after another, each candidate of `tickets` that this device has
// not printed on its own before and has a print preference for, and reports
// each outcome to the service. The tickets are claimed in the ledger before
// the first print starts, so a second run (the board reloaded meanwhile, or
// opened again) leaves them alone. Answers how many tickets were reported; a refused
// report has been shown by the API client and is not counted.
QCoro::Task<int> printNewKots(
    ProviderContainer& container, std::shared_ptr<ReceiptPrintService> printing, QList<KotTicket> tickets);

// The ledger of the current local database.
extern const Provider<std::shared_ptr<KotAutoPrintLedger>> kotAutoPrintLedgerProvider;

} // namespace dovrenta
