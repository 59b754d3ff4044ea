#pragma once

#include "sandbox_router.h"

namespace dovrenta::sandbox {

// The languages the service offers and their translation packs:
// GET "/translations/languages" and GET "/translations/<code>". A pack request
// whose "current_version" names the pack's version is answered without data
// (the client keeps its copy); an unknown language is not found. No tenant
// token is needed: the texts are the same for every restaurant.
void addTranslationRoutes(SandboxRouter& router);

} // namespace dovrenta::sandbox
