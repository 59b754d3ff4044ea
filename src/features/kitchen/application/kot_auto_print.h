#pragma once

#include "core/state/providers.h"
#include "core/state/stream.h"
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

// Whether this device prints new tickets on its own ("Print new KOTs on this
// device"), kept in the local settings; off until it is turned on. One device
// per kitchen is meant to have it on.
class KotAutoPrintSetting {
public:
    static constexpr char settingKey[] = "kitchen_print_new_kots";

    explicit KotAutoPrintSetting(std::shared_ptr<LocalDatabase> database);

    // The stored choice now and after every change of its row.
    Stream<bool> watch() const;
    QCoro::Task<> set(bool on) const;

private:
    std::shared_ptr<LocalDatabase> database_;
};

// Whether a ticket is one to print on its own: new, not printed anywhere yet,
// of a kitchen whose "auto_print_kot" is true.
bool isAutoPrintCandidate(const KotTicket& ticket);

// Prints, one after another, each candidate of `tickets` that this device has
// not printed on its own before and has a print preference for, and reports
// each outcome to the service. The tickets are claimed in the ledger before
// the first print starts, so a second run (the board reloaded meanwhile, or
// opened again) leaves them alone. Before each print the list is read again
// from the service, and a ticket that another device has printed meanwhile (or
// that is no longer new) is left alone. The prints are unattended: no dialog
// or sheet opens, and a ticket that cannot print is reported as print-failed.
// Answers how many tickets were reported; a refused report has been shown by
// the API client and is not counted.
QCoro::Task<int> printNewKots(
    ProviderContainer& container, std::shared_ptr<ReceiptPrintService> printing, QList<KotTicket> tickets);

// The ledger of the current local database.
extern const Provider<std::shared_ptr<KotAutoPrintLedger>> kotAutoPrintLedgerProvider;

// The setting over the current local database, and its stored choice, live.
extern const Provider<std::shared_ptr<KotAutoPrintSetting>> kotAutoPrintSettingProvider;
extern const StreamProvider<bool> kotAutoPrintEnabledProvider;

} // namespace dovrenta
