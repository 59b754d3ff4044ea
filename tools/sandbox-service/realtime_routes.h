#pragma once

#include "pusher_server.h"
#include "sandbox_router.h"
#include "sandbox_sessions.h"

namespace dovrenta::sandbox {

// POST "/broadcasting/auth": signs a socket's subscription of one of the
// private channels of the caller's own restaurant, for signed-in staff only.
void addRealtimeRoutes(SandboxRouter& router, SandboxSessions& sessions, const PusherServer& pusher);

// The private channels of a restaurant: operations and POS table locks.
QString operationsChannel(const QString& tenantId);
QString tableLocksChannel(const QString& tenantId);

} // namespace dovrenta::sandbox
