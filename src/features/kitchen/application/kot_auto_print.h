#pragma once

#include "core/state/providers.h"
#include "core/state/stream.h"
#include "features/pos/data/kot_ticket.h"

#include <QCoroTask>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace dovrenta {

class LocalDatabase;
class ReceiptPrintService;

// The tickets that this device has printed on its own, kept in the local
// settings so that none is printed on its own twice, also after a restart; and,
// while it lives, the tickets it is printing and those whose print failed. A
// ticket counts as handled only once it has printed: one whose print failed
// waits for a retry, which a later print that succeeds or the kitchen ticket
// printer saved again asks for.
class KotAutoPrintLedger {
public:
    static constexpr char settingKey[] = "kitchen_auto_printed_kots";
    // The newest ids kept; older tickets have long left the board.
    static constexpr qsizetype capacity = 500;

    // `printerSaves`: how often the kitchen ticket printer has been saved so far.
    KotAutoPrintLedger(std::shared_ptr<LocalDatabase> database, int printerSaves);

    // True when the ticket is to be printed now, which it then is until
    // settled: it has not printed on this device (nor has it printed anywhere
    // since its last print failed), is not being printed, and, unless
    // `retrying`, its last print did not fail (here, or as the service says).
    QCoro::Task<bool> claim(KotTicket ticket, bool retrying);
    // Ends a claim: a printed ticket is stored as printed, one that failed
    // waits for a retry.
    QCoro::Task<> settle(QString ticketId, bool printed);
    // Ends a claim of a ticket that was not tried after all.
    void release(const QString& ticketId) { printing_.remove(ticketId); }

    // Whether the failed prints are to be tried again: true once after the
    // kitchen ticket printer was saved again (`printerSaves` grew).
    bool takeRetry(int printerSaves) { return std::exchange(printerSaves_, printerSaves) != printerSaves; }

private:
    QCoro::Task<> load();

    std::shared_ptr<LocalDatabase> database_;
    std::optional<QStringList> printed_; // oldest first; none until loaded
    QSet<QString> printing_;
    QSet<QString> failed_;
    int printerSaves_;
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

// How often the kitchen ticket printer has been saved on this device.
int kotPrinterSaves(ProviderContainer& container);

// Whether a ticket is one to print on its own: new, not printed anywhere yet,
// of a kitchen whose "auto_print_kot" is true.
bool isAutoPrintCandidate(const KotTicket& ticket);

// Prints, one after another, each candidate of `tickets` that the ledger lets
// this device claim and that has a print preference, and reports each outcome
// to the service. The tickets are claimed before the first print starts, so a
// second run (the board reloaded meanwhile, or opened again) leaves them alone.
// Before each print the list is read again from the service, and a ticket that
// another device has printed meanwhile (or that is no longer new) is left
// alone. The prints are unattended: no dialog or sheet opens, and a ticket that
// cannot print is reported as print-failed and waits for a retry. Tickets whose
// print failed are tried again once the kitchen ticket printer was saved
// again, and after a print of this run succeeded (the printer works again). Answers how many tickets
// were reported; a refused report has been shown by the API client and is not
// counted.
QCoro::Task<int> printNewKots(
    ProviderContainer& container, std::shared_ptr<ReceiptPrintService> printing, QList<KotTicket> tickets);

// The ledger of the current local database.
extern const Provider<std::shared_ptr<KotAutoPrintLedger>> kotAutoPrintLedgerProvider;

// The setting over the current local database, and its stored choice, live.
extern const Provider<std::shared_ptr<KotAutoPrintSetting>> kotAutoPrintSettingProvider;
extern const StreamProvider<bool> kotAutoPrintEnabledProvider;

} // namespace dovrenta
