#pragma once

#include "pos_store.h"
#include "pusher_server.h"
#include "sandbox_records.h"
#include "sandbox_router.h"
#include "sandbox_sessions.h"
#include "settings_routes.h"

#include <QUrl>

#include <functional>

namespace dovrenta::sandbox {

// The orders of `records` and of the POS (`pos`) for signed-in staff: the
// list page by page, the orders of the POS after the others (all orders for
// staff who may view them all; for the others their own
// orders and the packed delivery orders nobody has taken), creation and
// update, status steps, agent assignment and self-assignment, delivery with
// the collection, the start of an agent's run, the delivery location, and the
// parcel photo upload (multipart field "image", kept in memory and served
// under "/storage/parcels/"). Each write is allowed by the member's
// `permissions` and tells the restaurant's devices on its operations channel
// that the orders changed.
void addOrderRoutes(SandboxRouter& router, SandboxSessions& sessions, SandboxRecords& records, PosStore& pos,
    PusherServer& pusher, MemberPermissions permissions, std::function<QUrl()> baseUrl);

} // namespace dovrenta::sandbox
