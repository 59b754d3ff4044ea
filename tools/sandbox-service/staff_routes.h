#pragma once

#include "sandbox_reply.h"
#include "sandbox_router.h"
#include "sandbox_sessions.h"

#include <functional>

namespace dovrenta::sandbox {

inline constexpr int validationFailed = 201;
inline constexpr int notSignedIn = 210;
inline constexpr int forbidden = 211;
inline constexpr int demoReadOnly = 212;
inline constexpr int notFound = 310;

using StaffHandler
    = std::function<SandboxReply(const SandboxCaller&, const SandboxRequest&, const RouteParams&)>;

// "/api/v1" followed by `path`.
QString apiRoute(const char* path);

// A new UUID for a record the sandbox makes.
std::string newRecordId();

// A 422 answer naming one field.
SandboxReply invalidField(const char* field, const QString& message);

// Wraps an endpoint of signed-in staff: without a valid tenant token and
// bearer token of that tenant it answers 401.
RouteHandler forStaff(SandboxSessions& sessions, StaffHandler handler);

} // namespace dovrenta::sandbox
