#pragma once

#include "core/api/api_client.h"
#include "core/state/providers.h"

#include <memory>

namespace dovrenta {

// The ApiClient over the configured HTTP client, the secure storage, the
// session repository and the tenant state; any change of them builds a new
// client (with its own ended-session warning flag) and every repository built on it.
extern const Provider<std::shared_ptr<ApiClient>> apiClientProvider;

} // namespace dovrenta
