#pragma once

#include "features/kitchen/data/kitchen_repository.h"
#include "features/printing/application/receipt_print_service.h"
#include "features/printing/data/print_preferences.h"

#include <QCoroTask>

#include <memory>

namespace dovrenta {

// What a copy that the printer did not complete is reported with.
inline constexpr char kotJobIncompleteError[] = "Printer did not complete the KOT job.";

// The ticket's print preference on this device: the kitchen's own (else the
// kitchen ticket one) for a ticket of a kitchen, the kitchen ticket one as
// the store holds it now otherwise; none when nothing is set up.
QCoro::Task<std::optional<PrintPreference>> kotPrintPreference(
    ProviderContainer& container, KotTicket ticket);

// Prints the ticket's copies (the kitchen's number, kept within 1 and
// KotTicket::maxPrintCopies) one after another, up to the first that does not
// print. Answers the reason why that one did not; none when every copy printed.
QCoro::Task<std::optional<QString>> printKotCopies(std::shared_ptr<ReceiptPrintService> printing,
    PrintPreference preference, KotTicket ticket, PrintAttendance attendance);

// Reports a print run to the service: printed without a `failure`,
// print-failed with it. Answers the reported ticket; a failed report passes on.
QCoro::Task<KotTicket> reportKotPrint(
    std::shared_ptr<KitchenRepository> repository, KotTicket ticket, std::optional<QString> failure);

// Prints the ticket's copies and reports the outcome (printKotCopies, then reportKotPrint).
QCoro::Task<KotTicket> printKotAndReport(std::shared_ptr<KitchenRepository> repository,
    std::shared_ptr<ReceiptPrintService> printing, PrintPreference preference, KotTicket ticket,
    PrintAttendance attendance = PrintAttendance::attended);

} // namespace dovrenta
