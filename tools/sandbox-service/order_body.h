#pragma once

#include "sandbox_reply.h"
#include "sandbox_request.h"
#include "sandbox_router.h"

#include <QStringList>

#include <optional>
#include <variant>

namespace dovrenta::sandbox {

// The reading of what a request says of an order, at the POS and on the
// orders list alike: an order holds only what the POS and the application
// can read (the bounds of core/utils/bill_pricing.h), and anything else is
// refused with the field at fault named.

// The statuses of an order on the orders list, in the order of its steps, cancelled last.
extern const QStringList orderStatuses;

// Refuses moving an order of `type` from the status `current` to `wanted`,
// on the orders list and on the status route alike: a delivered or cancelled
// order keeps its status; any other may be cancelled, taken back to an
// earlier step or moved one step on. A delivery order is assigned, sent out
// and delivered by the steps that record who carries it and what was
// collected, never by a change of its status.
std::optional<SandboxReply> refuseStatusChange(
    const QString& current, const QString& wanted, const QString& type);

// The request's body as a JSON object; an empty body is an empty object. A
// body that is not a JSON object is refused (400).
std::variant<Json, SandboxReply> readObjectBody(const SandboxRequest& request);

// The longest name (a "name" or "..._name") and the longest other text a body may hold, in characters.
inline constexpr qsizetype maxNameLength = 200;
inline constexpr qsizetype maxTextLength = 2000;

// Refuses a body that holds, at any depth, a value the application could not
// take back: an amount ("amount", "price", "opening_cash", ...) that is not
// from ₹0 to maxPosAmount in whole paise (the price of an order's line only
// within the bounds: refuseLine charges it in whole paise), a text longer
// than its bound, a phone that is no text, a "mobile_number" that is no
// mobile number (10 to 15 digits), another phone that is not made of a
// phone's characters, or a latitude or longitude that is no number within
// its degrees. Null leaves a field to its route.
std::optional<SandboxReply> refuseUnboundedValues(const Json& body);

// Reads the body of every write (any method but GET) of `router` before its
// route does: a JSON body must be an object (else 400) within the bounds of
// refuseUnboundedValues (else 422 naming the field), whatever its
// Content-Type. A form upload whose body is no JSON is left to its route.
void boundWriteBodies(SandboxRouter& router);

// The refusal of the line at `index` of a body's "items": a line is an
// object with a name, a whole quantity from 1 to maxLineQuantity and a unit
// price ("unit_price", else "price", else "amount", as the application reads
// a line) of ₹0 or from a paisa up to maxPosAmount.
std::optional<SandboxReply> refuseLine(const Json& line, std::size_t index);
// A line that refuseLine took, as an order keeps it: its quantity a whole
// number and its price a number under "unit_price".
Json storedLine(const Json& line);

// The subtotal of stored lines in whole paise.
qint64 linesSubtotal(const Json& lines);
// Refuses stored lines whose bill, taxed at `taxRatePercent`, would total
// more than the POS can read.
std::optional<SandboxReply> refuseBeyondReach(const Json& lines, double taxRatePercent);

// Checks the values that an order of the orders list takes from a creation
// or update body and copies them onto `order` (the order as it is; a new
// one is empty): lines as refuseLine takes them, totalling what the POS can
// read at `taxRatePercent`; the order's amount and paid amount from ₹0 to
// maxPosAmount; a payment type of cash or online; the type, source and status among theirs, the status moved
// by the steps of the order's type. The refusal when one is not acceptable.
// A creation needs its lines.
std::optional<SandboxReply> takeOrderBody(
    const Json& body, Json& order, bool creating, double taxRatePercent);
// What an order's amount holds beyond its lines (charges the order came with).
qint64 chargesBeyondLines(const Json& order);
// Refuses `edited`, the order as a body that names its amount or lines
// makes it (`before` it, null for a new order), when it has lines and its
// amount is not those lines with the charges it had before (none for a new one).
std::optional<SandboxReply> refuseAmountOffLines(const Json& body, const Json& before, const Json& edited);
// Refuses an order that holds more paid than its amount.
std::optional<SandboxReply> refusePaidBeyondAmount(const Json& order);

// What a delivery's body says was collected at the door.
struct DoorCollection {
    QString mode; // "upi" or "cash"
    double store = 0;
    double personal = 0;
};

// The collection of a delivery's body, or the refusal that names the field
// at fault: a mode of "upi" or "cash", the amounts paid to the store and to
// the agent's own account each from ₹0 to maxPosAmount in whole paise and together no more,
// and an excess, where the body resolves one, a tip or returned change.
std::variant<DoorCollection, SandboxReply> readDoorCollection(const Json& body);

} // namespace dovrenta::sandbox
