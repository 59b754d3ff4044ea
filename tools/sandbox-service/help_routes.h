#pragma once

#include "sandbox_router.h"
#include "sandbox_sessions.h"

namespace dovrenta::sandbox {

// The help documents for signed-in staff: GET "/help/docs" with "locale"
// answers that language's catalogue, or the English one for a language
// without its own; a "current_version" that names the version of the answered
// catalogue is answered without data (the client keeps its copy).
void addHelpRoutes(SandboxRouter& router, SandboxSessions& sessions);

} // namespace dovrenta::sandbox
