#pragma once

#include "pos_route_kit.h"
#include "sandbox_records.h"

namespace dovrenta::sandbox {

// The bills of the restaurant's orders: an order billed at the POS or from
// the orders list ("/orders/{id}/bill", which reads the orders of `records`
// too), a bill read, discarded or settled, its payments changed or removed,
// and the bills of an order or a table. A bill is taxed by the tax profile
// and rounded to the rupee; its order's money follows it (order_bills.h).
void addBillRoutes(PosRouteAdder& routes, SandboxRecords& records);

// The bills as answered, each with its order embedded.
Json billsAnswer(TenantPos& pos, const Json& bills);

} // namespace dovrenta::sandbox
