#pragma once

#include "pos_store.h"
#include "sandbox_reply.h"

#include <optional>

namespace dovrenta::sandbox {

// An order's money is held by its live bills (every bill of it but the
// discarded) wherever the order is changed, at the POS, on the orders list
// and at the door, and wherever a bill of it is paid.

// Whether `order` has a live bill.
bool hasLiveBill(TenantPos& pos, const Json& order);

// An edit of an order that has a live bill, `edited` (the order with the
// values taken from `body`): it keeps the order's paid amount and payment
// type, which its bills hold (a body that names others is refused), and it is
// refused when it would price one of its bills below what was paid on it, or
// when the body names an amount that its current bill does not make of it.
std::optional<SandboxReply> refuseEditAroundBills(
    TenantPos& pos, const Json& order, const Json& body, Json& edited);

// Refuses lines of `order` that would price one of its bills below what has
// been paid on it.
std::optional<SandboxReply> refuseBelowPaid(TenantPos& pos, const Json& order);

// The live bills of `order` priced again from it, each one's balance what
// its new total leaves after its payments; the order's amount, paid amount,
// payment type and bill number then those of its bills.
void billsFollowOrder(TenantPos& pos, Json& order);

// The collection recorded at the delivery of `order` paid on its live bill,
// up to what is due there; the order's money then that of its bills.
void collectOnBill(TenantPos& pos, Json& order);

} // namespace dovrenta::sandbox
